// Draws a primitive mesh with a shared material. Changes made through the renderer (colour, main
// texture tiling and offset, named vectors) are this renderer's own overrides: the shared Material
// asset is never touched, so one renderer can scroll its texture while others keep theirs.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/graphics_registry.h"
#include "engine/graphics/material.h"

namespace eng {

enum class Primitive { Box, Cylinder, Sphere, Plane, Capsule, Cone };
inline constexpr std::string_view kPrimitiveNames[] = {"Box",   "Cylinder", "Sphere",
                                                       "Plane", "Capsule",  "Cone"};
constexpr std::span<const std::string_view> enumNames(Primitive) {
    return kPrimitiveNames;
}

class MeshRenderer final : public Component {
    ENG_COMPONENT(MeshRenderer)
public:
    // The unit primitive (extent 1 on each axis, centred) is scaled by `size` and moved by `center`,
    // both in the object's local space.
    Primitive mesh = Primitive::Box;
    vec3 size{1.f};
    vec3 center{0.f};
    AssetRef<Material> sharedMaterial;  // "material" in content
    bool castShadows = true;
    bool visible = true;

    template <class V>
    void fields(V& v) {
        v("mesh", mesh);
        v("size", size);
        v("center", center);
        v("material", sharedMaterial);
        v("castShadows", castShadows);
        v("visible", visible);
    }

    // The shared material, or a plain white one when none is set; never null.
    const Material& material() const;
    void setMaterial(const Material* m) { sharedMaterial.ptr = m; }
    static const Material& defaultMaterial();

    // Overrides ("_MainTex" is the only texture; "_MainTex_ST" is its scale and offset as
    // (scale x, scale y, offset x, offset y)).
    void setColor(Color c) { overrides_.color = c; }
    void setTextureOffset(std::string_view texture, vec2 offset);
    void setTextureScale(std::string_view texture, vec2 scale);
    vec2 textureOffset(std::string_view texture) const;
    vec2 textureScale(std::string_view texture) const;
    void setVector(std::string_view name, vec4 value);
    // "_MainTex_ST" reads the effective scale and offset; other names their override, else zero.
    vec4 getVector(std::string_view name) const;
    void clearOverrides() { overrides_ = {}; }
    bool hasOverrides() const;

    // What the renderer draws with.
    Color effectiveColor() const { return overrides_.color ? *overrides_.color : material().color; }
    vec4 effectiveMainTexST() const;
    // Object-to-world matrix of the scaled primitive.
    mat4 meshToWorld() const;

    void onEnable() override { GraphicsRegistry::enlist(*this); }
    void onDisable() override { GraphicsRegistry::delist(*this); }

private:
    friend class GraphicsRegistry;
    struct Overrides {
        std::optional<Color> color;
        std::optional<vec2> offset;
        std::optional<vec2> scale;
        std::vector<std::pair<std::string, vec4>> vectors;
    };
    bool isMainTexture(std::string_view texture) const;
    Overrides overrides_;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
