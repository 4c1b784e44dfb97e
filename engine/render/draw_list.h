// The CPU side of drawing a world's 3D scene: what the main camera sees, gathered from the graphics
// registry into instance batches, one per primitive mesh, texture and blend mode, so that the draw
// count does not grow with the number of objects (a hundred shells are one batch). No GL here:
// the renderer uploads and draws these lists, and tests and benchmarks can read them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/mesh_renderer.h"

namespace eng {
class World;
}

namespace eng::render {

// One drawn primitive, laid out as the instance attributes of the mesh shader.
struct MeshInstance {
    vec4 model[4];
    vec4 color;
    vec4 mainTexST;  // scale x, scale y, offset x, offset y
    vec4 emission;
};

struct MeshBatch {
    Primitive mesh = Primitive::Box;
    int texture = 0;  // index into SceneDrawList::textureNames
    bool transparent = false;
    std::vector<MeshInstance> instances;
};

struct BillboardInstance {
    vec4 positionSize;  // world position, size in metres
    vec4 color;
};

struct LineVertex {
    vec3 position;
    vec4 color;
};

struct SceneDrawList {
    bool hasCamera = false;
    mat4 view{1.f}, projection{1.f};
    vec3 cameraPosition{0.f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    vec4 clearColor{0.f, 0.f, 0.f, 1.f};
    vec3 lightDirection{0.3f, -1.f, 0.4f};  // the way the light travels
    vec3 lightColor{1.f};
    vec3 ambient{0.4f};
    bool shadows = false;

    // Kept across frames so their storage is reused; empty batches are skipped when drawing.
    std::vector<MeshBatch> batches;
    std::vector<BillboardInstance> particles;
    std::vector<LineVertex> lines;  // triangles, three vertices each
    // Texture names by index; 0 is plain white.
    std::vector<std::string> textureNames{""};
    // Batch index by (texture, blend, mesh), a cache of the builder's.
    std::vector<int> batchSlots;

    std::size_t drawnBatchCount() const;
    std::size_t instanceCount() const;
};

// Gathers the scene from the world's main camera for a viewport of the given size in pixels.
// Without a main camera the list has hasCamera false and nothing to draw.
void buildSceneDrawList(World& world, vec2 viewport, SceneDrawList& out);

}  // namespace eng::render
