/*
 * Maps a tween's progress to its eased value with pure functions that keep no state. evaluate()
 * settles the ends first, so the formulas see only values strictly between 0 and 1. Polynomial and
 * bounce eases go through the helpers, and the other curves are written out in the switch.
 */
#include "engine/services/ease.h"

#include <cmath>

namespace eng {
namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.f * kPiF / 3.f;
constexpr float kElasticInOut = 2.f * kPiF / 4.5f;

// Four arcs of one parabola, each shifted to its own low point. Because d * d equals n, every arc
// meets the next at height 1. For t = 0.5 the second arc applies: t becomes about -0.045 and the
// result is 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float power(float t, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// The In, Out and InOut forms of a polynomial ease of degree n.
float polyIn(float t, int n) {
    return power(t, n);
}
float polyOut(float t, int n) {
    return 1.f - power(1.f - t, n);
}
// Each half is the In or Out curve at double speed and half height. The factor 2^(n-1) makes them
// meet at 0.5: for n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float polyInOut(float t, int n) {
    return t < 0.5f ? power(2.f, n - 1) * power(t, n) : 1.f - power(-2.f * t + 2.f, n) / 2.f;
}

}  // namespace

// The first test is written as a negation so that NaN also gives 0.
float evaluate(Ease ease, float t) {
    // The ends are exact whatever the curve's arithmetic gives there (Expo never quite reaches 0).
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return polyIn(t, 2);
    case Ease::OutQuad: return polyOut(t, 2);
    case Ease::InOutQuad: return polyInOut(t, 2);
    case Ease::InCubic: return polyIn(t, 3);
    case Ease::OutCubic: return polyOut(t, 3);
    case Ease::InOutCubic: return polyInOut(t, 3);
    case Ease::InQuart: return polyIn(t, 4);
    case Ease::OutQuart: return polyOut(t, 4);
    case Ease::InOutQuart: return polyInOut(t, 4);
    case Ease::InSine: return 1.f - std::cos(t * kPiF / 2.f);
    case Ease::OutSine: return std::sin(t * kPiF / 2.f);
    case Ease::InOutSine: return -(std::cos(kPiF * t) - 1.f) / 2.f;
    case Ease::InExpo: return std::exp2(10.f * t - 10.f);
    case Ease::OutExpo: return 1.f - std::exp2(-10.f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
    // With t between 0 and 1 no root in the Circ family gets a negative argument; t = 0.6 gives
    // 0.2.
    case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
    case Ease::OutCirc: return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                        : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) / 2.f;
    case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        // u runs from -1 to 0, which turns the In curve round; at t = 0.5 the result is about
        // 1.088, already past the target.
        float u = t - 1.f;
        return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        if (t < 0.5f) {
            float u = 2.f * t;
            return u * u * ((kBackInOut + 1.f) * u - kBackInOut) / 2.f;
        }
        float u = 2.f * t - 2.f;
        return (u * u * ((kBackInOut + 1.f) * u + kBackInOut) + 2.f) / 2.f;
    }
    // The sine repeats every 0.3 of t, and its phase offset puts it at -1 when t is 1, so the
    // curve arrives at 1 without a jump.
    case Ease::InElastic: return -std::exp2(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10.f * t) * std::sin((10.f * t - 0.75f) * kElastic) + 1.f;
    case Ease::InOutElastic:
        return t < 0.5f
                   ? -(std::exp2(20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOut)) / 2.f
                   : std::exp2(-20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOut) / 2.f + 1.f;
    // OutBounce turned round in both time and height: t = 0.5 gives 1 - 0.765625 = 0.234375.
    case Ease::InBounce: return 1.f - outBounce(1.f - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.f - outBounce(1.f - 2.f * t)) / 2.f : (1.f + outBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the named eases, which then acts as Linear.
    return t;
}

}  // namespace eng
