// Colliders and rigidbodies on scene objects: bodies follow their objects, callbacks reach both
// objects after the step, and a callback may destroy what it touches.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

using namespace eng;

namespace {

struct Hits : Component {
    ENG_COMPONENT(Hits)
public:
    int contacts = 0, triggers = 0;
    bool destroyBoth = false;
    std::string lastOther;
    void onContactBegin(const ContactInfo& c) override {
        ++contacts;
        lastOther = c.other->name();
        if (destroyBoth) {
            world().destroy(c.other);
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
    PhysicsSystem* physics = world.addSystem(std::make_unique<PhysicsSystem>());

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
        for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) world.step(1.f / 60.f);
    }
};

}  // namespace

TEST_F(ScenePhysics, AFallingBallGetsExactlyOneContactBeginOnBothObjectsAndRests) {
    GameObject* ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* b = ball("Ball", {0, 3, 0});
    run(4.f);
    EXPECT_EQ(b->getComponent<Hits>()->contacts, 1);
    EXPECT_EQ(ground->getComponent<Hits>()->contacts, 1);
    EXPECT_EQ(b->getComponent<Hits>()->lastOther, "Ground");
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);  // the object follows its body
}

TEST_F(ScenePhysics, AKinematicBodyMovedByItsObjectEntersATriggerOnce) {
    GameObject* zone = box("Zone", {5, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->isTrigger = true;
    GameObject* shell = ball("Shell", {0, 0, 0}, true);
    for (int i = 0; i < 120; ++i) {
        shell->transform().translate({0.1f, 0, 0});
        world.step(1.f / 60.f);
    }
    EXPECT_EQ(zone->getComponent<Hits>()->triggers, 1);
    EXPECT_EQ(shell->getComponent<Hits>()->triggers, 1);
    EXPECT_EQ(zone->getComponent<Hits>()->contacts, 0);
}

TEST_F(ScenePhysics, AContactCallbackMayDestroyBothObjects) {
    box("Wall", {0, 0, 3}, {4, 4, 1}, false);
    GameObject* a = ball("A", {0, 0, 0}, true);
    a->getComponent<Hits>()->destroyBoth = true;
    Ref<GameObject> ra(a);
    Ref<GameObject> wall(world.find("Wall"));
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
    auto hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::of(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Far");
    hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Near");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    nearWall->setActive(false);
    hit = physics->raycast({0, 0, 0}, {0, 0, 1}, 100.f, LayerMask::all());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "Far");
    EXPECT_TRUE(physics->checkSphere({0, 0, 10}, 1.f, LayerMask::all()));
    EXPECT_EQ(physics->overlapSphere({0, 0, 10}, 1.f, LayerMask::of(9)).size(), 0u);
}

TEST_F(ScenePhysics, VelocitySetBeforeTheBodyExistsIsKept) {
    GameObject* b = ball("Lobbed", {0, 10, 0});
    b->getComponent<Rigidbody>()->useGravity = false;
    b->getComponent<Rigidbody>()->setVelocity({3, 0, 0});
    run(1.f);
    EXPECT_NEAR(b->transform().position().x, 3.f, 0.1f);
}
