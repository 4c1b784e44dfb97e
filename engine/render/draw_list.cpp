/*
 * Rebuilds a SceneDrawList from a world. buildSceneDrawList() empties last frame's instances,
 * copies the camera, light and sky, fits the shadow view, then tests each visible mesh against
 * both views and files it into draw and caster batches, before adding particles and line ribbons.
 * The order matters: the shadow fit needs the camera and the light's direction, the mesh tests
 * need both matrices, and ribbons need the camera's position. Batches, texture indices and the
 * shadow's last half width carry over when the same list is passed again.
 */
#include "engine/render/draw_list.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/environment.h"
#include "engine/graphics/graphics_registry.h"
#include "engine/graphics/light.h"
#include "engine/graphics/line_renderer.h"
#include "engine/graphics/particle_system.h"

namespace eng::render {

namespace {

// The number of keys set aside for each texture and blend pair in batchFor(); keys stay distinct
// only while every Primitive value is below it.
constexpr int kPrimitiveCount = static_cast<int>(std::size(kPrimitiveNames));

// Names are only ever appended, so an index held by a batch from an earlier frame still means the
// same texture.
int textureIndex(SceneDrawList& list, const std::string& name) {
    for (std::size_t i = 0; i < list.textureNames.size(); ++i)
        if (list.textureNames[i] == name) return static_cast<int>(i);
    list.textureNames.push_back(name);
    return static_cast<int>(list.textureNames.size() - 1);
}

vec4 toVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

MeshBatch& batchFor(SceneDrawList& list, Primitive mesh, int texture, bool transparent) {
    std::vector<int>& slots = list.batchSlots;
    {
        // Texture 2, transparent, gives (2 * 2 + 1) * kPrimitiveCount + mesh, so no two
        // combinations share a slot.
        std::size_t key = (static_cast<std::size_t>(texture) * 2 + (transparent ? 1 : 0)) * kPrimitiveCount +
                          static_cast<std::size_t>(mesh);
        if (key >= slots.size()) slots.resize(key + 1, -1);
        int& slot = slots[key];
        // The slot is only a hint and is checked against the batch it points to. If it is unset,
        // out of range or names another batch, the search below finds the right one or adds it,
        // and the slot is put right.
        if (slot < 0 || static_cast<std::size_t>(slot) >= list.batches.size() ||
            list.batches[static_cast<std::size_t>(slot)].mesh != mesh ||
            list.batches[static_cast<std::size_t>(slot)].texture != texture ||
            list.batches[static_cast<std::size_t>(slot)].transparent != transparent) {
            slot = -1;
            for (std::size_t i = 0; i < list.batches.size(); ++i) {
                const MeshBatch& b = list.batches[i];
                if (b.mesh == mesh && b.texture == texture && b.transparent == transparent)
                    slot = static_cast<int>(i);
            }
            if (slot < 0) {
                list.batches.push_back(MeshBatch{mesh, texture, transparent, {}});
                slot = static_cast<int>(list.batches.size() - 1);
            }
        }
        // The reference lasts only until another batch is added, which may move the vector's
        // storage.
        return list.batches[static_cast<std::size_t>(slot)];
    }
}

// The clip volume of a view-projection as six planes (inside positive), to test bounding spheres.
struct Frustum {
    // Each plane holds its normal in xyz and its offset in w.
    vec4 planes[6];
    explicit Frustum(const mat4& m) {
        // glm stores matrices by column, so a row is gathered across the four columns.
        auto row = [&m](int i) { return vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const vec4 w = row(3);
        for (int axis = 0; axis < 3; ++axis) {
            // A point is inside the clip volume when x, y and z each lie between -w and w, which
            // gives two planes for each axis.
            planes[axis * 2] = w + row(axis);
            planes[axis * 2 + 1] = w - row(axis);
        }
        // With unit normals the plane test yields a true distance, which can be compared with a
        // radius.
        for (vec4& p : planes) p /= glm::length(vec3(p));
    }
    bool sees(vec3 centre, float radius) const {
        // Rejects a sphere only when it lies wholly behind one plane. One near a corner may pass
        // while out of view, which costs a draw but never loses a visible mesh.
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// A sphere round a unit mesh (within the cube of extent 1 about its origin) placed by `model`.
float boundingRadius(const mat4& model) {
    // Half the sum of the axis lengths is never less than the distance to a corner, even under
    // uneven scale or shear. At unit scale it gives 1.5 where the corner is 0.87 away, so the test
    // errs towards keeping.
    return 0.5f * (glm::length(vec3(model[0])) + glm::length(vec3(model[1])) + glm::length(vec3(model[2])));
}

CasterBatch& casterBatchFor(SceneDrawList& list, MeshKey mesh) {
    for (CasterBatch& b : list.casters)
        if (b.mesh == mesh) return b;
    return list.casters.emplace_back(CasterBatch{mesh, {}});
}

vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}

// Colours are authored as sRGB; light is added up in linear terms.
vec3 linear(Color c) {
    // Negative channels are raised to zero first, as pow is undefined for them here. A channel of
    // 0.5 becomes about 0.22.
    return glm::pow(glm::max(rgb(c), vec3(0.f)), vec3(2.2f));
}

void addLines(SceneDrawList& out, const LineRenderer& line, std::vector<vec3>& scratch) {
    line.worldPositions(scratch);
    if (scratch.size() < 2 || line.width <= 0.f) return;
    vec4 color = toVec4(line.color);
    float half = line.width * 0.5f;
    for (std::size_t i = 0; i + 1 < scratch.size(); ++i) {
        vec3 a = scratch[i], b = scratch[i + 1];
        vec3 along = b - a;
        // The length is squared, so this skips segments shorter than about 0.00001, which have no
        // usable direction.
        if (glm::dot(along, along) < 1e-10f) continue;
        // A ribbon turned towards the camera, so the line keeps its width from any side.
        vec3 toEye = out.cameraPosition - (a + b) * 0.5f;
        vec3 side = glm::cross(along, toEye);
        float len = glm::length(side);
        // When the camera looks straight along the segment the cross product vanishes, and the
        // camera's right stands in for it.
        side = len > 1e-6f ? side / len * half : out.cameraRight * half;
        vec3 q[4] = {a - side, a + side, b + side, b - side};
        // Two triangles that share the diagonal from q[0] to q[2], so each segment adds six
        // vertices.
        for (int k : {0, 1, 2, 0, 2, 3}) out.lines.push_back({q[k], color});
    }
}

}  // namespace

MeshKey meshKeyOf(const MeshRenderer& renderer) {
    return renderer.mesh;
}

std::size_t SceneDrawList::casterBatchCount() const {
    if (!shadows) return 0;
    std::size_t n = 0;
    for (const CasterBatch& b : casters) n += b.instances.empty() ? 0 : 1;
    return n;
}

std::size_t SceneDrawList::drawnBatchCount() const {
    std::size_t n = 0;
    // Batches left empty this frame stay in the list, so only filled ones count as draws.
    for (const MeshBatch& b : batches) n += b.instances.empty() ? 0 : 1;
    return n + (particles.empty() ? 0 : 1) + (lines.empty() ? 0 : 1);
}

std::size_t SceneDrawList::instanceCount() const {
    std::size_t n = 0;
    for (const MeshBatch& b : batches) n += b.instances.size();
    return n;
}

void buildSceneDrawList(World& world, vec2 viewport, SceneDrawList& out, int shadowMapSize) {
    // Only the instances go. The batches keep their positions, which keeps batchSlots valid, and
    // their storage.
    for (MeshBatch& b : out.batches) b.instances.clear();
    for (CasterBatch& b : out.casters) b.instances.clear();
    out.particles.clear();
    out.lines.clear();
    out.hasCamera = false;
    Camera* camera = Camera::main(world);
    GraphicsRegistry* registry = GraphicsRegistry::of(world);
    // A missing registry is treated like a missing camera: the lists are already empty and
    // hasCamera is false.
    if (!camera || !registry) return;

    out.hasCamera = true;
    float aspect = viewport.y > 0.f ? viewport.x / viewport.y : 1.f;
    out.view = camera->viewMatrix();
    out.projection = camera->projectionMatrix(aspect);
    const Transform& eye = camera->transform();
    out.cameraPosition = eye.position();
    quat r = eye.rotation();
    out.cameraRight = r * vec3(1, 0, 0);
    out.cameraUp = r * vec3(0, 1, 0);
    out.clearColor = toVec4(camera->clearColor);

    out.shadows = false;
    float shadowDistance = 0;
    if (!registry->lights().empty()) {
        const Light& l = *registry->lights().front();
        // A zero vector can't be normalised, so such a light shines straight down.
        out.lightDirection =
            glm::length(l.direction()) > 0.f ? glm::normalize(l.direction()) : vec3(0, -1, 0);
        out.lightColor = linear(l.color) * l.intensity;
        out.ambient = linear(l.ambientColor) * l.ambientIntensity;
        out.ambientGround = linear(l.ambientGroundColor) * l.ambientIntensity;
        out.shadows = l.shadows && l.intensity > 0.f && shadowMapSize > 0;
        shadowDistance = l.shadowDistance;
    }
    out.hasSky = !registry->environments().empty();
    if (out.hasSky) {
        const Environment& e = *registry->environments().front();
        out.skyColor = linear(e.skyColor);
        out.horizonColor = linear(e.horizonColor);
        out.groundColor = linear(e.groundColor);
        out.fogStart = e.fogStart;
        // Keeps the fog's end above its start: with both at 50 the end becomes 50.001.
        out.fogEnd = std::fmax(e.fogEnd, e.fogStart + 1e-3f);
        out.fogMax = e.fogMax;
    }

    if (out.shadows) {
        ShadowFit fit;
        fit.eye = out.cameraPosition;
        fit.inverseViewProjection = glm::inverse(out.projection * out.view);
        fit.lightDirection = out.lightDirection;
        fit.maxDistance = std::fmin(shadowDistance, camera->farClip);
        fit.mapSize = shadowMapSize;
        // Last frame's value, so it has to be read before out.shadow is replaced below.
        fit.previousHalfWidth = out.shadow.halfWidth;
        out.shadow = fitShadowView(fit);
    }

    // Only what the camera sees is drawn, and only what can shade that is drawn into the shadow map.
    const Frustum view(out.projection * out.view);
    // Built even without shadows, but the casts test checks out.shadows first, so it is then never
    // consulted.
    const Frustum sun(out.shadow.viewProjection);
    for (const MeshRenderer* m : registry->meshRenderers()) {
        if (!m->visible) continue;
        const mat4 model = m->meshToWorld();
        const vec3 centre(model[3]);
        const float radius = boundingRadius(model);
        const bool seen = view.sees(centre, radius);
        // Tested apart from the camera's view, since a mesh off screen can still throw its shadow
        // into the picture.
        const bool casts = out.shadows && m->castShadows && sun.sees(centre, radius);
        if (!seen && !casts) continue;
        const Material& mat = m->material();
        Color c = m->effectiveColor();
        int tex = mat.texture.empty() ? 0 : textureIndex(out, mat.texture);
        const MeshKey mesh = meshKeyOf(*m);
        // An alpha of 0.999 or more counts as opaque, so a tiny rounding error doesn't move a
        // solid mesh into a blended batch.
        const bool transparent = c.a < 0.999f;
        if (seen) {
            MeshInstance& inst = batchFor(out, mesh, tex, transparent).instances.emplace_back();
            for (int k = 0; k < 4; ++k) inst.model[k] = model[k];
            inst.color = vec4(linear(c), c.a);
            inst.mainTexST = m->effectiveMainTexST();
            inst.emission = vec4(linear(mat.emission), 0.f);
            inst.surface = vec4(mat.specular, mat.worldMapping ? 1.f : 0.f, 0.f, 0.f);
        }
        // See-through things (a shield bubble) let the sun through.
        if (casts && !transparent) {
            CasterInstance& caster = casterBatchFor(out, mesh).instances.emplace_back();
            for (int k = 0; k < 4; ++k) caster.model[k] = model[k];
        }
    }

    for (const ParticleSystem* ps : registry->particleSystems())
        for (const Particle& p : ps->particles()) {
            // Fade out over the last fifth of a particle's life.
            const float age = ps->ageOf(p);
            // A particle with no lifetime counts as finished, which fades it to nothing and avoids
            // dividing by zero.
            float life = p.lifetime > 0.f ? age / p.lifetime : 1.f;
            // At 0.9 of its life a particle has half its alpha; past the end the fade stays at 0
            // instead of going negative.
            float fade = life > 0.8f ? std::fmax(0.f, (1.f - life) / 0.2f) : 1.f;
            out.particles.push_back(
                {vec4(p.positionAt(age), p.size), vec4(p.color.r, p.color.g, p.color.b, p.color.a * fade)});
        }

    // Keeps its storage between calls, with one buffer for each thread so that lists can be built
    // in parallel without sharing it.
    static thread_local std::vector<vec3> scratch;
    for (const LineRenderer* line : registry->lineRenderers())
        if (line->visible) addLines(out, *line, scratch);
}

}  // namespace eng::render
