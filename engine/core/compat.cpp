#include "engine/core/compat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace eng::compat {

namespace {

std::to_chars_result copyOut(char* first, char* last, const char* text, int length) {
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(length));
    return {first + length, std::errc{}};
}

// One unit in the last place of a positive decimal text ("0.0129" -> "0.0130" or "0.0128").
std::string stepLastDigit(std::string text, bool up) {
    for (std::size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (c == '.') continue;
        if (up ? c != '9' : c != '0') {
            c = static_cast<char>(c + (up ? 1 : -1));
            break;
        }
        c = up ? '0' : '9';
        if (i == 0 && up) text.insert(text.begin(), '1');
    }
    if (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
    return text;
}

}  // namespace

std::to_chars_result toCharsFixedByPrintf(char* first, char* last, float value) {
    char buf[64];  // the largest float has 39 digits
    if (!std::isfinite(value)) {
        const char* text =
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        return copyOut(first, last, text, static_cast<int>(std::strlen(text)));
    }
    // A whole number is written out exactly: every shorter-looking rounding ("16777220" for
    // 16777216) is as long and further from the value.
    if (value == std::trunc(value)) {
        const int n = std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
        return copyOut(first, last, buf, n);
    }
    // Otherwise the fewest decimals that read back as the value: the nearest rounding, or at a
    // power of two (whose rounding interval reaches twice as far above as below) the one on the
    // other side of it.
    const float magnitude = std::fabs(value);
    const std::string sign = value < 0 ? "-" : "";
    for (int decimals = 1; decimals <= 50; ++decimals) {
        char text[128];
        const int n = std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(magnitude));
        if (n <= 0 || n >= static_cast<int>(sizeof text)) break;
        const float nearest = std::strtof(text, nullptr);
        std::string found;
        if (nearest == magnitude) {
            found = sign + text;
        } else {
            const std::string other = stepLastDigit(text, nearest < magnitude);
            if (std::strtof(other.c_str(), nullptr) == magnitude) found = sign + other;
        }
        if (!found.empty()) return copyOut(first, last, found.data(), static_cast<int>(found.size()));
    }
    return {last, std::errc::value_too_large};
}

std::to_chars_result toCharsFixed(char* first, char* last, float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000  // declares no floating-point to_chars
    return toCharsFixedByPrintf(first, last, value);
#else
    return std::to_chars(first, last, value, std::chars_format::fixed);
#endif
}

}  // namespace eng::compat
