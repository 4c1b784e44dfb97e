// Keys as the touch-input service reports them. The desktop app maps keyboard and gamepad buttons
// onto these; on-screen buttons may press them too. Names are the enumerator names ("LeftArrow").
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace eng {

// One list feeds the enum and its names, so the two cannot drift apart.
// clang-format off
#define ENG_KEY_CODES(X)                                                                              \
    X(None) X(Space) X(Return) X(Escape) X(Backspace) X(Tab) X(LeftShift) X(RightShift)               \
    X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt) X(LeftArrow) X(RightArrow) X(UpArrow)       \
    X(DownArrow) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P)      \
    X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3)         \
    X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6)   \
    X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)
// clang-format on

enum class KeyCode : int {
#define ENG_KEY_ENUMERATOR(name) name,
    ENG_KEY_CODES(ENG_KEY_ENUMERATOR)
#undef ENG_KEY_ENUMERATOR
};

inline constexpr std::array kKeyCodeNames = {
#define ENG_KEY_NAME(name) std::string_view(#name),
    ENG_KEY_CODES(ENG_KEY_NAME)
#undef ENG_KEY_NAME
};
inline constexpr int kKeyCodeCount = static_cast<int>(kKeyCodeNames.size());

// For fields of type KeyCode (content spells keys by name).
constexpr std::span<const std::string_view> enumNames(KeyCode) {
    return kKeyCodeNames;
}

constexpr std::string_view keyCodeName(KeyCode k) {
    int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCodeCount ? kKeyCodeNames[static_cast<std::size_t>(i)]
                                       : std::string_view("None");
}

// Case-insensitive; None for an unknown name.
KeyCode keyCodeFromName(std::string_view name);

}  // namespace eng
