// The CPU side of drawing a world's 3D scene: what the main camera sees, gathered from the graphics
// registry into instance batches, one per mesh, texture and blend mode, so that the draw count does
// not grow with the number of objects (a hundred shells are one batch), plus the shadow casters by
// mesh alone, the sun, the sky and fog, and where the shadow map lies. No GL here: the renderer
// uploads and draws these lists, and tests and benchmarks can read them directly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/shadow_view.h"

namespace eng {
class World;
}

namespace eng::render {

// What a batch draws: today one of the unit primitives. The renderer's mesh cache turns it into
// GPU buffers; batches and shadow casters are keyed by it.
using MeshKey = Primitive;
MeshKey meshKeyOf(const MeshRenderer& renderer);

// One drawn mesh, laid out as the instance attributes of the mesh shader. Colour and emission are
// in linear terms (decoded from the content's sRGB once here, not for every vertex).
struct MeshInstance {
    vec4 model[4];
    vec4 color;
    vec4 mainTexST;  // scale x, scale y, offset x, offset y
    vec4 emission;
    vec4 surface;  // specular strength, world mapping (0 or 1)
};

struct MeshBatch {
    MeshKey mesh = Primitive::Box;
    int texture = 0;  // index into SceneDrawList::textureNames
    bool transparent = false;
    std::vector<MeshInstance> instances;
};

// The shadow pass needs only where each caster is: one batch per mesh, whatever its material.
struct CasterInstance {
    vec4 model[4];
};
struct CasterBatch {
    MeshKey mesh = Primitive::Box;
    std::vector<CasterInstance> instances;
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
    // Light and sky colours in linear terms (the content's sRGB colours decoded, times intensity).
    vec3 lightDirection{0.3f, -1.f, 0.4f};  // the way the light travels
    vec3 lightColor{1.f};
    vec3 ambient{0.4f};        // from the sky, on surfaces facing up
    vec3 ambientGround{0.3f};  // bounced from the ground, on surfaces facing down
    bool shadows = false;      // the sun casts and shadow is set
    ShadowView shadow;

    // The sky and fog of the scene's Environment; without one the camera's flat clear colour.
    bool hasSky = false;
    vec3 skyColor{0.f}, horizonColor{0.f}, groundColor{0.f};
    float fogStart = 0, fogEnd = 0, fogMax = 0;

    // Kept across frames so their storage is reused; empty batches are skipped when drawing.
    std::vector<MeshBatch> batches;
    std::vector<CasterBatch> casters;  // by mesh, in the order first met
    std::vector<BillboardInstance> particles;
    std::vector<LineVertex> lines;  // triangles, three vertices each
    // Texture names by index; 0 is plain white.
    std::vector<std::string> textureNames{""};
    // Batch index by (texture, blend, mesh), a cache of the builder's.
    std::vector<int> batchSlots;

    // Draws of the camera's view (meshes, particles, lines), and of the shadow map.
    std::size_t drawnBatchCount() const;
    std::size_t casterBatchCount() const;
    std::size_t instanceCount() const;
};

// Gathers the scene from the world's main camera for a viewport of the given size in pixels, with a
// shadow map of `shadowMapSize` texels on a side. Without a main camera the list has hasCamera
// false and nothing to draw.
void buildSceneDrawList(World& world, vec2 viewport, SceneDrawList& out, int shadowMapSize = 2048);

}  // namespace eng::render
