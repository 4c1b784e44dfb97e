// The scene's directional light: it shines along its object's forward (+Z) axis. The ambient
// colour and intensity light every surface evenly; `shadows` asks the renderer to cast shadows.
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
    float ambientIntensity = 1;
    bool shadows = true;

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("intensity", intensity);
        v("ambientColor", ambientColor);
        v("ambientIntensity", ambientIntensity);
        v("shadows", shadows);
    }

    vec3 direction() const;

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
