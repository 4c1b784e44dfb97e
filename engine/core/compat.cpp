#include "engine/core/compat.h"

#include <cctype>
#include <cerrno>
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

// The fewest significant digits that read back as the positive finite `value`, and the decimal
// exponent of the first one: the nearest rounding at each count of digits, or at a power of two
// (whose rounding interval reaches twice as far above as below) the one on its other side.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits shortestDigits(double value) {
    for (int precision = 0; precision < 17; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", precision, value);
        const char* e = std::strchr(text, 'e');
        std::string mantissa(text, static_cast<std::size_t>(e - text));  // "d.ddd"
        const int exponent = std::atoi(e + 1);
        const double nearest = std::strtod(text, nullptr);
        std::string candidates[2] = {mantissa, ""};
        if (nearest != value) candidates[1] = stepLastDigit(mantissa, nearest < value);
        for (const std::string& m : candidates) {
            if (m.empty()) continue;
            const std::string back = m + "e" + std::to_string(exponent);
            if (std::strtod(back.c_str(), nullptr) != value) continue;
            Digits d;
            for (char c : m)
                if (c != '.') d.digits += c;
            // A carry ("9.9" up to "10.0") moves the first digit up a place, a borrow down.
            d.exponent = exponent + static_cast<int>(d.digits.size()) - static_cast<int>(precision) - 1;
            while (d.digits.size() > 1 && d.digits.front() == '0') {
                d.digits.erase(0, 1);
                --d.exponent;
            }
            while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
            return d;
        }
    }
    return {};  // 17 digits always read back
}

}  // namespace

std::to_chars_result toCharsByPrintf(char* first, char* last, double value) {
    if (!std::isfinite(value)) {
        const char* text =
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        return copyOut(first, last, text, static_cast<int>(std::strlen(text)));
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) {
        const std::string zero = sign + "0";
        return copyOut(first, last, zero.data(), static_cast<int>(zero.size()));
    }
    const Digits d = shortestDigits(std::fabs(value));
    const int n = static_cast<int>(d.digits.size());
    std::string fixed;
    if (d.exponent >= n - 1) {
        // A whole number in fixed notation is written out exactly, as the library does: as long as
        // the zero-padded digits, and nearer.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
        fixed = whole;
    } else if (d.exponent >= 0) {
        fixed = d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
                d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    const std::string scientific = d.digits.substr(0, 1) + (n > 1 ? "." + d.digits.substr(1) : "") + exponent;
    const std::string out = sign + (scientific.size() < fixed.size() ? scientific : fixed);
    return copyOut(first, last, out.data(), static_cast<int>(out.size()));
}

std::from_chars_result fromCharsByStrtod(const char* first, const char* last, double& value) {
    // strtod takes more than from_chars does (space, a plus sign, hexadecimal): only what
    // from_chars takes is handed to it.
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const char* digits = p;
    while (p < last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (p < last && *p == '.') ++p;
    while (p < last && std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (p - digits == 0 || (p - digits == 1 && *digits == '.')) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        const char* exponentDigits = e;
        while (e < last && std::isdigit(static_cast<unsigned char>(*e))) ++e;
        if (e > exponentDigits) p = e;
    }
    const std::string text(first, p);
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    // A subnormal result is a result; only a number beyond a double's reach either way is not.
    if (errno == ERANGE && (v == 0 || std::isinf(v))) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc{}};
}

std::to_chars_result toChars(char* first, char* last, double value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    return toCharsByPrintf(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    return fromCharsByStrtod(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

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
