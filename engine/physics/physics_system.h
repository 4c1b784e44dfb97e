// Scene physics: collider and rigidbody components on scene objects, backed by the physics world.
// Bodies follow their objects: before each physics step, moved kinematic and static colliders are
// placed where their objects are; after it, dynamic bodies move their objects. Contact-begin and
// trigger-enter callbacks collected during the step are delivered after it, to the components of
// both objects, so a callback may destroy either object.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ray.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace eng {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
    ENG_COMPONENT(Collider)
public:
    bool isTrigger = false;
    vec3 center{0.f};

    phys::BodyId body() const { return link().body; }
    Rigidbody* attachedRigidbody() const;

    ~Collider() override;

protected:
    template <class V>
    void colliderFields(V& v) {
        v("isTrigger", isTrigger);
        v("center", center);
    }
    virtual phys::ShapeDesc shape() const = 0;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    // The body and the system that made it: a copy gets a body of its own when it is enabled.
    struct Link {
        phys::BodyId body = 0;
        std::uint32_t liveIndex = 0;  // the system's entry for the body, while there is one
        bool queued = false;
        PhysicsSystem* system = nullptr;
    };
    detail::Fresh<Link> link_;
    Link& link() { return link_.value; }
    const Link& link() const { return link_.value; }
};

class BoxCollider final : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    vec3 size{1.f};
    template <class V>
    void fields(V& v) {
        colliderFields(v);
        v("size", size);
    }

protected:
    phys::ShapeDesc shape() const override;
};

class SphereCollider final : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    template <class V>
    void fields(V& v) {
        colliderFields(v);
        v("radius", radius);
    }

protected:
    phys::ShapeDesc shape() const override;
};

class CapsuleCollider final : public Collider {
    ENG_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.f;
    template <class V>
    void fields(V& v) {
        colliderFields(v);
        v("radius", radius);
        v("height", height);
    }

protected:
    phys::ShapeDesc shape() const override;
};

// A triangle mesh given as vertices and index triples (content lists them inline).
class MeshCollider final : public Collider {
    ENG_COMPONENT(MeshCollider)
public:
    std::vector<vec3> vertices;
    std::vector<int> indices;
    template <class V>
    void fields(V& v) {
        colliderFields(v);
        v("vertices", vertices);
        v("indices", indices);
    }

protected:
    phys::ShapeDesc shape() const override;

private:
    mutable std::shared_ptr<const phys::TriangleMesh> mesh_;
};

// Makes the first solid collider of its object a moving body: dynamic (forces, gravity, pushed by
// contacts) or kinematic (moved only by its object). Other colliders of the object follow it.
class Rigidbody final : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    float mass = 1.f;
    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    float drag = 0.f;
    template <class V>
    void fields(V& v) {
        v("mass", mass);
        v("isKinematic", isKinematic);
        v("useGravity", useGravity);
        v("freezeRotation", freezeRotation);
        v("drag", drag);
    }

    vec3 velocity() const;
    void setVelocity(vec3 v);
    vec3 angularVelocity() const;
    void setAngularVelocity(vec3 w);
    void addForce(vec3 f, phys::ForceMode mode = phys::ForceMode::Force);

private:
    friend class PhysicsSystem;
    Collider* primary() const;
    // Set before the body exists (a shell launched in the frame it was made).
    std::optional<vec3> pendingVelocity_;
    std::vector<std::pair<vec3, phys::ForceMode>> pendingForces_;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    vec3 point{0.f};
    vec3 normal{0.f};
    float distance = 0.f;
};

class PhysicsSystem final : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    static PhysicsSystem* of(World& world) { return world.system<PhysicsSystem>(); }

    phys::PhysicsWorld& physicsWorld() { return world_; }
    vec3 gravity() const { return world_.gravity(); }
    void setGravity(vec3 g) { world_.setGravity(g); }
    void setLayersCollide(int a, int b, bool collide) { world_.setLayersCollide(a, b, collide); }

    std::optional<RaycastHit> raycast(vec3 origin, vec3 direction, float maxDistance, LayerMask mask,
                                      bool hitTriggers = true);
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, LayerMask mask,
                                      bool hitTriggers = true) {
        return raycast(ray.origin, ray.direction, maxDistance, mask, hitTriggers);
    }
    std::vector<Collider*> overlapSphere(vec3 center, float radius, LayerMask mask, bool hitTriggers = true);
    bool checkSphere(vec3 center, float radius, LayerMask mask, bool hitTriggers = true);

    void onFixedStep(World& world, float dt) override;
    // Wall time of the whole physics step (body creation, pose sync both ways, Bullet's step,
    // contact events), for profiling; the world's stepStats() has Bullet's share.
    double fixedStepSeconds() const { return fixedStepSeconds_; }

    // Colliders ask for their bodies here; bodies are made at the next step or query.
    void enqueue(Collider& c);
    void release(Collider& c);
    void syncBodies();

private:
    void createBody(Collider& c);
    void pushPoses();
    void pullPoses();
    void deliverEvents();
    Collider* colliderOf(std::uint64_t user) const;

    phys::PhysicsWorld world_;
    std::vector<Collider*> pending_;
    // One entry per body, in the order the bodies were made, which is the order their poses are
    // pushed in. The entry keeps what the pose sync reads, so that the walk over colliders that did
    // not move touches only their transforms.
    struct LiveBody {
        Collider* collider;  // null once released
        GameObject* object;
        const Transform* transform;
        phys::BodyId body;
        phys::BodyKind kind;
        int syncedLayer;
        std::uint64_t syncedStamp;
        // A layer change moves the transform, so the layer is looked at again only after a move.
        std::uint64_t layerCheckedStamp;
        vec3 syncedScale;
    };
    std::vector<LiveBody> live_;
    std::size_t released_ = 0;  // entries of live_ whose collider is gone
    std::vector<phys::BodyId> scratchIds_;
    std::vector<phys::ContactEvent> events_;
    std::uint64_t pushedStamp_ = 0;
    double fixedStepSeconds_ = 0.0;
};

void registerPhysicsTypes();

}  // namespace eng
