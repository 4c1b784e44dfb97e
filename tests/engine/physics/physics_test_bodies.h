// Small builders for the physics tests: one line per body instead of a filled-in BodyDesc.
#pragma once

#include <memory>

#include "engine/physics/physics_world.h"

namespace eng::phys::test {

// The step length the tests pass to step(): 50 steps make one second.
inline constexpr float kDt = 0.02f;

// Takes half extents, so a slab centred at y = -0.5 with half height 0.5 has its top at 0.
inline BodyDesc box(glm::vec3 position, glm::vec3 half, BodyKind kind = BodyKind::Static, int layer = 0) {
    BodyDesc d;
    d.kind = kind;
    d.shape.type = ShapeType::Box;
    d.shape.halfExtents = half;
    d.pose.position = position;
    d.layer = layer;
    return d;
}

inline BodyDesc sphere(glm::vec3 position, float radius, BodyKind kind = BodyKind::Static, int layer = 0) {
    BodyDesc d;
    d.kind = kind;
    d.shape.type = ShapeType::Sphere;
    d.shape.radius = radius;
    d.pose.position = position;
    d.layer = layer;
    return d;
}

// The height includes both caps: with height 2 the body stands with its centre 1 above the ground.
// There is no layer parameter, so the description's default applies.
inline BodyDesc capsule(glm::vec3 position, float radius, float height, BodyKind kind = BodyKind::Static) {
    BodyDesc d;
    d.kind = kind;
    d.shape.type = ShapeType::Capsule;
    d.shape.radius = radius;
    d.shape.height = height;
    d.pose.position = position;
    return d;
}

// Works on its own copy, so one description can serve both as a solid and as a trigger. The same
// holds for withUser, and the two can be nested.
inline BodyDesc trigger(BodyDesc d) {
    d.isTrigger = true;
    return d;
}

inline BodyDesc withUser(BodyDesc d, std::uint64_t user) {
    d.user = user;
    return d;
}

// A flat square of cells x cells quads (two triangles each) in the XZ plane at height y, facing up.
inline std::shared_ptr<const TriangleMesh> groundMesh(float halfSize, int cells, float y) {
    // Vertices are stored row by row along X, (cells + 1) squared of them; 8 cells over a half
    // size of 10 give 81 vertices 2.5 apart. cells must be at least 1, since it is a divisor.
    auto m = std::make_shared<TriangleMesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float fx = -halfSize + 2.f * halfSize * static_cast<float>(x) / static_cast<float>(cells);
            const float fz = -halfSize + 2.f * halfSize * static_cast<float>(z) / static_cast<float>(cells);
            m->vertices.push_back({fx, y, fz});
        }
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
            const std::uint32_t i = z * row + x;
            // Both triangles are wound so that their normals point to +Y: the edge toward +Z
            // crossed with the edge toward +X points up.
            m->indices.insert(m->indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    return m;
}

// A closed unit cube (half size 0.5) around the origin.
inline std::shared_ptr<const TriangleMesh> cubeMesh() {
    auto m = std::make_shared<TriangleMesh>();
    // The bits of the index choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 is
    // therefore (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // Two triangles per face, with the winding chosen so that the normals point outward.
    m->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

// The mesh is shared, not copied, so several bodies can use one. A null pointer is passed on
// unchanged, which the test for refused input relies on.
inline BodyDesc meshBody(std::shared_ptr<const TriangleMesh> mesh, BodyKind kind = BodyKind::Static) {
    BodyDesc d;
    d.kind = kind;
    d.shape.type = ShapeType::Mesh;
    d.shape.mesh = std::move(mesh);
    return d;
}

}  // namespace eng::phys::test
