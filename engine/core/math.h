// Math helpers shared by engine and game. Axes: +X right, +Y up, +Z forward. Headings are degrees
// about +Y with 0 along +Z and 90 along +X. Euler angles are degrees applied Z, then X, then Y.
#pragma once

#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kDegToRad = kPi / 180.f;
inline constexpr float kRadToDeg = 180.f / kPi;

inline const quat kIdentity{1.f, 0.f, 0.f, 0.f};

// Rotation from Euler angles in degrees (Z first, then X, then Y).
quat eulerToQuat(vec3 degrees);
// Euler angles in degrees in [0, 360), the inverse of eulerToQuat.
vec3 quatToEuler(quat q);
// Angle in degrees between two rotations.
float angleBetween(quat a, quat b);
// Rotation that looks along `forward` with `up` as up; identity for a zero direction.
quat lookRotation(vec3 forward, vec3 up = {0.f, 1.f, 0.f});

// q at unit length. One already there (near enough for float rounding, the usual case) is
// passed through: the square root and division would change nothing but the frame's cost.
inline quat unitRotation(quat q) {
    const float len2 = glm::dot(q, q);
    return std::abs(len2 - 1.f) < 1e-6f ? q : glm::normalize(q);
}
// Rotation by `degrees` about `axis` (need not be normalised).
quat angleAxis(float degrees, vec3 axis);
// Linear interpolation with t clamped to [0, 1].
inline float lerpClamped(float a, float b, float t) {
    return a + (b - a) * glm::clamp(t, 0.f, 1.f);
}
inline vec3 lerpClamped(vec3 a, vec3 b, float t) {
    return a + (b - a) * glm::clamp(t, 0.f, 1.f);
}
// Spherical interpolation with t clamped to [0, 1].
quat slerpClamped(quat a, quat b, float t);
// Critically damped smoothing step toward target; velocity is the running velocity.
vec3 smoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);
// Fractional part wrapped into [0, 1) also for negative values.
float repeat01(float v);

}  // namespace eng
