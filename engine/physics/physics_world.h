// The physics world: rigid bodies (static, kinematic, dynamic), colliders, triggers, 32 layers with a
// collision matrix, ray casts, sphere overlaps and contact-begin events, behind engine types only.
// Bodies are named by generation-checked ids and carry an opaque user value; nothing here knows game objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec3.hpp>

namespace eng::phys {

// Slot index and generation packed together; 0 is "no body". A removed body's id never resolves again.
using BodyId = std::uint32_t;
inline constexpr int kLayerCount = 32;
// How far a moving body may go before the broadphase refits its box, in units. Bullet's 5 cm had
// it refit every enemy tank and shell every step; 25 cm keeps a tank's box for several steps and
// an enemy shell's (14 units a second) for two, while the looser boxes add few pairs (at 60 cm
// the pairs cost more than the refits save). Bullet holds it for the whole process.
inline constexpr float kBroadphaseMargin = 0.25f;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

enum class BodyKind { Static, Kinematic, Dynamic };
enum class ShapeType { Box, Sphere, Capsule, Mesh };

// Shared and never changed once a body uses it; bodies with the same mesh share one tree.
struct TriangleMesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    glm::vec3 halfExtents{0.5f};               // box
    float radius = 0.5f;                       // sphere, capsule
    float height = 2.f;                        // capsule: total height along local Y, caps included
    glm::vec3 center{0.f};                     // offset of the shape from the body's origin, in body space
    std::shared_ptr<const TriangleMesh> mesh;  // mesh; a dynamic body collides with its convex hull
};

// The rotation need not be unit length; an all-zero one (as `Pose{p, {}}` gives) reads as identity.
struct Pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct BodyDesc {
    BodyKind kind = BodyKind::Static;
    ShapeDesc shape;
    glm::vec3 scale{1.f};    // sphere: largest axis; capsule: radius by the larger of X and Z
    bool isTrigger = false;  // reports overlaps, pushes nothing
    float mass = 1.f;        // dynamic only
    bool useGravity = true;
    bool freezeRotation = false;
    float friction = 0.5f;
    float restitution = 0.f;
    float linearDamping = 0.f;  // each step the velocity loses dt * linearDamping of itself
    int layer = 0;
    std::uint64_t user = 0;
    Pose pose;
};

struct RayHit {
    BodyId body = 0;
    std::uint64_t user = 0;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
};

// a < b by id. trigger: one of the two is a trigger. Plain data: stays valid after either body goes.
struct ContactEvent {
    BodyId a = 0;
    BodyId b = 0;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
    bool trigger = false;
    glm::vec3 point{0.f};
};

// Force and Acceleration act during the next step; Impulse and VelocityChange change the velocity now.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Returns 0 (and logs) for a shape it cannot build, such as an empty or broken mesh.
    BodyId addBody(const BodyDesc& desc);
    // Not during step(). Events already collected that name the body stay readable.
    void removeBody(BodyId id);
    bool valid(BodyId id) const;
    std::size_t bodyCount() const;

    // Teleport. A kinematic body gets the pose through its motion state, so the next step gives it
    // the velocity of the move and pushes dynamic bodies accordingly.
    void setPose(BodyId id, const Pose& pose);
    Pose pose(BodyId id) const;
    void setScale(BodyId id, glm::vec3 scale);
    glm::vec3 linearVelocity(BodyId id) const;
    void setLinearVelocity(BodyId id, glm::vec3 v);  // dynamic only
    glm::vec3 angularVelocity(BodyId id) const;
    void setAngularVelocity(BodyId id, glm::vec3 w);                           // dynamic only
    void addForce(BodyId id, glm::vec3 f, ForceMode mode = ForceMode::Force);  // dynamic only
    // A disabled body leaves the world (no contacts, no queries) but keeps its id and state.
    void setEnabled(BodyId id, bool enabled);
    bool enabled(BodyId id) const;
    void setLayer(BodyId id, int layer);
    int layer(BodyId id) const;
    std::uint64_t user(BodyId id) const;

    glm::vec3 gravity() const;  // (0, -9.81, 0) unless set
    void setGravity(glm::vec3 g);

    // Symmetric matrix over 32 layers; every pair collides until told otherwise.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // Exactly one fixed step of dt seconds (dt <= 0 does nothing). Contacts begin when two bodies
    // start touching; a pair of static bodies never touches.
    void step(float dt);
    // Begin events of the last step, ordered by (a, b).
    std::span<const ContactEvent> beganThisStep() const;
    // Steps taken and the wall time spent inside Bullet's own step, for profiling.
    struct StepStats {
        std::uint64_t steps = 0;
        double bulletSeconds = 0.0;
    };
    const StepStats& stepStats() const;

    // Queries filter by the target body's layer bit in layerMask only. The direction need not be
    // unit length; a zero direction hits nothing.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  std::uint32_t layerMask, bool hitTriggers = true) const;
    // Appends every body whose collider overlaps the sphere.
    void overlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask, std::vector<BodyId>& out,
                       bool hitTriggers = true) const;
    bool checkSphere(glm::vec3 center, float radius, std::uint32_t layerMask, bool hitTriggers = true) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::phys
