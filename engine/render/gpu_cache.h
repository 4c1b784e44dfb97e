// The renderer's GPU copies of what batches name: meshes by their MeshKey and textures by the names
// materials give. Each is made on first use and kept for the renderer's life; these two lookups are
// the only places that turn a mesh or a texture name into GL objects.
#pragma once

#include "engine/render/gl.h"

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/meshes.h"
#include "engine/render/textures.h"

namespace eng::render {

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
};

class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache();

    const GpuMesh& get(MeshKey key);
    // The camera-facing quad that particles are drawn with.
    const GpuMesh& quad();

private:
    std::array<GpuMesh, std::size(kPrimitiveNames)> primitives_{};
    GpuMesh quad_;
};

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The texture of a draw list's texture index; a name without a texture draws plain white
    // (logged once).
    GLuint get(const SceneDrawList& list, int index);
    GLuint white();

private:
    GLuint load(const std::string& name);
    std::vector<GLuint> byIndex_;  // by SceneDrawList texture index
    std::unordered_set<std::string> unknown_;
    GLuint white_ = 0;
};

}  // namespace eng::render
