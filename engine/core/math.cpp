/*
 * Converts between Euler angles and quaternions, builds and compares rotations, and eases or wraps
 * values. The functions hold no state: smoothDamp's running velocity belongs to the caller, who
 * passes it back at each step. Clamps and length checks keep rounding errors and near-zero vectors
 * from turning into NaN.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

quat eulerToQuat(vec3 d) {
    quat qx = glm::angleAxis(d.x * kDegToRad, vec3(1, 0, 0));
    quat qy = glm::angleAxis(d.y * kDegToRad, vec3(0, 1, 0));
    quat qz = glm::angleAxis(d.z * kDegToRad, vec3(0, 0, 1));
    // The rightmost factor acts first. quatToEuler's formulas rely on this order, so the two must
    // change together.
    return qy * qx * qz;
}

namespace {
float wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    // A tiny negative such as -1e-6 rounds to exactly 360 in the addition; this brings it back to
    // 0.
    if (a >= 360.f) a -= 360.f;
    return a;
}
}  // namespace

vec3 quatToEuler(quat q) {
    // R = Ry * Rx * Rz. Element m[2][1] (column 2? use explicit formulas) gives -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float sx = -m[2][1];
    sx = glm::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // The limit is near 89.2 degrees of x. Beyond it y and z turn about almost the same axis, so
    // only their combination can be recovered: (90, 50, 20) comes back as (90, 30, 0).
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

float angleBetween(quat a, quat b) {
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.f);
    return 2.f * std::acos(d) * kRadToDeg;
}

quat lookRotation(vec3 forward, vec3 up) {
    if (glm::dot(forward, forward) < 1e-12f) return kIdentity;
    vec3 f = glm::normalize(forward);
    vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: pick any perpendicular right vector.
        r = glm::cross(std::abs(f.y) < 0.99f ? vec3(0, 1, 0) : vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: local x, y, z in world space
    return unitRotation(glm::quat_cast(m));
}

quat angleAxis(float degrees, vec3 axis) {
    if (glm::dot(axis, axis) < 1e-12f) return kIdentity;
    return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

quat slerpClamped(quat a, quat b, float t) {
    t = glm::clamp(t, 0.f, 1.f);
    if (glm::dot(a, b) < 0.f) b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

vec3 smoothDamp(vec3 current, vec3 target, vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    vec3 change = current - target;
    vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // With maxSpeed 10 and smoothTime 0.5, a target 20 away is chased as if it were 5 away.
    if (len > maxChange && len > 0.f) change *= maxChange / len;
    target = current - change;
    vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    vec3 result = target + (change + temp) * e;
    // Do not overshoot.
    if (glm::dot(original - current, result - original) > 0.f) {
        // The step has passed the real target, so snap to it and leave velocity at zero.
        result = original;
        velocity = deltaTime > 0.f ? (result - original) / deltaTime : vec3(0.f);
    }
    return result;
}

float repeat01(float v) {
    float f = v - std::floor(v);
    // For v = -1e-9 the subtraction rounds to 1, which is outside the range.
    return f >= 1.f ? 0.f : f;
}

}  // namespace eng
