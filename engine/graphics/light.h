// The scene's directional light (the sun): it shines along its object's forward (+Z) axis. Ambient
// light comes from a hemisphere: `ambientColor` from the sky above, `ambientGroundColor` bounced up
// from the ground, blended by which way a surface faces, both scaled by `ambientIntensity`.
// `shadows` asks the renderer to cast shadows, over at most `shadowDistance` metres of what the
// main camera sees.
#pragma once

#include "engine/core/component.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

class Light final : public Component {
    ENG_COMPONENT(Light)
public:
    Color color;
    float intensity = 1;
    Color ambientColor{0.4f, 0.4f, 0.45f, 1.f};
    Color ambientGroundColor{0.3f, 0.28f, 0.25f, 1.f};
    float ambientIntensity = 1;
    bool shadows = true;
    float shadowDistance = 90;

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambientColor", ambientColor);
        v("ambientGroundColor", ambientGroundColor);
        v("ambientIntensity", ambientIntensity);
        v("shadows", shadows);
        v("shadowDistance", shadowDistance);
    }

    vec3 direction() const;

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
