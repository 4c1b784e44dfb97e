/*
 * Checks that the GraphicsRegistry keeps, for each kind of component, a list of those that are
 * live, in the order they were enabled. The fixture installs the registry into an empty world, and
 * its tests switch, copy and destroy mesh renderers, comparing the list after each change.
 * Separate tests install the registry into a world that is already populated, and look up the
 * component and asset types by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/asset_type.h"
#include "engine/core/game_object.h"
#include "engine/graphics/animator.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/light.h"
#include "engine/graphics/line_renderer.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "engine/graphics/virtual_camera.h"

using eng::GameObject;
using eng::GraphicsRegistry;
using eng::MeshRenderer;

namespace {

struct Registry : ::testing::Test {
    eng::World world;
    GraphicsRegistry& registry = GraphicsRegistry::install(world);
    MeshRenderer* renderer(const char* name) {
        return world.createObject(name)->addComponent<MeshRenderer>();
    }
    // Returns a copy, so a list taken here does not change with later switches.
    std::vector<MeshRenderer*> listed() const { return registry.meshRenderers(); }
};

}  // namespace

TEST_F(Registry, ListsFollowSwitchingOnAndOffInEnableOrder) {
    MeshRenderer* r[5];
    for (int i = 0; i < 5; ++i) r[i] = renderer("r");
    EXPECT_EQ(listed(), (std::vector<MeshRenderer*>{r[0], r[1], r[2], r[3], r[4]}));
    // Two ways to drop out, by component and by object; both must remove the renderer and keep the
    // order of the rest.
    r[1]->setEnabled(false);
    r[3]->gameObject().setActive(false);
    EXPECT_EQ(listed(), (std::vector<MeshRenderer*>{r[0], r[2], r[4]}));
    r[4]->setEnabled(false);  // found at its new place after the removals before it
    r[1]->setEnabled(true);
    // A renderer switched on again joins at the end and does not regain its old place.
    EXPECT_EQ(listed(), (std::vector<MeshRenderer*>{r[0], r[2], r[1]}));
    world.destroy(&r[0]->gameObject());
    // The list is read after a step, by which time the destroyed renderer must have left it.
    world.step(0.02f);
    EXPECT_EQ(listed(), (std::vector<MeshRenderer*>{r[2], r[1]}));
}

// Nothing reads the lists of a world without a renderer: switching many on and off between reads
// must still leave them right, in enable order.
TEST_F(Registry, ManySwitchesBetweenTwoReadsKeepTheEnableOrder) {
    std::vector<MeshRenderer*> r, model;
    for (int i = 0; i < 40; ++i) model.push_back(r.emplace_back(renderer("r")));
    // Applies a switch to the real renderer and to a plain model of the list. Switching on what is
    // already on leaves its place unchanged, and switching off what is already off does nothing.
    auto set = [&](std::size_t i, bool on) {
        r[i]->setEnabled(on);
        const auto it = std::find(model.begin(), model.end(), r[i]);
        if (!on && it != model.end()) model.erase(it);
        if (on && it == model.end()) model.push_back(r[i]);
    };
    for (std::size_t round = 0; round < 4; ++round) {
        // Even rounds switch off and odd rounds switch on, each skipping a different third. Round
        // 0 leaves 0, 3, 6 on; round 1 switches these on a second time and leaves 2, 5, 8 off.
        for (std::size_t i = 0; i < r.size(); ++i)
            if ((i * 7 + round) % 3 != 0) set(i, round % 2 == 1);  // some switched twice the same way
        // Reading after odd rounds alone lets an off round and an on round pile up, so removals
        // and additions of the same renderer meet between two reads.
        if (round % 2 == 1) {
            EXPECT_EQ(listed(), model) << "round " << round;
        }
    }
    // Nothing has changed since the last read, so reading again must give the same list.
    EXPECT_EQ(listed(), model);
}

TEST_F(Registry, ACopyIsListedOnItsOwnAndOutlivesItsOriginal) {
    MeshRenderer* original = renderer("Shell");
    GameObject* copy = world.instantiate(original->gameObject());
    auto* copied = copy->getComponent<MeshRenderer>();
    // The copy is enabled after its original and therefore follows it.
    EXPECT_EQ(listed(), (std::vector<MeshRenderer*>{original, copied}));
    world.destroy(&original->gameObject());
    world.step(0.02f);
    EXPECT_EQ(listed(), std::vector<MeshRenderer*>{copied});
    world.destroy(copy);
    world.step(0.02f);
    EXPECT_TRUE(listed().empty());
}

TEST(RegistryInstall, PicksUpWhatIsAlreadyLiveOfEveryKind) {
    eng::World world;
    GameObject* o = world.createObject("All");
    auto* mesh = o->addComponent<MeshRenderer>();
    auto* particles = o->addComponent<eng::ParticleSystem>();
    auto* line = o->addComponent<eng::LineRenderer>();
    auto* camera = o->addComponent<eng::Camera>();
    auto* light = o->addComponent<eng::Light>();
    auto* vcam = o->addComponent<eng::VirtualCamera>();
    // Neither of the next two renderers may be picked up: here the component is off, and below it
    // is enabled but its object is inactive.
    world.createObject("off")->addComponent<MeshRenderer>()->setEnabled(false);
    GameObject* hidden = world.createObject("hidden");
    hidden->addComponent<MeshRenderer>();
    hidden->setActive(false);

    GraphicsRegistry& r = GraphicsRegistry::install(world);
    // A second install returns the existing registry, so callers may install without checking
    // first.
    EXPECT_EQ(&GraphicsRegistry::install(world), &r);
    EXPECT_EQ(r.meshRenderers(), std::vector<MeshRenderer*>{mesh});
    EXPECT_EQ(r.particleSystems(), std::vector<eng::ParticleSystem*>{particles});
    EXPECT_EQ(r.lineRenderers(), std::vector<eng::LineRenderer*>{line});
    EXPECT_EQ(r.cameras(), std::vector<eng::Camera*>{camera});
    EXPECT_EQ(r.lights(), std::vector<eng::Light*>{light});
    EXPECT_EQ(r.virtualCameras(), std::vector<eng::VirtualCamera*>{vcam});
    hidden->setActive(true);
    // The hidden renderer was skipped at install but is still tracked: activating its object adds
    // it.
    EXPECT_EQ(r.meshRenderers().size(), 2u);
}

TEST(GraphicsTypes, ContentCanNameEveryComponentAndAssetKind) {
    // Has to run before the lookups, which search by name.
    eng::registerGraphicsTypes();
    for (const char* name :
         {"MeshRenderer", "Camera", "Light", "ParticleSystem", "Animator", "LineRenderer", "VirtualCamera"}) {
        const eng::ComponentType* t = eng::ComponentRegistry::find(name);
        ASSERT_NE(t, nullptr) << name;
        // create() hands over a raw pointer, and the unique_ptr takes ownership so that each
        // component is freed at the end of its pass.
        std::unique_ptr<eng::Component> c(t->create());
        EXPECT_TRUE(t->isInstance(*c)) << name;
    }
    struct Kind {
        const char* name;
        eng::AssetKind kind;
    } kinds[] = {{"material", eng::AssetKind::Material},
                 {"sprite", eng::AssetKind::Sprite},
                 {"animation", eng::AssetKind::AnimationClip}};
    for (const Kind& k : kinds) {
        const eng::AssetType* t = eng::AssetTypes::find(k.name);
        // An assertion rather than an expectation, because the next step dereferences the result.
        ASSERT_NE(t, nullptr) << k.name;
        EXPECT_EQ(t->create()->kind(), k.kind) << k.name;
    }
}
