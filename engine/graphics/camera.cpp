/*
 * Finds the main camera and converts between screen pixels and world space. Both directions share
 * one convention: +z looks forward, the field of view is vertical, and width over height widens x,
 * so picking and projection agree with projectionMatrix().
 */
#include "engine/graphics/camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"

namespace eng {

Camera* Camera::main(World& world) {
    if (GraphicsRegistry* r = GraphicsRegistry::of(world)) {
        for (Camera* c : r->cameras())
            if (c->gameObject().compareTag("MainCamera")) return c;
        return nullptr;
    }
    for (GameObject* o : world.findAllWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

vec2 Camera::screenSize(const World& world) {
    if (const Screen* s = world.system<Screen>(); s && s->width > 0 && s->height > 0)
        return {static_cast<float>(s->width), static_cast<float>(s->height)};
    // Stands in while there is no screen with a positive size, so the callers' divisions by width
    // or height do not meet zero.
    return {1280.f, 720.f};
}

Ray Camera::screenPointToRay(vec2 screenPoint) const {
    vec2 size = screenSize(world());
    float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
    vec2 ndc = screenPoint / size * 2.f - 1.f;
    vec3 local(ndc.x * tanHalf * size.x / size.y, ndc.y * tanHalf, 1.f);  // on the plane z = 1
    quat r = transform().rotation();
    // Scaling the z = 1 point by nearClip starts the ray on the near plane; the centre pixel gives
    // the direction straight ahead.
    return {transform().position() + r * (local * nearClip), glm::normalize(r * local)};
}

vec3 Camera::worldToScreenPoint(vec3 p) const {
    vec2 size = screenSize(world());
    float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
    vec3 local = glm::inverse(transform().rotation()) * (p - transform().position());
    // Keeps the division finite for points level with the eye. The returned z is the unclamped
    // depth, negative behind the camera, where x and y come out mirrored.
    float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
    vec2 ndc(local.x / (z * tanHalf * size.x / size.y), local.y / (z * tanHalf));
    return {(ndc + 1.f) * 0.5f * size, local.z};
}

mat4 Camera::viewMatrix() const {
    // The inverse of the eye's rigid pose; the object's scale does not distort the view.
    return glm::mat4_cast(glm::inverse(transform().rotation())) *
           glm::translate(mat4(1.f), -transform().position());
}

mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(fieldOfView * kDegToRad, aspect, nearClip, farClip);
}

mat4 Camera::projectionMatrix() const {
    vec2 size = screenSize(world());
    return projectionMatrix(size.x / size.y);
}

}  // namespace eng
