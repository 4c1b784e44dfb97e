// Surface and picture assets: a Material (colour, main texture with tiling and offset or a world
// mapping, emission, specular strength) for meshes, and a Sprite (a procedural shape or a named texture) for
// pictures. Both are shared and immutable once loaded; a renderer's own changes go into its overrides, never
// into the asset.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/fields.h"

namespace eng {

class Material final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Material;
    static constexpr const char* kKindName = "material";
    AssetKind kind() const override { return kKind; }

    Color color;
    std::string texture;  // texture name; empty: plain colour
    vec2 mainTextureScale{1.f, 1.f};
    vec2 mainTextureOffset{0.f, 0.f};
    Color emission{0.f, 0.f, 0.f, 1.f};  // black: no emission
    float specular = 0.2f;               // strength of the sun's highlight: 0 matte, 1 polished
    // Texture coordinates from the world position (mainTextureScale in tiles per metre) instead of
    // the mesh's own, so that walls and crates of any length keep the same texel size.
    bool worldMapping = false;

    // Tiling and offset as one vector: (scale x, scale y, offset x, offset y).
    vec4 mainTextureST() const { return {mainTextureScale, mainTextureOffset}; }
    bool emissive() const { return emission.r > 0.f || emission.g > 0.f || emission.b > 0.f; }

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("texture", texture);
        v("mainTextureScale", mainTextureScale);
        v("mainTextureOffset", mainTextureOffset);
        v("emission", emission);
        v("specular", specular);
        v("worldMapping", worldMapping);
    }
};

enum class SpriteShape { Rect, RoundedRect, Circle, Ring, Triangle, Star, Icon, Texture, Picture };
inline constexpr std::string_view kSpriteShapeNames[] = {
    "Rect", "RoundedRect", "Circle", "Ring", "Triangle", "Star", "Icon", "Texture", "Picture"};
constexpr std::span<const std::string_view> enumNames(SpriteShape) {
    return kSpriteShapeNames;
}

// A picture for the UI and flat effects. Procedural shapes are drawn by the renderer; `Icon` names a
// glyph of the renderer's icon set in `icon`; `Texture` draws the named texture tinted by `color`;
// `Picture` draws the colour picture content/ui/<picture>.png (made by tools/assets/icons.py),
// tinted by `color`. A `bevel` gives the shape a darker lip that deep below it: the game's button
// face, which the renderer also draws pressed, disabled and focused.
class Sprite final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::Sprite;
    static constexpr const char* kKindName = "sprite";
    AssetKind kind() const override { return kKind; }

    Color color;
    SpriteShape shape = SpriteShape::Rect;
    std::string texture;     // for Texture
    std::string icon;        // for Icon
    std::string picture;     // for Picture
    float cornerRadius = 0;  // RoundedRect, in pixels of the reference resolution
    float border = 0;        // Ring thickness, or an outline width for the other shapes (0: filled)
    float bevel = 0;         // depth of the lip below the face, in pixels of the reference resolution
    bool cover = false;      // Picture: fill the whole rect, cropping what runs over (else: fit inside)

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("shape", shape);
        v("texture", texture);
        v("icon", icon);
        v("picture", picture);
        v("cornerRadius", cornerRadius);
        v("border", border);
        v("bevel", bevel);
        v("cover", cover);
    }
};

}  // namespace eng
