/*
 * Drives object copying, weak references, component lookup and scene loading through a `World`
 * that advances when a test calls `step`. The copy tests share one template tree, built outside
 * the world, with one reference pointing inside the tree and one outside it, so a copy can be
 * checked for which reference moved. Lookup tests compare the engine's answers with a plain
 * `dynamic_cast` walk, and scene tests use a builder that gives each scene a root named after it.
 * Requests such as `destroy` and `loadAsync` are followed by a `step` before their result is
 * checked, and probes write callbacks into a journal whose order is compared.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "probe.h"

using eng::GameObject;
using eng::Ref;
using eng::Routine;
using eng::World;
using probe::Probe;

namespace {

// A template: root "Tank" with children "Hull" and "Mount/Turret"; the root's probe points at the
// turret (inside), the hull's probe at an outside object.
struct TemplateFixture : ::testing::Test {
    // Declared first because `outside` is created from it; members are destroyed in reverse order,
    // so the prototypes below go before the world does.
    World world;
    std::unique_ptr<GameObject> tank = GameObject::createPrototype("Tank");
    std::unique_ptr<GameObject> hull = GameObject::createPrototype("Hull");
    std::unique_ptr<GameObject> mount = GameObject::createPrototype("Mount");
    std::unique_ptr<GameObject> turret = GameObject::createPrototype("Turret");
    // Owned by the world, unlike the prototypes, which the fixture owns through `unique_ptr`.
    GameObject* outside = world.createObject("Outside");

    TemplateFixture() {
        hull->transform().setParent(&tank->transform());
        mount->transform().setParent(&tank->transform());
        turret->transform().setParent(&mount->transform());
        // Moved after the turret was attached, so the turret's local position stays zero and it
        // rides up to y = 1. Attaching it afterwards would keep its world pose and leave it at
        // local y = -1, which would change the numbers the tests expect.
        mount->transform().setLocalPosition({0, 1, 0});
        tank->addComponent<Probe>()->target = turret.get();
        hull->addComponent<Probe>()->target = outside;
        tank->setTag("Player");
        tank->setLayer(8);
    }
};

}  // namespace

TEST_F(TemplateFixture, CloneIsNamedAfterTheTemplateAndRemapsInsideReferencesOnly) {
    // The given pose applies to the root, and the children follow through their local poses: the
    // turret ends at (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
    GameObject* copy = world.instantiate(*tank, eng::vec3(5, 0, 0), eng::kIdentity);
    EXPECT_EQ(copy->name(), "Tank(Clone)");
    EXPECT_EQ(copy->child(0)->name(), "Hull");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 8);
    GameObject* copiedTurret = copy->findChild("Mount/Turret");
    // An ASSERT, since the pointer is dereferenced below and a missing child should end the test,
    // not crash it.
    ASSERT_NE(copiedTurret, nullptr);
    EXPECT_EQ(copy->getComponent<Probe>()->target.get(), copiedTurret);
    EXPECT_EQ(copy->child(0)->getComponent<Probe>()->target.get(), outside);
    EXPECT_FLOAT_EQ(copiedTurret->transform().position().x, 5.f);
    EXPECT_FLOAT_EQ(copiedTurret->transform().position().y, 1.f);
    // The template itself is untouched and never woken.
    EXPECT_EQ(tank->getComponent<Probe>()->target.get(), turret.get());
}

TEST_F(TemplateFixture, UnderAParentTheLocalPoseIsKept) {
    GameObject* parent = world.createObject("Parent");
    parent->transform().setPosition({0, 0, 10});
    // Copies a node from the middle of the template. Its local position is zero, so under a parent
    // at z = 10 it lands at z = 10; the mount it hung from plays no part.
    GameObject* copy = world.instantiate(*turret, parent);
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_FLOAT_EQ(copy->transform().position().z, 10.f);
}

TEST_F(TemplateFixture, ALiveObjectCanBeCopiedAndCopiesAreIndependent) {
    GameObject* a = world.instantiate(*tank);
    // Changed on the live copy and not on the template, so finding 3 in `b` shows that `b` was
    // taken from the current state of `a`.
    a->getComponent<Probe>()->hits = 3;
    GameObject* b = world.instantiate(*a);
    EXPECT_EQ(b->name(), "Tank(Clone)(Clone)");
    EXPECT_EQ(b->getComponent<Probe>()->hits, 3);
    EXPECT_EQ(b->getComponent<Probe>()->target.get(), b->findChild("Mount/Turret"));
    world.destroy(a);
    // The step lets the destruction of `a` finish; a copy that still shared nodes with `a` would
    // lose its turret here.
    world.step(0.02f);
    EXPECT_NE(b->findChild("Mount/Turret"), nullptr);
}

namespace {

// Makes a copy of `spawn` when it wakes and destroys `doomed` at once when it is destroyed: an
// instantiation inside an instantiation, a destruction inside a destruction.
class Nester final : public eng::Component {
    ENG_COMPONENT(Nester)
public:
    // Points at a template outside the nest, so a copy of the nest must still hold the same
    // pointer when it wakes.
    const GameObject* spawn = nullptr;
    GameObject* doomed = nullptr;
    GameObject* made = nullptr;
    // Lists no member, yet the copy's `awake` needs `spawn`: the test relies on plain members
    // being carried over without being named here.
    template <class V>
    void fields(V&) {}
    void awake() override {
        if (spawn) made = world().instantiate(*spawn);
    }
    // `doomed` stays null until a test sets it, so a nester destroyed along with the world takes
    // nothing else with it.
    void onDestroy() override {
        if (doomed) world().destroyImmediate(doomed);
    }
};

}  // namespace

TEST_F(TemplateFixture, CopiesMadeAndDestroyedWithinOthersAreWhole) {
    // "Nest" holds a probe pointing at its child "Egg", and a nester that copies the tank.
    auto nest = GameObject::createPrototype("Nest");
    auto egg = GameObject::createPrototype("Egg");
    egg->transform().setParent(&nest->transform());
    nest->addComponent<Probe>()->target = egg.get();
    nest->addComponent<Nester>()->spawn = tank.get();

    // The copy wakes inside this call, so `made` can be read as soon as it returns.
    GameObject* copy = world.instantiate(*nest);
    GameObject* inner = copy->getComponent<Nester>()->made;
    ASSERT_NE(inner, nullptr);
    for (int round = 0; round < 2; ++round) {  // the second copy reuses what the first one kept
        EXPECT_EQ(copy->getComponent<Probe>()->target.get(), copy->findChild("Egg"));
        EXPECT_EQ(inner->name(), "Tank(Clone)");
        EXPECT_EQ(inner->getComponent<Probe>()->target.get(), inner->findChild("Mount/Turret"));
        EXPECT_EQ(inner->child(0)->getComponent<Probe>()->target.get(), outside);
        // Hull and Mount. A nested copy that mixed its working lists with those of the outer one
        // could gain or lose children here.
        EXPECT_EQ(inner->transform().children().size(), 2u);
        // From here `copy` and `inner` name the second pair, which the destruction below works on;
        // the first pair stays in the world.
        if (round == 0) {
            copy = world.instantiate(*nest);
            inner = copy->getComponent<Nester>()->made;
            ASSERT_NE(inner, nullptr);
        }
    }

    // Destroying the nest destroys another tank from its onDestroy: every probe of both trees
    // hears of it, each once.
    probe::Journal journal;
    // Attached after waking, so the journal holds what happens from now on. The object must carry
    // a probe, which mount and turret do not. All three labelled probes are destroyed before the
    // local journal goes out of scope, so no probe is left writing to it.
    auto label = [&](GameObject* o, const char* name) {
        Probe* p = o->getComponent<Probe>();
        p->journal = &journal;
        p->label = name;
    };
    label(copy, "nest");
    label(inner, "tank");
    label(inner->child(0), "hull");
    // `inner` is not a child of `copy`; this link alone makes it go down with the nest.
    copy->getComponent<Nester>()->doomed = inner;
    // The turret has no probe to report its end, so a weak reference stands in for one.
    Ref<GameObject> turret(inner->findChild("Mount/Turret"));
    world.destroy(copy);
    world.step(0.02f);
    for (const char* who : {"nest", "tank", "hull"}) {
        EXPECT_EQ(journal.count(std::string(who) + ":disable"), 1) << who;
        EXPECT_EQ(journal.count(std::string(who) + ":destroy"), 1) << who;
    }
    EXPECT_FALSE(turret);
}

TEST(WeakRef, ReadsEmptyOnceTheTargetIsDestroyedAndNeverResolvesToAReusedSlot) {
    World world;
    GameObject* a = world.createObject("a");
    Ref<GameObject> ref(a);
    world.destroy(a);
    world.step(0.02f);
    EXPECT_FALSE(ref);
    GameObject* b = world.createObject("b");  // likely reuses a's slot
    // Checked again after a new object exists: if the slot is reused, the old reference must not
    // come to mean `b`. The fresh reference on the next line shows that a live target does read as
    // set.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(b));
}

namespace {

// A small class tree (Shape <- Round <- Ball) and many unrelated kinds beside it.
struct Shape : eng::Component {
    ENG_COMPONENT(Shape)
};
struct Round : Shape {
    ENG_COMPONENT(Round)
};
struct Ball : Round {
    ENG_COMPONENT(Ball)
};
template <int N>
struct Filler : eng::Component {
    ENG_COMPONENT(Filler)
};

// The comma fold adds one component per number, left to right: a sequence made from 40 gives
// `Filler<0>` to `Filler<39>`, each a type of its own.
template <int... N>
void addFillers(GameObject& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Filler<N>>(), ...);
}

// The reference answer: walks the components in stored order. Results are compared as vectors, so
// a lookup must return the same components in the same order.
template <class T>
std::vector<T*> expected(const GameObject& o) {
    std::vector<T*> out;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

}  // namespace

TEST(ComponentLookup, FindsWhatADynamicCastFindsThroughDerivedTypes) {
    World world;
    GameObject* plain = world.createObject("plain");
    GameObject* mixed = world.createObject("mixed");
    addFillers(*plain, std::make_integer_sequence<int, 40>{});
    addFillers(*mixed, std::make_integer_sequence<int, 40>{});
    // Added before the `Round`, so a lookup for `Round` yields two hits with the ball first, and
    // the single lookups below expect the ball.
    mixed->addComponent<Ball>();
    mixed->addComponent<Round>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from the memo
        for (const GameObject* o : {plain, mixed}) {
            EXPECT_EQ(o->getComponents<Shape>(), expected<Shape>(*o));
            EXPECT_EQ(o->getComponents<Round>(), expected<Round>(*o));
            EXPECT_EQ(o->getComponents<Ball>(), expected<Ball>(*o));
            EXPECT_EQ(o->getComponents<Filler<7>>(), expected<Filler<7>>(*o));
            EXPECT_EQ(o->getComponents<Filler<39>>(), expected<Filler<39>>(*o));
        }
        EXPECT_EQ(mixed->getComponents<Round>().size(), 2u);
        EXPECT_EQ(mixed->getComponent<Ball>(), mixed->getComponents<Round>().front());
        EXPECT_EQ(plain->getComponent<Shape>(), nullptr);
        EXPECT_EQ(world.findObjectsOfType<Filler<3>>().size(), 2u);
    }
    // By type description, as content names its references.
    EXPECT_EQ(mixed->getComponent(eng::componentType<Shape>()), mixed->getComponent<Ball>());
    EXPECT_EQ(plain->getComponent(eng::componentType<Round>()), nullptr);
}

namespace {

// Records what its object's lookups find while it is being destroyed.
struct Leaving : Shape {
    ENG_COMPONENT(Leaving)
    std::vector<std::vector<Shape*>>* seen = nullptr;
    // Runs while the object is still reachable, so the lookup made here shows which components
    // count as present at that moment.
    ~Leaving() override {
        if (seen) seen->push_back(gameObject().getComponents<Shape>());
    }
};

}  // namespace

// A component being destroyed is no longer found, the others on its object still are.
TEST(ComponentLookup, AComponentBeingDestroyedIsNotFound) {
    World world;
    // Declared after the world and so destroyed before it; both `Leaving` components must be gone
    // by then, or their destructors would write into a dead vector.
    std::vector<std::vector<Shape*>> seen;
    GameObject* o = world.createObject("o");
    auto* first = o->addComponent<Leaving>();
    auto* second = o->addComponent<Leaving>();
    auto* ball = o->addComponent<Ball>();
    first->seen = second->seen = &seen;
    world.destroy(second);
    world.step(0.02f);
    ASSERT_EQ(seen.size(), 1u);
    // `second` is missing from its own lookup. When the whole object goes later, `first` finds
    // neither itself nor `second`, just the ball, which still stands.
    EXPECT_EQ(seen[0], (std::vector<Shape*>{first, ball}));
    world.destroy(o);
    world.step(0.02f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::vector<Shape*>{ball});
}

namespace {

struct Scenes : ::testing::Test {
    World world;
    std::vector<std::string> built;
    Scenes() {
        // Position in this list is the build index, so "Menu" is 1.
        world.scenes().setBuildList({"Start", "Menu", "Level"});
        world.scenes().setBuilder([this](World& w, std::string_view name) {
            built.emplace_back(name);
            w.createObject(std::string(name) + "Root");
            return true;
        });
    }
};

}  // namespace

TEST_F(Scenes, LoadIsAsynchronousAndReplacesTheSceneKeepingKeptObjects) {
    ASSERT_TRUE(world.scenes().loadAsync("Menu"));
    world.step(0.02f);
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
    GameObject* kept = world.createObject("Manager");
    world.keepAcrossLoads(kept);
    // Weak references, because a raw pointer could not tell whether the load destroyed its object.
    Ref<GameObject> keptRef(kept);
    Ref<GameObject> menuRoot(world.find("MenuRoot"));

    world.scenes().loadAsync("Level");
    EXPECT_TRUE(menuRoot);  // the old scene runs until the next frame
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    world.step(0.02f);
    EXPECT_EQ(world.scenes().activeName(), "Level");
    EXPECT_FALSE(menuRoot);
    EXPECT_TRUE(keptRef);
    EXPECT_NE(world.find("LevelRoot"), nullptr);
}

TEST_F(Scenes, AnUnknownNameLogsAndKeepsTheScene) {
    world.scenes().loadAsync("Menu");
    world.step(0.02f);
    // Set up after the valid load, so what it captures comes from the refused one. The step that
    // follows shows that the refused request left nothing queued.
    eng::log::Capture capture;
    EXPECT_FALSE(world.scenes().loadAsync("Nowhere"));
    world.step(0.02f);
    EXPECT_EQ(world.scenes().activeName(), "Menu");
    EXPECT_TRUE(capture.contains("Nowhere"));
    EXPECT_NE(world.find("MenuRoot"), nullptr);
}

TEST_F(Scenes, UnloadSendsDisableAndDestroyToSceneObjects) {
    probe::Journal journal;
    world.scenes().loadAsync("Menu");
    world.step(0.02f);
    // Added between frames, so the first frame this probe sees is also the one that replaces its
    // scene; its start must still come before disable and destroy.
    auto* p = world.find("MenuRoot")->addComponent<Probe>();
    p->journal = &journal;
    world.scenes().loadAsync("Level");
    world.step(0.02f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"p:start", "p:disable", "p:destroy"}));
}

namespace {

// Makes an object and asks for a scene in one routine step, as a loading overlay's maker does.
class LateMaker : public eng::Component {
    ENG_COMPONENT(LateMaker)
public:
    probe::Journal* journal = nullptr;
    Routine makeAndLoad() {
        co_await eng::nextFrame();
        // The new probe has not started when the load is requested on the next line. If the scene
        // were swapped before the pending start ran, the journal would lack "p:start".
        world().createObject("Overlay")->addComponent<Probe>()->journal = journal;
        world().scenes().loadAsync("Level");
    }
};

}  // namespace

TEST_F(Scenes, AnObjectMadeLateInTheFrameStartsBeforeItsSceneGoes) {
    probe::Journal journal;
    world.scenes().loadAsync("Menu");
    world.step(0.02f);
    auto* maker = world.find("MenuRoot")->addComponent<LateMaker>();
    maker->journal = &journal;
    maker->startRoutine(maker->makeAndLoad());
    // One frame resumes the routine, and the others leave room for the overlay's start and the
    // swap. The maker sits on the menu's root, so the request has to outlive the object that made
    // it.
    for (int i = 0; i < 4; ++i) world.step(0.02f);
    EXPECT_EQ(world.scenes().activeName(), "Level");
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"p:start", "p:disable", "p:destroy"}));
}
