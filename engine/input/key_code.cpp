/*
 * Finds a key by name with a linear search that ignores ASCII case; names and enumerators share
 * one order, so the matching index is the key code.
 */
#include "engine/input/key_code.h"

namespace eng {

KeyCode keyCodeFromName(std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int i = 0; i < kKeyCodeCount; ++i) {
        std::string_view candidate = kKeyCodeNames[static_cast<std::size_t>(i)];
        // Equal lengths keep the index valid in both strings below.
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t j = 0; j < name.size() && same; ++j) same = lower(candidate[j]) == lower(name[j]);
        if (same) return static_cast<KeyCode>(i);
    }
    return KeyCode::None;
}

}  // namespace eng
