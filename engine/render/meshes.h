// The unit primitive meshes (extent 1 on each axis, centred on the origin) as triangle lists with
// normals and texture coordinates. Triangles wind so that cross(b - a, c - a) points along the
// outward normal; the renderer's front-face setting accounts for the left-handed world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/mesh_renderer.h"

namespace eng::render {

struct MeshVertex {
    vec3 position;
    vec3 normal;
    vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

MeshData makePrimitive(Primitive p);
// The camera-facing quad of particles: corners at (+-0.5, +-0.5).
MeshData makeQuad();

}  // namespace eng::render
