/*
 * Turns the static box colliders of a world into one navigation mesh and moves scene objects along
 * it through numbered agents. Requests pass through mesh(), which calls make() when the mesh is
 * stale; make() gathers geometry, takes an equal kept mesh or builds one, then creates the agent
 * system on it. A component's join() trades its position for an agent id, which counts only while
 * the serial stored beside it equals buildSerial(). onUpdate() steps all agents first and then
 * copies their positions and headings to the objects.
 */
#include "engine/nav/nav_agent.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace eng {

namespace {

// The collider's tag, or that of the nearest ancestor that has the tag asked for.
bool taggedUp(const GameObject& o, const std::string& tag) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().compareTag(tag)) return true;
    return false;
}

// Only the collider's own object is asked for a Rigidbody; its parents are not looked at here.
bool isStatic(const Collider& c) {
    return c.gameObject().getComponent<Rigidbody>() == nullptr;
}

struct WorldBox {
    vec3 center;
    vec3 half;
    quat rotation;
};

WorldBox worldBox(const BoxCollider& box) {
    const Transform& t = box.transform();
    // The absolute value keeps half extents positive under a mirroring scale: size 2 with scale -3
    // gives a half extent of 3.
    return {t.transformPoint(box.center), glm::abs(box.size * t.lossyScale()) * 0.5f, t.rotation()};
}

}  // namespace

NavigationSystem::NavigationSystem(NavigationSettings settings) : settings_(std::move(settings)) {}

NavigationSystem::~NavigationSystem() {
    agents_.reset();  // agents before the mesh they walk
    mesh_.reset();
}

// Also the first step of make(). members_ stays as it is: its entries are passed over until their
// components join again.
void NavigationSystem::invalidate() {
    agents_.reset();
    if (mesh_ && settings_.keptMeshes > 0) {
        // The geometry travels with the mesh because takeKept() finds the mesh by it.
        kept_.push_back({std::move(meshGeometry_), std::move(mesh_)});
        // At most one mesh is added per call, so dropping one from the front is enough to hold the
        // limit.
        if (kept_.size() > static_cast<std::size_t>(settings_.keptMeshes)) kept_.erase(kept_.begin());
    }
    mesh_.reset();
    meshGeometry_ = {};
    sources_.clear();
    attempted_ = false;
}

bool NavigationSystem::stale(World& world) const {
    // A failed attempt is tried again at most once a frame (the floor may come later).
    if (!mesh_) return !attempted_ || attemptFrame_ != world.time().frameCount();
    // One surviving floor is enough to keep the mesh, even if the others are gone.
    for (const RefBase& r : sources_)
        if (r.object()) return false;
    return true;  // every floor it was made from is gone: a new arena
}

nav::InputGeometry NavigationSystem::gather(World& world, std::vector<RefBase>& floors) const {
    nav::InputGeometry geometry;
    for (BoxCollider* box : world.findObjectsOfType<BoxCollider>()) {
        if (!isStatic(*box) || !box->enabled()) continue;
        const GameObject& o = box->gameObject();
        const WorldBox b = worldBox(*box);
        const NavigationSettings::Area* area = nullptr;
        // There is no break, so when several areas match, the last one in the settings wins.
        for (const auto& a : settings_.areas)
            if (taggedUp(o, a.tag)) area = &a;
        // Tagged volumes are handled before the trigger test, so a trigger can mark an area. The
        // volume itself becomes neither floor nor obstacle.
        if (area) {
            // The floor under the volume, level with the floor's own top so that it wins there.
            const vec3 corners[4] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}};
            std::vector<glm::vec3> v;
            for (const vec3& c : corners) v.push_back(b.center + b.rotation * (c * b.half));
            const float floor = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
            for (auto& p : v) p.y = floor;
            const std::uint32_t idx[6] = {0, 2, 1, 0, 3, 2};
            geometry.addTriangles(v, idx, true, area->area);
            continue;
        }
        if (box->isTrigger) continue;
        if (settings_.walkable.contains(o.layer())) {
            geometry.addBox(b.center, b.half, b.rotation, true);
            // Only walkable boxes are listed as floors; marked areas or obstacles alone do not
            // make make() build a mesh.
            floors.emplace_back(box);
        } else if (settings_.obstacles.contains(o.layer())) {
            geometry.addBox(b.center, b.half, b.rotation, false);
        }
    }
    return geometry;
}

std::unique_ptr<nav::NavMesh> NavigationSystem::takeKept(const nav::InputGeometry& geometry) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.geometry == geometry; });
    if (it == kept_.end()) return nullptr;
    // The mesh leaves the list for its new owner; invalidate() later puts it back as the newest
    // entry.
    std::unique_ptr<nav::NavMesh> mesh = std::move(it->mesh);
    kept_.erase(it);
    return mesh;
}

