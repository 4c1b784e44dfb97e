/*
 * Resolves what a mesh is drawn with: each value comes from this renderer's override if set, else
 * from the shared material, else from a default one. Texture calls pass through isMainTexture,
 * which warns about other names; setters then change nothing and getters return a neutral value.
 */
#include "engine/graphics/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

const Material& MeshRenderer::defaultMaterial() {
    // One instance serves all renderers without a material, so the returned reference stays valid
    // between calls.
    static const Material white;
    return white;
}

const Material& MeshRenderer::material() const {
    return sharedMaterial ? *sharedMaterial.ptr : defaultMaterial();
}

bool MeshRenderer::isMainTexture(std::string_view texture) const {
    if (texture == "_MainTex") return true;
    log::warn("MeshRenderer on '" + gameObject().name() + "': no texture property '" + std::string(texture) +
              "' (only _MainTex)");
    return false;
}

void MeshRenderer::setTextureOffset(std::string_view texture, vec2 offset) {
    if (isMainTexture(texture)) overrides_.offset = offset;
}

void MeshRenderer::setTextureScale(std::string_view texture, vec2 scale) {
    if (isMainTexture(texture)) overrides_.scale = scale;
}

vec2 MeshRenderer::textureOffset(std::string_view texture) const {
    if (!isMainTexture(texture)) return vec2(0.f);
    return overrides_.offset ? *overrides_.offset : material().mainTextureOffset;
}

vec2 MeshRenderer::textureScale(std::string_view texture) const {
    if (!isMainTexture(texture)) return vec2(1.f);
    return overrides_.scale ? *overrides_.scale : material().mainTextureScale;
}

vec4 MeshRenderer::effectiveMainTexST() const {
    const Material& m = material();
    // Scale and offset fall back separately: an overridden scale of (2, 2) with an asset offset of
    // (0.5, 0) gives (2, 2, 0.5, 0).
    return {overrides_.scale ? *overrides_.scale : m.mainTextureScale,
            overrides_.offset ? *overrides_.offset : m.mainTextureOffset};
}

void MeshRenderer::setVector(std::string_view name, vec4 value) {
    // Stored as scale and offset, not among the named vectors, so that the texture getters see the
    // same values.
    if (name == "_MainTex_ST") {
        overrides_.scale = vec2(value.x, value.y);
        overrides_.offset = vec2(value.z, value.w);
        return;
    }
    // Replacing an existing entry keeps each name in the list once.
    for (auto& [n, v] : overrides_.vectors)
        if (n == name) {
            v = value;
            return;
        }
    overrides_.vectors.emplace_back(std::string(name), value);
}

vec4 MeshRenderer::getVector(std::string_view name) const {
    if (name == "_MainTex_ST") return effectiveMainTexST();
    for (const auto& [n, v] : overrides_.vectors)
        if (n == name) return v;
    return vec4(0.f);
}

bool MeshRenderer::hasOverrides() const {
    return overrides_.color || overrides_.offset || overrides_.scale || !overrides_.vectors.empty();
}

mat4 MeshRenderer::meshToWorld() const {
    // A vertex is scaled first, then moved, so center isn't multiplied by size: with size 2 and
    // center y 1, a vertex at y 0.5 lands at local y 2.
    return glm::scale(glm::translate(transform().localToWorld(), center), size);
}

}  // namespace eng
