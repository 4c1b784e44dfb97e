// Colliders and rigidbodies on scene objects: bodies follow their objects, callbacks reach both
// objects after the step, and a callback may destroy what it touches.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

using namespace eng;

namespace {

// Counts the callbacks that reach its own object and remembers who was on the other side, so a
// test can check both ends of one contact or trigger.
struct Hits : Component {
    ENG_COMPONENT(Hits)
public:
    int contacts = 0, triggers = 0;
    bool destroyBoth = false;
    std::string lastOther;
    void onContactBegin(const ContactInfo& c) override {
        ++contacts;
        // The name is copied before either object is destroyed, so lastOther never depends on the
        // other object's lifetime.
        lastOther = c.other->name();
        if (destroyBoth) {
            world().destroy(c.other);
            // Destroys the object that owns this component while its own method is still running,
            // the harshest moment for the code that delivers callbacks.
            world().destroy(&gameObject());
        }
    }
    void onTriggerEnter(GameObject& other) override {
        ++triggers;
        lastOther = other.name();
    }
};

struct ScenePhysics : ::testing::Test {
    World world;
    // Declared after world because its initializer calls world.addSystem; the raw pointer is only
    // for queries, the unique_ptr has gone to the world.
    PhysicsSystem* physics = world.addSystem(std::make_unique<PhysicsSystem>());

    // Makes a collider without a Rigidbody. size is the full edge length: Ground at y = -0.5 with
    // height 1 has its top at y = 0. A test that wants a moving box adds the Rigidbody itself.
    GameObject* box(const char* name, vec3 pos, vec3 size, bool withHits = true) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->size = size;
        if (withHits) o->addComponent<Hits>();
        return o;
    }
    GameObject* ball(const char* name, vec3 pos, bool kinematic = false) {
        GameObject* o = world.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<SphereCollider>()->radius = 0.5f;
        o->addComponent<Rigidbody>()->isKinematic = kinematic;
        o->addComponent<Hits>();
        return o;
    }
    void run(float seconds) {
        // Whole steps only, the fraction is dropped: run(4) is 240 steps and run(0.1f) is 6.
        for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) world.step(1.f / 60.f);
    }
};

}  // namespace

TEST_F(ScenePhysics, AFallingBallGetsExactlyOneContactBeginOnBothObjectsAndRests) {
    GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* b = ball("Ball", {0, 3, 0});
    run(4.f);
    // Still 1 after 240 steps: lying on the ground must not report a new begin each step.
    EXPECT_EQ(b->getComponent<Hits>()->contacts, 1);
    EXPECT_EQ(ground->getComponent<Hits>()->contacts, 1);
    EXPECT_EQ(b->getComponent<Hits>()->lastOther, "Ground");
    // The ground's top is at 0 and the radius is 0.5, so the centre settles at 0.5.
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);  // the object follows its body
}

