// A perspective camera: its object's +Z looks into the screen, +Y is up and +X is right on screen;
// screen points are pixels from the bottom left of eng::Screen (1280 x 720 when there is none).
// The view space is left-handed like the world; the matrices give OpenGL clip space (depth -1..1).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ray.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

class Camera final : public Component {
    ENG_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.19f, 0.3f, 0.47f, 1.f};
    float depth = 0;  // cameras draw in increasing depth

    template <class V>
    void fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClip", nearClip);
        v("farClip", farClip);
        v("clearColor", clearColor);
        v("depth", depth);
    }

    // The first enabled camera on an active object tagged "MainCamera"; null when there is none.
    static Camera* main(World& world);
    // Screen size in pixels: the world's eng::Screen, or 1280 x 720.
    static vec2 screenSize(const World& world);

    // The ray from the near plane through a screen point (pixels, origin bottom left).
    Ray screenPointToRay(vec2 screenPoint) const;
    // Pixels (x, y) and the distance in front of the camera along its forward axis (z). Points
    // behind the camera have a negative z.
    vec3 worldToScreenPoint(vec3 worldPoint) const;

    mat4 viewMatrix() const;
    mat4 projectionMatrix(float aspect) const;
    mat4 projectionMatrix() const;  // with the screen's aspect

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
