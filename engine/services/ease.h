// Ease curves for tweens, named so that content can pick one in a field ("OutQuad").
// evaluate() takes t in 0..1 (clamped) and gives exactly 0 at 0 and exactly 1 at 1 for every ease;
// Back and Elastic overshoot in between.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace eng {

// One family a line.
// clang-format off
enum class Ease : std::uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr std::array<std::string_view, 28> kEaseNames = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on
static_assert(kEaseNames.size() == static_cast<std::size_t>(Ease::InOutBounce) + 1);

constexpr std::span<const std::string_view> enumNames(Ease) {
    return kEaseNames;
}

float evaluate(Ease ease, float t);

}  // namespace eng
