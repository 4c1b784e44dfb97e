/*
 * Steps a World frame by frame and checks which callbacks its components get, and in what order.
 * Probes write to a shared Journal through a raw pointer that has to be set after the component is
 * added. The journal keeps entries such as child:disable in one list; of() gives the events of one
 * label and count() the number of times an entry occurs. Several tests clear the entries midway,
 * so that only the frames after that point are compared.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "probe.h"

using eng::GameObject;
using eng::World;
using probe::Journal;
using probe::Probe;

namespace {

// Members are destroyed in reverse order of declaration, so the world goes first; swapping the two
// would leave probes writing to a dead journal.
struct FrameOrder : ::testing::Test {
    Journal journal;  // outlives the world, which calls the probes while it tears down
    World world;
};

// awake and onEnable come at creation; the journal starts after them.
Probe* attach(GameObject* go, Journal& j, const std::string& label) {
    auto* p = go->addComponent<Probe>();
    p->journal = &j;
    p->label = label;
    j.add(label, "created");
    return p;
}

struct Spawner : eng::Component {
    ENG_COMPONENT(Spawner)
public:
    Journal* journal = nullptr;
    bool spawned = false;
    void update() override {
        if (spawned) return;
        // Set before anything is created, so that a single object is made however many frames run.
        spawned = true;
        auto* p = world().createObject("late")->addComponent<Probe>();
        p->journal = journal;
        p->label = "late";
    }
};

}  // namespace

TEST_F(FrameOrder, StartRunsBeforeFirstPhysicsStepAndFrameCallbacksFollowTheDocumentedOrder) {
    GameObject* go = world.createObject("a");
    attach(go, journal, "a");
    world.step(0.02f);  // exactly one fixed step
    EXPECT_EQ(journal.of("a"), (std::vector<std::string>{"created", "start", "fixed", "update", "late"}));
}

TEST_F(FrameOrder, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
    GameObject* go = world.createObject("a");
    attach(go, journal, "a");
    world.step(0.05f);  // two steps fit, 0.01 carried over
    EXPECT_EQ(journal.count("a:fixed"), 2);
    world.step(0.01f);  // carried-over time completes a third
    EXPECT_EQ(journal.count("a:fixed"), 3);
    world.time().setTimeScale(0.f);
    world.step(1.f);
    EXPECT_EQ(journal.count("a:fixed"), 3);
    // One update for each of the three step() calls, however many fixed steps each held.
    EXPECT_EQ(journal.count("a:update"), 3);  // frame callbacks still run
    EXPECT_FLOAT_EQ(world.time().deltaTime(), 0.f);
    // Real time ignores the scale: 0.05 + 0.01 + 1 = 1.06.
    EXPECT_NEAR(world.time().realTime(), 1.06, 1e-6);
}

TEST_F(FrameOrder, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    GameObject* parent = world.createObject("parent");
    GameObject* child = world.createObject("child");
    child->transform().setParent(&parent->transform());
    attach(parent, journal, "parent");
    attach(child, journal, "child");
    eng::Ref<GameObject> ref(parent);
    world.step(0.02f);
    journal.entries.clear();

    world.destroy(parent);
    EXPECT_TRUE(ref);  // still live until the end of the frame
    world.step(0.02f);
    EXPECT_FALSE(ref);
    // No frame callbacks once marked; disable and destroy children first.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"child:disable", "child:destroy", "parent:disable",
                                                         "parent:destroy"}));
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(FrameOrder, DestroyAfterADelayUsesGameTime) {
    GameObject* go = world.createObject("a");
    eng::Ref<GameObject> ref(go);
    world.destroy(go, 1.f);
    // 59 frames make about 0.983 s, just short of the delay. The paused second below adds nothing,
    // and one more frame completes it.
    for (int i = 0; i < 59; ++i) world.step(1.f / 60.f);
    EXPECT_TRUE(ref);
    world.time().setTimeScale(0.f);
    world.step(1.f);
    EXPECT_TRUE(ref);
    world.time().setTimeScale(1.f);
    world.step(1.f / 60.f);
    EXPECT_FALSE(ref);
}

TEST_F(FrameOrder, HiddenObjectsAndTheirDescendantsGetNoCallbacks) {
    GameObject* parent = world.createObject("parent");
    GameObject* child = world.createObject("child");
    child->transform().setParent(&parent->transform());
    attach(child, journal, "child");
    world.step(0.02f);
    journal.entries.clear();

    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    world.step(0.02f);
    EXPECT_EQ(journal.of("child"), (std::vector<std::string>{"disable"}));
    // find() passes over an object hidden through its parent.
    EXPECT_EQ(world.find("child"), nullptr);

    journal.entries.clear();
    parent->setActive(true);
    world.step(0.02f);
    // There is no second start: it already ran in the first frame, and showing the object again
    // only enables it.
    EXPECT_EQ(journal.of("child"), (std::vector<std::string>{"enable", "fixed", "update", "late"}));
}

TEST_F(FrameOrder, ObjectsCreatedInsideAnInactiveParentWakeWhenShown) {
    GameObject* parent = world.createObject("parent");
    parent->setActive(false);
    GameObject* child = world.createObject("child");
    child->transform().setParent(&parent->transform());
    // Added without attach(), which would record "created". Under the hidden parent awake is held
    // back until after the journal is set, so unlike in the other tests it shows up in the list.
    auto* p = child->addComponent<Probe>();
    p->journal = &journal;
    p->label = "child";
    world.step(0.02f);
    EXPECT_TRUE(journal.entries.empty());
    parent->setActive(true);
    world.step(0.02f);
    EXPECT_EQ(journal.of("child"),
              (std::vector<std::string>{"awake", "enable", "start", "fixed", "update", "late"}));
}

TEST_F(FrameOrder, DisabledComponentGetsNoFrameCallbacksAndStartsWhenEnabled) {
    GameObject* go = world.createObject("a");
    Probe* p = attach(go, journal, "a");
    // Disabled before the first step, so start is still owed and comes after enable.
    p->setEnabled(false);
    world.step(0.02f);
    EXPECT_EQ(journal.of("a"), (std::vector<std::string>{"created", "disable"}));
    p->setEnabled(true);
    world.step(0.02f);
    EXPECT_EQ(journal.of("a"),
              (std::vector<std::string>{"created", "disable", "enable", "start", "fixed", "update", "late"}));
}

TEST_F(FrameOrder, ComponentCreatedDuringUpdateStartsNextFrame) {
    auto* s = world.createObject("spawner")->addComponent<Spawner>();
    s->journal = &journal;
    // The probe is created during this frame's update, after the fixed steps have run.
    world.step(0.02f);
    EXPECT_TRUE(journal.of("late").empty());  // not started: no late callback in its creation frame
    journal.entries.clear();
    world.step(0.02f);
    EXPECT_EQ(journal.of("late"), (std::vector<std::string>{"start", "fixed", "update", "late"}));
}
