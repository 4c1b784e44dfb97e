/*
 * Fills small worlds with mesh renderers, builds a draw list from them and checks which batches,
 * instances and shadow casters come out. The scene tests share one fixture: add() puts a renderer
 * into the world, build() refills the same list from the world's current state, and the counts are
 * valid only for the last build. Changes to renderers, camera or light therefore have to come
 * before the build() whose result is checked. The last test needs no world and checks the
 * generated primitive meshes themselves: extent, normals and winding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/light.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/draw_list.h"
#include "engine/render/meshes.h"

using namespace eng;
using render::SceneDrawList;

namespace {

struct Scene : ::testing::Test {
    World world;
    // Installed by a member initializer, after world is constructed and before the constructor
    // body adds the first graphics component.
    GraphicsRegistry& registry = GraphicsRegistry::install(world);
    Material shell, glass, ground;
    SceneDrawList list;

    Scene() {
        GameObject* eye = world.createObject("Camera");
        eye->setTag("MainCamera");
        eye->addComponent<Camera>();
        eye->transform().setPosition({0, 5, -10});
        // Alpha below 1 is what makes this material see-through for the batching tests.
        glass.color = {1, 1, 1, 0.5f};
        ground.texture = "grid";
        ground.mainTextureScale = {12, 12};
    }
    // Returns the renderer so a test can still change it before build().
    MeshRenderer* add(Primitive mesh, const Material& m, vec3 at = vec3(0.f)) {
        GameObject* o = world.createObject("Thing");
        o->transform().setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->setMaterial(&m);
        return r;
    }
    // The viewport is the one the off-screen search below relies on with its width of 1280.
    void build() { render::buildSceneDrawList(world, {1280, 720}, list); }
};

}  // namespace

// Shells are drawn instanced: one more shell is one more instance, never one more draw.
TEST_F(Scene, BatchCountDoesNotGrowWithTheNumberOfShells) {
    add(Primitive::Box, ground);
    add(Primitive::Cylinder, MeshRenderer::defaultMaterial());
    // Each round tops up the same world: two fixed objects plus 1, 10, then 100 spheres, so the
    // last list has 102 instances in 3 batches. Since one list is reused, leftovers of the
    // previous build would show up in the counts.
    for (int shells : {1, 10, 100}) {
        while (static_cast<int>(registry.meshRenderers().size()) < shells + 2)
            add(Primitive::Sphere, shell, {0, 0, static_cast<float>(registry.meshRenderers().size())});
        build();
        EXPECT_EQ(list.drawnBatchCount(), 3u) << shells << " shells";
        EXPECT_EQ(list.instanceCount(), static_cast<std::size_t>(shells + 2)) << shells << " shells";
    }
}

// The cases add up: each puts one more renderer next to the earlier ones, and batches is the total
// so far, not the number for that case alone.
TEST_F(Scene, BatchesSplitByMeshTextureAndBlendOnly) {
    struct Case {
        const char* what;
        Primitive mesh;
        const Material* material;
        std::size_t batches;
    };
    add(Primitive::Box, shell);
    const Case cases[] = {
        {"same mesh and material", Primitive::Box, &shell, 1},
        {"another plain material", Primitive::Box, &MeshRenderer::defaultMaterial(), 1},
        {"another mesh", Primitive::Capsule, &shell, 2},
        {"a texture", Primitive::Box, &ground, 3},
        {"see-through", Primitive::Box, &glass, 4},
    };
    for (const Case& c : cases) {
        add(c.mesh, *c.material);
        build();
        EXPECT_EQ(list.drawnBatchCount(), c.batches) << c.what;
    }
    // The list may hold batches without instances, which drawnBatchCount() leaves out; front() on
    // one of those would be undefined.
    for (const auto& b : list.batches)
        if (!b.instances.empty()) {
            EXPECT_EQ(b.transparent, b.instances.front().color.a < 1.f);
        }
}

// A renderer's own tiling and offset (the scrolling tracks) reach its instance, the others keep
// the material's.
TEST_F(Scene, InstancesCarryEachRenderersEffectiveTilingAndColour) {
    MeshRenderer* left = add(Primitive::Box, ground, {-1, 0, 0});
    MeshRenderer* right = add(Primitive::Box, ground, {1, 0, 0});
    left->setTextureOffset("_MainTex", {0, 0.25f});
    right->setColor({1, 0, 0, 1});
    build();
    ASSERT_EQ(list.drawnBatchCount(), 1u);
    // The count of 1 asserted above guarantees that find_if finds a batch, so its result can be
    // dereferenced.
    const auto& inst = std::find_if(list.batches.begin(), list.batches.end(), [](auto& b) {
                           return !b.instances.empty();
                       })->instances;
    ASSERT_EQ(inst.size(), 2u);
    // Tiling is in xy and offset in zw: left keeps the material's 12 x 12 and adds its own 0.25.
    // Neither this nor right's own colour splits the batch.
    EXPECT_EQ(inst[0].mainTexST, vec4(12, 12, 0, 0.25f));
    EXPECT_EQ(inst[1].mainTexST, vec4(12, 12, 0, 0));
    EXPECT_EQ(inst[0].color, vec4(ground.color.r, ground.color.g, ground.color.b, ground.color.a));
    EXPECT_EQ(inst[1].color, vec4(1, 0, 0, 1));
    // model[3] is the translation column of a glm matrix, which ties each instance to the renderer
    // it came from, in the order they were added.
    EXPECT_FLOAT_EQ(inst[0].model[3].x, -1.f);
    EXPECT_FLOAT_EQ(inst[1].model[3].x, 1.f);
}

// What the camera cannot see is not drawn, and goes into the shadow map only while it stands where
// its shadow can fall on what is seen.
TEST_F(Scene, OnlyWhatIsSeenIsDrawnAndOnlyWhatCanShadeItCasts) {
    GameObject* eye = world.find("Camera");
    // From 20 up and 20 back, pitched 45 degrees, the view's centre line meets the ground at the
    // origin, where the first case's box stands.
    eye->transform().setPose({0, 20, -20}, eulerToQuat({45, 0, 0}));
    GameObject* sun = world.createObject("Sun");
    sun->addComponent<Light>();
    sun->transform().setRotation(eulerToQuat({50, 40, 0}));
    Camera* camera = eye->getComponent<Camera>();
    struct Case {
        const char* what;
        vec3 at;
        bool drawn, casts;
    } cases[] = {
        {"in view", {0, 0.5f, 0}, true, true},
        {"behind the camera", {0, 0.5f, -45}, false, false},
        {"just past the side of the view, by the seen ground", {0, 0.5f, 0}, false, true},
        {"far off to the side", {200, 0.5f, 0}, false, false},
    };
    // Past the right edge of the screen at the depth of the first case's box.
    const vec3 inView = camera->worldToScreenPoint(cases[0].at);
    for (float x = 0; x < 100; x += 0.5f)
        if (camera->worldToScreenPoint({x, 0.5f, 0}).x > 1280 * 1.08f) {
            cases[2].at.x = x;
            break;
        }
    // If the search found no place, x would still be 0 and the third case would repeat the first.
    // It stops at the first x beyond 1280 * 1.08 = 1382.4 pixels, a margin that keeps the box's
    // near edge out of view too, not just its centre.
    ASSERT_GT(cases[2].at.x, 0.f);
    ASSERT_GT(inView.z, 0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loops over a copy, as hiding an object may change the registry's list during the loop.
        // With the earlier boxes hidden, each count can only come from the box added next.
        for (MeshRenderer* r : std::vector<MeshRenderer*>(registry.meshRenderers()))
            r->gameObject().setActive(false);
        add(Primitive::Box, shell, c.at);
        build();
        // Without shadows a caster count of 0 would prove nothing.
        ASSERT_TRUE(list.shadows);
        EXPECT_EQ(list.instanceCount(), c.drawn ? 1u : 0u);
        EXPECT_EQ(list.casterBatchCount(), c.casts ? 1u : 0u);
    }
}

TEST_F(Scene, HiddenRenderersAndAWorldWithoutCameraDrawNothing) {
    add(Primitive::Box, shell)->visible = false;
    build();
    EXPECT_EQ(list.instanceCount(), 0u);
    // This one is visible, so the empty list after the next build can only be due to the missing
    // camera.
    add(Primitive::Box, shell);
    world.find("Camera")->setActive(false);
    build();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_EQ(list.instanceCount(), 0u);
}

// The unit primitives fill -0.5..0.5 on each axis they have, and every normal points out of the
// solid (a face with an inward normal is lit from behind).
TEST(Primitives, FillTheUnitBoxWithOutwardNormals) {
    for (int i = 0; i < static_cast<int>(std::size(kPrimitiveNames)); ++i) {
        // Relies on kPrimitiveNames having one name for each Primitive, in the enum's order.
        auto p = static_cast<Primitive>(i);
        render::MeshData m = render::makePrimitive(p);
        SCOPED_TRACE(std::string(kPrimitiveNames[i]));
        ASSERT_FALSE(m.indices.empty());
        // Starts inside out, so the first vertex sets both bounds.
        vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
            // These solids are centred on the origin, so an outward normal points the same way as
            // its position. The plane is left out because it passes through the origin, where that
            // product is 0.
            if (p != Primitive::Plane) {
                EXPECT_GT(glm::dot(v.position, v.normal), 0.f)
                    << "at " << v.position.x << "," << v.position.y << "," << v.position.z;
            }
        }
        float yExtent = p == Primitive::Plane ? 0.f : 0.5f;
        EXPECT_NEAR(lo.x, -0.5f, 1e-3f);
        EXPECT_NEAR(hi.x, 0.5f, 1e-3f);
        EXPECT_NEAR(lo.y, -yExtent, 1e-3f);
        EXPECT_NEAR(hi.y, yExtent, 1e-3f);
        EXPECT_NEAR(lo.z, -0.5f, 1e-3f);
        EXPECT_NEAR(hi.z, 0.5f, 1e-3f);
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const auto& a = m.vertices[m.indices[t]];
            const auto& b = m.vertices[m.indices[t + 1]];
            const auto& c = m.vertices[m.indices[t + 2]];
            // The order of the corners gives the face its direction: (0,0,0), (0,0,1), (1,0,0)
            // gives (0,1,0), upwards. It must agree with the corners' normals; a triangle without
            // area gives 0 and fails as well.
            vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.f)
                << "triangle " << t / 3 << " winds inwards";
        }
    }
}