std::unique_ptr<nav::NavMesh> NavigationSystem::build(const nav::InputGeometry& geometry) {
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    std::unique_ptr<nav::NavMesh> mesh = nav::NavMesh::build(geometry, settings_.build, &error);
    if (!mesh) {
        log::error("navigation: the mesh could not be built: " + error);
        return nullptr;
    }
    // Counted only after success, so a failed build leaves buildSerial() unchanged.
    ++builds_;
    lastBuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    log::info("navigation: mesh of " + std::to_string(mesh->polygonCount()) + " polygons built in " +
              std::to_string(lastBuildMs_) + " ms");
    return mesh;
}

void NavigationSystem::make(World& world) {
    // Letting go first puts the outgoing mesh among the kept ones, where takeKept() below can find
    // it if the geometry is unchanged.
    invalidate();
    // Recorded before the early returns, so that stale() holds back another try in the same frame.
    attempted_ = true;
    attemptFrame_ = world.time().frameCount();
    std::vector<RefBase> floors;
    nav::InputGeometry geometry = gather(world, floors);
    if (floors.empty()) {
        log::warn("navigation: no static floor on the walkable layers, no mesh built");
        return;
    }
    if ((mesh_ = takeKept(geometry))) {
        ++reuses_;
        log::info("navigation: mesh of " + std::to_string(mesh_->polygonCount()) +
                  " polygons kept from before");
    } else if (!(mesh_ = build(geometry))) {
        return;
    }
    // The prices, like everything else of a kept mesh, are as a new build would set them.
    for (int a = 0; a <= nav::kMaxArea; ++a) mesh_->setAreaCost(static_cast<nav::AreaId>(a), 1.f);
    for (const auto& a : settings_.areas) mesh_->setAreaCost(a.area, a.cost);
    // Moved only now, because the lookup and the build both read the geometry.
    meshGeometry_ = std::move(geometry);
    sources_ = std::move(floors);
    // Created after the prices are set, because the agent system starts from a copy of them.
    agents_ = std::make_unique<nav::AgentSystem>(*mesh_);
}

nav::NavMesh* NavigationSystem::mesh(World& world) {
    if (stale(world)) make(world);
    return mesh_.get();
}

nav::AgentSystem* NavigationSystem::agents(World& world) {
    // Called for its effect: it remakes a stale mesh, and agents_ is created along with it.
    mesh(world);
    return agents_.get();
}

void NavigationSystem::onUpdate(World& world) {
    std::erase_if(members_, [](const Ref<NavMeshAgent>& r) { return !r; });
    // This never makes a mesh; without an agent system there is nothing to step.
    if (members_.empty() || !agents_) return;
    const float dt = world.time().deltaTime();
    if (dt <= 0.f) return;
    agents_->update(dt);
    for (const Ref<NavMeshAgent>& r : members_)
        if (NavMeshAgent* a = r.get();
            a && a->joined().serial == buildSerial() && a->joined().id >= 0 && a->isActiveAndEnabled())
            a->follow(*agents_);
}

// Height is not set here and stays at the default of AgentParams.
nav::AgentParams NavMeshAgent::params() const {
    nav::AgentParams p;
    p.speed = speed;
    p.angularSpeed = angularSpeed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.radius = radius;
    return p;
}

bool NavMeshAgent::join() {
    NavigationSystem* nav = NavigationSystem::of(world());
    if (!nav) return false;
    // This must come before the serial is read, since it may make a new mesh and so change
    // buildSerial().
    nav::AgentSystem* agents = nav->agents(world());
    if (!agents) return false;
    Joined& j = joined();
    if (j.serial == nav->buildSerial() && j.id >= 0 && agents->valid(j.id)) {
        // An agent already joined only gets its current settings; its position is not read again.
        agents->setParams(j.id, params());
        return true;
    }
    const vec3 p = transform().position();
    j.id = agents->add(p, params());
    // Stored even when add() returned -1: a serial of 0 or more lets onEnable() try again.
    j.serial = nav->buildSerial();
    if (j.id < 0) return false;
    // An object at height 1.5 over mesh at 0.5 gets an offset of 1, which follow() adds back.
    j.baseOffset = p.y - agents->position(j.id).y;
    agents->setHeading(j.id, transform().eulerAngles().y);
    if (std::find(nav->members_.begin(), nav->members_.end(), Ref<NavMeshAgent>(this)) == nav->members_.end())
        nav->members_.emplace_back(this);
    j.holding = false;
    // A destination set before a mesh change or a hiding is taken up again. Its result does not
    // affect whether the join succeeded.
    if (j.hasDestination) agents->setDestination(j.id, j.destination);
    return true;
}

