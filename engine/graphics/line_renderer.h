// A polyline of constant width and colour through its positions, in world space or (with
// useWorldSpace off) in the object's local space. An index out of range logs and changes nothing.
#pragma once

#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

class LineRenderer final : public Component {
    ENG_COMPONENT(LineRenderer)
public:
    float width = 0.1f;
    Color color;
    bool useWorldSpace = true;
    bool visible = true;

    template <class V>
    void fields(V& v) {
        v("positions", positions_);
        v("width", width);
        v("color", color);
        v("useWorldSpace", useWorldSpace);
        v("visible", visible);
    }

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Keeps the first positions; new ones start at the origin.
    void setPositionCount(int count);
    void setPosition(int index, vec3 position);
    vec3 getPosition(int index) const;
    void setPositions(std::span<const vec3> positions) {
        positions_.assign(positions.begin(), positions.end());
    }
    const std::vector<vec3>& positions() const { return positions_; }
    // The positions in world space, for drawing.
    void worldPositions(std::vector<vec3>& out) const;

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    bool inRange(int index, const char* what) const;
    std::vector<vec3> positions_;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
