#include "engine/render/meshes.h"

#include <cmath>
#include <utility>

namespace eng::render {

namespace {

constexpr int kSegments =
    16;                     // around a round primitive (a multiple of 4 reaches the full extent on x and z)
constexpr int kRings = 10;  // from pole to pole of a sphere

std::uint16_t add(MeshData& m, vec3 p, vec3 n, vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

void tri(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Makes every triangle wind along its vertices' mean normal, so the generators need not care.
void orient(MeshData& m) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.f)
            std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

void quadFace(MeshData& m, vec3 center, vec3 u, vec3 v, vec3 normal) {
    auto a = add(m, center - u - v, normal, {0, 0});
    auto b = add(m, center + u - v, normal, {1, 0});
    auto c = add(m, center + u + v, normal, {1, 1});
    auto d = add(m, center - u + v, normal, {0, 1});
    tri(m, a, b, c);
    tri(m, a, c, d);
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    quadFace(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0}, {1, 0, 0});
    quadFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, {-1, 0, 0});
    quadFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h}, {0, 1, 0});
    quadFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, {0, -1, 0});
    quadFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, {0, 0, 1});
    quadFace(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0}, {0, 0, -1});
    return m;
}

MeshData plane() {
    MeshData m;
    quadFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return m;
}

// A surface of revolution about +Y through the profile points (radius, height) with their normals
// in the (radius, height) plane; consecutive points form bands.
void lathe(MeshData& m, const std::vector<vec2>& profile, const std::vector<vec2>& normals) {
    std::uint16_t base = static_cast<std::uint16_t>(m.vertices.size());
    const int cols = kSegments + 1;
    for (std::size_t i = 0; i < profile.size(); ++i)
        for (int s = 0; s <= kSegments; ++s) {
            float a = 2.f * kPi * static_cast<float>(s) / kSegments;
            vec3 dir(std::sin(a), 0.f, std::cos(a));
            vec3 p = dir * profile[i].x + vec3(0, profile[i].y, 0);
            vec3 n = glm::normalize(dir * normals[i].x + vec3(0, normals[i].y, 0));
            add(m, p, n, {static_cast<float>(s) / kSegments, profile[i].y + 0.5f});
        }
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < kSegments; ++s) {
            auto a = static_cast<std::uint16_t>(base + i * cols + s);
            auto b = static_cast<std::uint16_t>(a + 1);
            auto c = static_cast<std::uint16_t>(a + cols);
            auto d = static_cast<std::uint16_t>(c + 1);
            if (profile[i].x > 1e-6f) tri(m, a, c, b);
            if (profile[i + 1].x > 1e-6f) tri(m, b, c, d);
        }
}

void disc(MeshData& m, float y, float radius, float ny) {
    auto centre = add(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int s = 0; s < kSegments; ++s) {
        float a0 = 2.f * kPi * static_cast<float>(s) / kSegments;
        float a1 = 2.f * kPi * static_cast<float>(s + 1) / kSegments;
        auto p = add(m, {std::sin(a0) * radius, y, std::cos(a0) * radius}, {0, ny, 0},
                     {0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)});
        auto q = add(m, {std::sin(a1) * radius, y, std::cos(a1) * radius}, {0, ny, 0},
                     {0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)});
        tri(m, centre, p, q);
    }
}

MeshData cylinder() {
    MeshData m;
    lathe(m, {{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}});
    disc(m, 0.5f, 0.5f, 1.f);
    disc(m, -0.5f, 0.5f, -1.f);
    return m;
}

MeshData cone() {
    MeshData m;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    vec2 n = glm::normalize(vec2(1.f, 0.5f));
    lathe(m, {{0.5f, -0.5f}, {0.f, 0.5f}}, {n, n});
    disc(m, -0.5f, 0.5f, -1.f);
    return m;
}

// A sphere (cylinderHalf 0) or a capsule: hemispheres squashed to fit extent 1, with a straight
// section of 2 x cylinderHalf between them.
MeshData roundBody(float cylinderHalf) {
    MeshData m;
    std::vector<vec2> profile, normals;
    const float capHeight = 0.5f - cylinderHalf;  // the caps are squashed to fit extent 1
    for (int r = 0; r <= kRings; ++r) {
        float t = kPi * static_cast<float>(r) / kRings;  // 0 at the bottom pole
        float y = -std::cos(t), x = std::sin(t);
        float offset = r < kRings / 2 ? -cylinderHalf : (r > kRings / 2 ? cylinderHalf : 0.f);
        if (r == kRings / 2 && cylinderHalf > 0.f) {
            profile.push_back({0.5f * x, -cylinderHalf});
            normals.push_back({x, y});
            offset = cylinderHalf;
        }
        profile.push_back({0.5f * x, y * capHeight + offset});
        normals.push_back({x * capHeight, y * 0.5f});
    }
    lathe(m, profile, normals);
    return m;
}

}  // namespace

MeshData makePrimitive(Primitive p) {
    MeshData m;
    switch (p) {
    case Primitive::Box: m = box(); break;
    case Primitive::Cylinder: m = cylinder(); break;
    case Primitive::Sphere: m = roundBody(0.f); break;
    case Primitive::Plane: m = plane(); break;
    case Primitive::Capsule: m = roundBody(0.25f); break;
    case Primitive::Cone: m = cone(); break;
    }
    orient(m);
    return m;
}

MeshData makeQuad() {
    MeshData m;
    quadFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    orient(m);
    return m;
}

}  // namespace eng::render
