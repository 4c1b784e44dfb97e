// Navigation for scene objects: NavigationSystem owns the level's NavMesh, made on first use from the
// static box colliders in the world, and each frame moves every NavMeshAgent's object along its path.
// Contract: the mesh is let go on every scene load and made again when an agent next needs it, or
// when all the floor colliders it was made from are gone; agents move only while game time runs.
// A mesh is built only for static geometry not met before: a scene that brings back the geometry
// of a kept mesh (the same level played again) takes that mesh as it was built.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agents.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

class NavMeshAgent;

struct NavigationSettings {
    LayerMask walkable;   // static boxes on these layers are floor (their tops)
    LayerMask obstacles;  // static boxes on these layers block
    // Static colliders tagged `tag` (or under an object so tagged) mark the floor below them as `area`.
    struct Area {
        std::string tag;
        nav::AreaId area = 2;
        float cost = 1.f;
    };
    std::vector<Area> areas;
    nav::BuildSettings build;
    // How many meshes of earlier scenes are kept for their geometry to come back (oldest go first);
    // 0 keeps none.
    int keptMeshes = 0;
};

class NavigationSystem final : public System {
public:
    explicit NavigationSystem(NavigationSettings settings = {});
    ~NavigationSystem() override;

    static NavigationSystem* of(World& world) { return world.system<NavigationSystem>(); }

    // Made on demand; null (with a log line, once per attempt) when nothing walkable exists.
    nav::NavMesh* mesh(World& world);
    nav::AgentSystem* agents(World& world);
    // Lets the current mesh and its agents go (the mesh is kept if settings().keptMeshes allows).
    void invalidate();

    const NavigationSettings& settings() const { return settings_; }
    // How long the last build took, wall-clock milliseconds; how many meshes were built, and how
    // many times a kept one was taken instead.
    double lastBuildMilliseconds() const { return lastBuildMs_; }
    int buildCount() const { return builds_; }
    int reuseCount() const { return reuses_; }
    // Bumped whenever a mesh is taken, built or kept: agent ids of an older one are void.
    int buildSerial() const { return builds_ + reuses_; }

    void onSceneLoaded(World&, std::string_view) override { invalidate(); }
    void onUpdate(World& world) override;

private:
    friend class NavMeshAgent;
    bool stale(World& world) const;
    void make(World& world);
    // The static geometry of the world as the settings read it, and the floor colliders in it.
    nav::InputGeometry gather(World& world, std::vector<RefBase>& floors) const;
    std::unique_ptr<nav::NavMesh> takeKept(const nav::InputGeometry& geometry);
    std::unique_ptr<nav::NavMesh> build(const nav::InputGeometry& geometry);

    struct Kept {
        nav::InputGeometry geometry;
        std::unique_ptr<nav::NavMesh> mesh;
    };

    NavigationSettings settings_;
    std::unique_ptr<nav::NavMesh> mesh_;
    nav::InputGeometry meshGeometry_;  // what mesh_ was built from
    std::vector<Kept> kept_;           // oldest first
    std::unique_ptr<nav::AgentSystem> agents_;
    std::vector<RefBase> sources_;  // the floor colliders of the current mesh
    std::vector<Ref<NavMeshAgent>> members_;
    bool attempted_ = false;
    std::uint64_t attemptFrame_ = 0;
    double lastBuildMs_ = 0.0;
    int builds_ = 0;
    int reuses_ = 0;
};

// Moves its object over the NavigationSystem's mesh toward the last destination set, turning to face
// where it goes. The object keeps the height above the mesh it had when the agent joined.
class NavMeshAgent final : public Component {
    ENG_COMPONENT(NavMeshAgent)
public:
    float speed = 3.5f;
    float angularSpeed = 120.f;  // degrees per second
    float acceleration = 8.f;
    float stoppingDistance = 0.f;
    float radius = 0.6f;
    template <class V>
    void fields(V& v) {
        v("speed", speed);
        v("angularSpeed", angularSpeed);
        v("acceleration", acceleration);
        v("stoppingDistance", stoppingDistance);
        v("radius", radius);
    }

    // False (and the agent keeps its course) when there is no mesh near target.
    bool setDestination(vec3 target);
    void stop();
    bool hasDestination() const { return joined().hasDestination; }
    vec3 destination() const { return joined().destination; }
    bool arrived() const;
    bool pathPartial() const;
    float remainingDistance() const;
    vec3 velocity() const;
    // Joined the mesh: there is one, and the object stands on or near it.
    bool onMesh() const;

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavigationSystem;
    // Joins the current mesh if not on it already; false when it cannot.
    bool join();
    void leave();
    nav::AgentParams params() const;
    void follow(nav::AgentSystem& agents);

    // The agent in the current mesh's crowd and where it is going: a copy joins as an agent of its
    // own, with no destination yet.
    struct Joined {
        int id = -1;
        int serial = -1;
        float baseOffset = 0.f;
        bool hasDestination = false;
        bool holding = false;  // within stopping distance of the destination, standing still
        vec3 destination{0.f};
    };
    detail::Fresh<Joined> joined_;
    Joined& joined() { return joined_.value; }
    const Joined& joined() const { return joined_.value; }
};

}  // namespace eng