void NavMeshAgent::leave() {
    NavigationSystem* nav = NavigationSystem::of(world());
    Joined& j = joined();
    // An id from an older mesh may by now belong to another agent, so it is removed only when the
    // serial matches.
    if (nav && nav->agents_ && j.serial == nav->buildSerial() && j.id >= 0) nav->agents_->remove(j.id);
    j.id = -1;
}

void NavMeshAgent::start() {
    if (!join()) log::warn("navigation: '" + gameObject().name() + "' is not near the navigation mesh");
}

void NavMeshAgent::onEnable() {
    // Before the first join the serial is -1, so the first enabling does nothing and start() does
    // the joining.
    if (joined().id < 0 && joined().serial >= 0) join();  // shown again after being hidden
}

void NavMeshAgent::onDisable() {
    if (joined().id >= 0) {
        leave();
        joined().serial = 0;  // rejoin where the object stands when shown again
    }
}

bool NavMeshAgent::setDestination(vec3 target) {
    if (!join()) return false;
    nav::AgentSystem* agents = NavigationSystem::of(world())->agents(world());
    Joined& j = joined();
    // Already within stopping distance: hold still. Planning again would start the agent creeping
    // toward a target it has reached (a chaser refreshes its destination every physics step).
    const vec3 at = agents->position(j.id);
    const float reach = stoppingDistance > 0.f ? stoppingDistance : 0.1f;
    // Only XZ distance counts. With a stoppingDistance of 2, a target 1.5 away makes the agent
    // hold.
    if (std::hypot(at.x - target.x, at.z - target.z) <= reach) {
        if (!j.holding) agents->stop(j.id);
        j.holding = true;
        j.hasDestination = true;
        j.destination = target;
        return true;
    }
    // The fields below change only after success, so a refused target leaves the earlier
    // destination in place.
    if (!agents->setDestination(j.id, target)) return false;
    j.holding = false;
    j.hasDestination = true;
    j.destination = target;
    return true;
}

void NavMeshAgent::stop() {
    Joined& j = joined();
    // Cleared even without a mesh, so that a later join() does not resume the old destination.
    j.hasDestination = false;
    j.holding = false;
    if (NavigationSystem* nav = NavigationSystem::of(world());
        nav && nav->agents_ && j.serial == nav->buildSerial() && j.id >= 0)
        nav->agents_->stop(j.id);
}

namespace {
const nav::AgentSystem* liveAgents(const NavMeshAgent& a, int serial, int id) {
    NavigationSystem* nav = NavigationSystem::of(a.world());
    if (!nav || id < 0 || serial != nav->buildSerial()) return nullptr;
    return nav->agents(a.world());
}
}  // namespace

bool NavMeshAgent::onMesh() const {
    return liveAgents(*this, joined().serial, joined().id) != nullptr;
}

bool NavMeshAgent::arrived() const {
    const nav::AgentSystem* s = liveAgents(*this, joined().serial, joined().id);
    // Holding has to be asked separately, because the stop() that began it cleared the agent
    // system's own arrived flag.
    return s && joined().hasDestination && (joined().holding || s->arrived(joined().id));
}

bool NavMeshAgent::pathPartial() const {
    const nav::AgentSystem* s = liveAgents(*this, joined().serial, joined().id);
    return s && s->pathPartial(joined().id);
}

// Zero also comes back for an agent that is not joined or is holding, so zero alone does not mean
// arrival.
float NavMeshAgent::remainingDistance() const {
    const nav::AgentSystem* s = liveAgents(*this, joined().serial, joined().id);
    return s ? s->remainingDistance(joined().id) : 0.f;
}

vec3 NavMeshAgent::velocity() const {
    const nav::AgentSystem* s = liveAgents(*this, joined().serial, joined().id);
    return s ? s->velocity(joined().id) : vec3(0.f);
}

void NavMeshAgent::follow(nav::AgentSystem& agents) {
    const Joined& j = joined();
    if (!agents.valid(j.id)) return;
    const vec3 p = agents.position(j.id) + vec3(0.f, j.baseOffset, 0.f);
    // The rotation is rebuilt from the heading about +Y alone, so pitch and roll set elsewhere are
    // overwritten.
    transform().setPose(p, angleAxis(agents.heading(j.id), {0.f, 1.f, 0.f}));
}

}  // namespace eng
