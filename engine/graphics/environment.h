// What surrounds a scene: the sky behind everything (a gradient from the horizon up to the zenith,
// and down to a ground colour below the horizon) and the distance fog that fades far surfaces into
// the horizon colour, so that far ground and sky meet without a seam. The first enabled one is used;
// without one the main camera clears to its flat colour and nothing is fogged.
#pragma once

#include "engine/core/component.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

class Environment final : public Component {
    ENG_COMPONENT(Environment)
public:
    Color skyColor{0.34f, 0.56f, 0.86f, 1.f};      // straight up
    Color horizonColor{0.78f, 0.86f, 0.93f, 1.f};  // at the horizon; also the fog's colour
    Color groundColor{0.42f, 0.45f, 0.38f, 1.f};   // below the horizon, where no surface is drawn
    float fogStart = 60;                           // metres from the camera where fog begins
    float fogEnd = 220;                            // where it hides everything
    float fogMax = 1;                              // the most fog a surface takes (0: none at all)

    template <class V>
    void fields(V& v) {
        v("skyColor", skyColor);
        v("horizonColor", horizonColor);
        v("groundColor", groundColor);
        v("fogStart", fogStart);
        v("fogEnd", fogEnd);
        v("fogMax", fogMax);
    }

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