TEST_F(ScenePhysics, AKinematicBodyMovedByItsObjectEntersATriggerOnce) {
    GameObject* zone = box("Zone", {5, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->isTrigger = true;
    GameObject* shell = ball("Shell", {0, 0, 0}, true);
    // The zone spans x = 4 to 6 and the shell has radius 0.5, so at 0.1 a step it overlaps from
    // about x = 3.5 to 6.5, then runs on to x = 12. Some thirty overlapping steps must give a
    // single enter.
    for (int i = 0; i < 120; ++i) {
        shell->transform().translate({0.1f, 0, 0});
        world.step(1.f / 60.f);
    }
    EXPECT_EQ(zone->getComponent<Hits>()->triggers, 1);
    EXPECT_EQ(shell->getComponent<Hits>()->triggers, 1);
    EXPECT_EQ(zone->getComponent<Hits>()->contacts, 0);
}

TEST_F(ScenePhysics, AContactCallbackMayDestroyBothObjects) {
    // The wall has no Hits, so only A's callback does the destroying.
    box("Wall", {0, 0, 3}, {4, 4, 1}, false);
    GameObject* a = ball("A", {0, 0, 0}, true);
    a->getComponent<Hits>()->destroyBoth = true;
    // A Ref turns false once its object is destroyed, while the raw pointer a would dangle; after
    // the loop starts only the Refs are used.
    Ref<GameObject> ra(a);
    Ref<GameObject> wall(world.find("Wall"));
    // The wall's near face is at z = 2.5, so A touches it near z = 2, after about 20 moves. 90 is
    // only a cap, so a contact that never comes fails the checks below instead of looping forever.
    for (int i = 0; i < 90 && ra; ++i) {
        if (ra) ra->transform().translate({0, 0, 0.1f});
        world.step(1.f / 60.f);
    }
    EXPECT_FALSE(ra);
    EXPECT_FALSE(wall);
    run(1.f);  // the world carries on with both bodies gone
    EXPECT_EQ(physics->physicsWorld().bodyCount(), 0u);
}

TEST_F(ScenePhysics, RaysSeeOnlyTheirLayersAndHiddenObjectsLeaveTheWorld) {
    GameObject* nearWall = box("Near", {0, 0, 5}, {4, 4, 1});
    nearWall->setLayer(9);
    box("Far", {0, 0, 10}, {4, 4, 1});
    // No step has run yet, so the query itself has to bring the new colliders into the physics
    // world. Near is closer but on layer 9, so a mask of layer 0 must pass through it.
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::of(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Far");
    hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Near");
    // Near's centre is at z = 5 and it is 1 deep, so the ray meets its face at 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    nearWall->setActive(false);
    hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Far");
    EXPECT_TRUE(physics->checkSphere({0, 0, 10}, 1.f, LayerMask::all()));
    // Far fills this sphere but is on layer 0, so a mask of layer 9 finds nothing.
    EXPECT_EQ(physics->overlapSphere({0, 0, 10}, 1.f, LayerMask::of(9)).size(), 0u);
}

TEST_F(ScenePhysics, VelocitySetBeforeTheBodyExistsIsKept) {
    GameObject* b = ball("Lobbed", {0, 10, 0});
    b->getComponent<Rigidbody>()->useGravity = false;
    // No step has run since the ball was made, so the velocity has to be kept until there is a
    // body to give it to.
    b->getComponent<Rigidbody>()->setVelocity({3, 0, 0});
    run(1.f);
    // 60 steps at 3 units a second cover 3 units; the tolerance equals two steps of travel, 0.05
    // each.
    EXPECT_NEAR(b->transform().position().x, 3.f, 0.1f);
}

TEST_F(ScenePhysics, ALayerChangedAfterTheBodyExistsReachesQueries) {
    struct Case {
        const char* what;
        bool rigidbody, kinematic;
    } cases[] = {{"static", false, false}, {"kinematic", true, true}, {"dynamic", true, false}};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        // Objects of earlier cases stay in the world; 10 units between boxes 2 wide keeps each ray
        // on its own box.
        const float x = 10.f * static_cast<float>(i);
        GameObject* o = box(c.what, {x, 0, 5}, {2, 2, 1}, false);
        if (c.rigidbody) {
            auto* rb = o->addComponent<Rigidbody>();
            rb->isKinematic = c.kinematic;
            rb->useGravity = false;
        }
        run(0.1f);  // bodies made; the dynamic one has had its pose pulled back into its object
        auto seenOn = [&](int layer) {
            auto hit = physics->raycast({x, 0, 0}, {0, 0, 1}, 20.f, LayerMask::of(layer));
            return hit && hit->gameObject == o;
        };
        ASSERT_TRUE(seenOn(0)) << c.what;
        o->setLayer(9);
        // No step runs between setLayer and this ray, so the query must see the new layer by
        // itself.
        EXPECT_TRUE(seenOn(9)) << c.what;
        EXPECT_FALSE(seenOn(0)) << c.what;
        run(0.1f);
        o->setLayer(3);
        run(0.1f);  // picked up by the step, not only by queries
        EXPECT_TRUE(seenOn(3)) << c.what;
        EXPECT_FALSE(seenOn(9)) << c.what;
    }
}

TEST_F(ScenePhysics, BodiesKeepFollowingTheirObjectsWhileOthersComeAndGo) {
    // A destroyed crate's Ref turns false but keeps its slot, so index i always stands for the
    // place x = 3i.
    std::vector<Ref<GameObject>> crates;
    // Crates are 1 wide and 3 apart, so a probe of radius 0.3 can touch only the crate it is meant
    // for.
    auto at = [](int i, float y) { return vec3(3.f * static_cast<float>(i), y, 0); };
    for (int i = 0; i < 100; ++i) crates.emplace_back(box("Crate", at(i, 0.f), {1, 1, 1}, false));
    run(0.1f);
    auto moveSurvivorsTo = [&](float y) {
        for (int i = 0; i < 100; ++i)
            if (crates[i]) crates[i]->transform().setPosition(at(i, y));
    };
    // A probe must hit exactly where a crate is alive: a miss means a body lost its object, a hit
    // in a gap means a body was left behind or follows the wrong one.
    auto expectBodiesAt = [&](float y, const char* when) {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(physics->checkSphere(at(i, y), 0.3f, LayerMask::all()), static_cast<bool>(crates[i]))
                << when << ": crate " << i;
    };
    // Two in three go, enough for the system to drop their entries; then half of the rest.
    for (int i = 0; i < 100; ++i)
        if (i % 3 != 0) world.destroy(crates[i].get());
    run(0.1f);
    // Moved with no step before the check, so the queries have to pick up the new positions; the
    // second move is followed by steps instead.
    moveSurvivorsTo(10.f);
    expectBodiesAt(10.f, "first move");
    // Multiples of 6 are also multiples of 3, so all 17 of these are still alive. Of the 34 crates
    // left by the first round, 17 remain: 3, 9, ... 99.
    for (int i = 0; i < 100; i += 6) world.destroy(crates[i].get());
    run(0.1f);
    moveSurvivorsTo(20.f);
    run(0.1f);
    expectBodiesAt(20.f, "second move");
    // Crate 3 is alive but has moved on to y = 20, so its former place must be empty.
    EXPECT_FALSE(physics->checkSphere(at(3, 10.f), 0.3f, LayerMask::all()));
    EXPECT_EQ(physics->physicsWorld().bodyCount(), 17u);
}

// A copy of a live object gets bodies of its own: moving or destroying the copy leaves the
// original's bodies where they were.
TEST_F(ScenePhysics, ACopyOfALiveObjectHasBodiesOfItsOwn) {
    GameObject* crate = box("Crate", {0, 0, 0}, {1, 1, 1}, false);
    GameObject* lobbed = ball("Ball", {10, 0, 0});
    // Without gravity the ball stays at home, where the probes below look for it.
    lobbed->getComponent<Rigidbody>()->useGravity = false;
    run(0.1f);
    for (GameObject* original : {crate, lobbed}) {
        const vec3 home = original->transform().position();
        GameObject* copy = world.instantiate(*original, home + vec3(0, 0, 5), kIdentity);
        run(0.1f);
        ASSERT_NE(copy->getComponent<Collider>()->body(), 0u) << original->name();
        // If the copy kept the original's body id, destroying the copy would take the original's
        // body with it.
        EXPECT_NE(copy->getComponent<Collider>()->body(), original->getComponent<Collider>()->body())
            << original->name();
        EXPECT_TRUE(physics->checkSphere(home, 0.3f, LayerMask::all())) << original->name();
        EXPECT_TRUE(physics->checkSphere(home + vec3(0, 0, 5), 0.3f, LayerMask::all())) << original->name();
        world.destroy(copy);
        run(0.1f);
        EXPECT_TRUE(physics->checkSphere(home, 0.3f, LayerMask::all()))
            << original->name() << ": after the copy went";
        EXPECT_FALSE(physics->checkSphere(home + vec3(0, 0, 5), 0.3f, LayerMask::all())) << original->name();
    }
    // Only the two originals are left; a copy's body that outlived its object would show here.
    EXPECT_EQ(physics->physicsWorld().bodyCount(), 2u);
}
