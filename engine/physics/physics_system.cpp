/*
 * Ties collider and rigidbody components to bodies in the physics world. An enabled collider waits
 * in a queue, and its body is made at the next fixed step or query. A fixed step pushes changed
 * transforms into the world, steps it, pulls the poses of dynamic bodies back and then delivers
 * contact events. Collider and system point at each other through the collider's link, so
 * whichever goes first has to clear it.
 */
#include "engine/physics/physics_system.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"

namespace eng {

namespace {
// Generation in the high half, slot index in the low half: generation 3 and index 7 give
// 0x0000000300000007. colliderOf takes it apart again.
std::uint64_t userOf(const Collider& c) {
    return (static_cast<std::uint64_t>(c.handleGeneration()) << 32) | c.handleIndex();
}
phys::Pose poseOf(const Transform& t) {
    return {t.position(), t.rotation()};
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Colliders

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponent<Rigidbody>();
}

// A body survives being disabled, so enabling again only switches it back on. Without a body the
// collider is queued. Where the world has no physics system nothing happens, and the next enable
// looks for one again.
void Collider::onEnable() {
    Link& l = link();
    if (!l.system) l.system = PhysicsSystem::of(world());
    if (!l.system) return;
    if (l.body) l.system->physicsWorld().setEnabled(l.body, true);
    else l.system->enqueue(*this);
}

// A collider still in the queue has no body to switch off. It stays queued, and syncBodies passes
// over it if it is still inactive by then.
void Collider::onDisable() {
    const Link& l = link();
    if (l.system && l.body) l.system->physicsWorld().setEnabled(l.body, false);
}

void Collider::onDestroy() {
    if (link().system) link().system->release(*this);
}

// Covers a collider that goes away without onDestroy. After onDestroy the link's system is already
// null, so nothing is released twice.
Collider::~Collider() {
    if (link().system) link().system->release(*this);
}

phys::ShapeDesc BoxCollider::shape() const {
    phys::ShapeDesc s;
    s.type = phys::ShapeType::Box;
    s.halfExtents = size * 0.5f;
    s.center = center;
    return s;
}

phys::ShapeDesc SphereCollider::shape() const {
    phys::ShapeDesc s;
    s.type = phys::ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}

phys::ShapeDesc CapsuleCollider::shape() const {
    phys::ShapeDesc s;
    s.type = phys::ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.center = center;
    return s;
}

// The triangle mesh is built on the first call and shared by later ones. While `mesh_` is set,
// changes to `vertices` or `indices` do not reach the shape.
phys::ShapeDesc MeshCollider::shape() const {
    if (!mesh_) {
        auto m = std::make_shared<phys::TriangleMesh>();
        m->vertices = vertices;
        for (int i : indices)
            if (i >= 0 && static_cast<std::size_t>(i) < vertices.size())
                m->indices.push_back(static_cast<std::uint32_t>(i));
        // Integer division drops an unfinished last triangle: 8 indices become 6.
        m->indices.resize(m->indices.size() / 3 * 3);
        mesh_ = std::move(m);
    }
    phys::ShapeDesc s;
    s.type = phys::ShapeType::Mesh;
    s.mesh = mesh_;
    s.center = center;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

Collider* Rigidbody::primary() const {
    // The first collider that is not a trigger, in component order, stands for the whole
    // rigidbody: velocities and forces go through its body, and createBody lets no other collider
    // of the object be dynamic.
    for (const auto& component : gameObject().components())
        if (auto* c = detail::componentAs<Collider>(component.get()); c && !c->isTrigger) return c;
    return nullptr;
}

// Before the body exists this answers with the velocity waiting to be applied, or zero if none was
// set.
vec3 Rigidbody::velocity() const {
    Collider* c = primary();
    if (!c || !c->body()) return pendingVelocity_.value_or(vec3(0.f));
    return c->link().system->physicsWorld().linearVelocity(c->body());
}

void Rigidbody::setVelocity(vec3 v) {
    Collider* c = primary();
    if (!c || !c->body()) {
        // Only the latest velocity is kept, whereas waiting forces add up in a list.
        pendingVelocity_ = v;
        return;
    }
    c->link().system->physicsWorld().setLinearVelocity(c->body(), v);
}

vec3 Rigidbody::angularVelocity() const {
    Collider* c = primary();
    return c && c->body() ? c->link().system->physicsWorld().angularVelocity(c->body()) : vec3(0.f);
}

void Rigidbody::setAngularVelocity(vec3 w) {
    Collider* c = primary();
    if (c && c->body()) c->link().system->physicsWorld().setAngularVelocity(c->body(), w);
}

void Rigidbody::addForce(vec3 f, phys::ForceMode mode) {
    Collider* c = primary();
    if (!c || !c->body()) {
        // Kept with its mode, and in order, for createBody to apply after any waiting velocity.
        pendingForces_.emplace_back(f, mode);
        return;
    }
    c->link().system->physicsWorld().addForce(c->body(), f, mode);
}

// ---------------------------------------------------------------------------------------------
// The system

PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() {
    // Colliders may outlive the system during teardown; they must not call back.
    for (const LiveBody& e : live_)
        if (Collider* c = e.collider) {
            c->link().system = nullptr;
            c->link().body = 0;
        }
    for (Collider* c : pending_) c->link().system = nullptr;
}

// The flag keeps a collider from being queued twice, for instance when it is switched off and on
// again before the next sync.
void PhysicsSystem::enqueue(Collider& c) {
    if (c.link().queued) return;
    c.link().queued = true;
    pending_.push_back(&c);
}

// Undoes whatever stage the collider has reached, queued or with a body, and may be called again
// without effect. The queue holds raw pointers, so a collider must leave it before it dies.
void PhysicsSystem::release(Collider& c) {
    Collider::Link& l = c.link();
    if (l.queued) {
        std::erase(pending_, &c);
        l.queued = false;
    }
    if (l.body) {
        world_.removeBody(l.body);
        l.body = 0;
        if (l.liveIndex < live_.size() && live_[l.liveIndex].collider == &c) {
            // The entry is emptied rather than erased, because erasing would shift the entries
            // behind it and break their liveIndex. onFixedStep clears the empty ones out later.
            live_[l.liveIndex].collider = nullptr;
            ++released_;
        }
    }
    l.system = nullptr;
}

void PhysicsSystem::createBody(Collider& c) {
    GameObject& go = c.gameObject();
    Rigidbody* rb = go.getComponent<Rigidbody>();
    phys::BodyDesc d;
    d.shape = c.shape();
    d.isTrigger = c.isTrigger;
    d.layer = go.layer();
    d.scale = go.transform().lossyScale();
    d.pose = poseOf(go.transform());
    d.user = userOf(c);
    if (rb) {
        bool primary = rb->primary() == &c;
        // An object with a non-kinematic rigidbody and two solid colliders gets one dynamic and
        // one kinematic body. The simulation moves the first, pullPoses writes that to the
        // transform, and the next pushPoses carries the second along.
        d.kind = rb->isKinematic || !primary ? phys::BodyKind::Kinematic : phys::BodyKind::Dynamic;
        d.mass = rb->mass;
        d.useGravity = rb->useGravity;
        d.freezeRotation = rb->freezeRotation;
        d.linearDamping = rb->drag;
    } else {
        d.kind = phys::BodyKind::Static;
    }
    Collider::Link& l = c.link();
    l.body = world_.addBody(d);
    pushedStamp_ = 0;
    // No body was made: the collider gets no live entry and leaves the queue, so it is tried again
    // only when next enabled.
    if (!l.body) return;
    // The description was just filled from this transform, so both stamps start out current and
    // the first push does not send the same pose again.
    const std::uint64_t stamp = go.transform().changeStamp();
    l.liveIndex = static_cast<std::uint32_t>(live_.size());
    live_.push_back({&c, &go, &go.transform(), l.body, d.kind, d.layer, stamp, stamp, d.scale});
    if (rb && d.kind == phys::BodyKind::Dynamic) {
        if (rb->pendingVelocity_) world_.setLinearVelocity(l.body, *rb->pendingVelocity_);
        for (auto& [f, mode] : rb->pendingForces_) world_.addForce(l.body, f, mode);
    }
    if (rb) {
        rb->pendingVelocity_.reset();
        rb->pendingForces_.clear();
    }
}

void PhysicsSystem::syncBodies() {
    if (pending_.empty()) return;
    auto pending = std::move(pending_);
    pending_.clear();
    for (Collider* c : pending) {
        // Cleared before the checks, so that a collider skipped here as inactive can be queued
        // again when it is enabled.
        c->link().queued = false;
        if (c->link().body || !c->isActiveAndEnabled()) continue;
        createBody(*c);
    }
}

void PhysicsSystem::pushPoses() {
    // Nothing moved and no layer changed since the last push (a layer change counts as a move).
    if (Transform::globalStamp() == pushedStamp_) return;
    pushedStamp_ = Transform::globalStamp();
    constexpr std::size_t kAhead = 4;  // the transforms lie all over the heap: ask for them early
    for (std::size_t i = 0; i < live_.size(); ++i) {
        if (i + kAhead < live_.size()) __builtin_prefetch(live_[i + kAhead].transform);
        LiveBody& e = live_[i];
        if (!e.collider) continue;
        const Transform& t = *e.transform;
        const std::uint64_t stamp = t.changeStamp();
        // The layer has a stamp of its own because pullPoses advances only `syncedStamp`. If a
        // pull leaves that at 50 while this one is at 40, the next push still compares the layer
        // but does not send the pose back.
        if (stamp != e.layerCheckedStamp) {
            e.layerCheckedStamp = stamp;
            if (e.object->layer() != e.syncedLayer) {
                e.syncedLayer = e.object->layer();
                world_.setLayer(e.body, e.syncedLayer);
            }
        }
        if (stamp == e.syncedStamp) continue;
        e.syncedStamp = stamp;
        world_.setPose(e.body, poseOf(t));
        vec3 s = t.lossyScale();
        // Compared separately, so a body that only moved or turned does not have its scale set
        // again.
        if (s != e.syncedScale) {
            e.syncedScale = s;
            world_.setScale(e.body, s);
        }
    }
}

void PhysicsSystem::pullPoses() {
    for (LiveBody& e : live_) {
        if (!e.collider || e.kind != phys::BodyKind::Dynamic) continue;
        if (!e.object->activeInHierarchy()) continue;
        phys::Pose p = world_.pose(e.body);
        Transform& t = e.object->transform();
        t.setPose(p.position, p.rotation);
        // Read after setPose, which changes the stamp; taken earlier, the pose just pulled would
        // look like a new move and be pushed back into the world.
        e.syncedStamp = t.changeStamp();
    }
    pushedStamp_ = 0;  // children of moved bodies may need a push
}

Collider* PhysicsSystem::colliderOf(std::uint64_t user) const {
    auto index = static_cast<std::uint32_t>(user & 0xffffffffu);
    auto generation = static_cast<std::uint32_t>(user >> 32);
    if (index >= detail::SlotTable::slots.size()) return nullptr;
    const detail::Slot& slot = detail::SlotTable::slots[index];
    if (slot.generation != generation || !slot.ptr) return nullptr;
    // A slot's generation moves on when it is released: a match is the very collider the id was made of.
    return static_cast<Collider*>(slot.ptr);
}

void PhysicsSystem::deliverEvents() {
    // Copy: callbacks may destroy colliders, create bodies or run queries.
    auto began = world_.beganThisStep();
    events_.assign(began.begin(), began.end());
    for (const phys::ContactEvent& e : events_) {
        // Looked up event by event, as callbacks of an earlier event may have destroyed either
        // collider. Such events are dropped.
        Collider* a = colliderOf(e.userA);
        Collider* b = colliderOf(e.userB);
        if (!a || !b) continue;
        // Both objects are held through Ref and tested at each delivery, since the first object's
        // callbacks may destroy or deactivate the second.
        Ref<GameObject> ga(&a->gameObject());
        Ref<GameObject> gb(&b->gameObject());
        auto deliver = [&](GameObject* self, GameObject* other) {
            if (!self || !other || !self->activeInHierarchy()) return;
            // Index loop: a callback may add components to its own object.
            for (std::size_t i = 0; i < self->components().size(); ++i) {
                Component* comp = self->components()[i].get();
                if (e.trigger) comp->onTriggerEnter(*other);
                else comp->onContactBegin({other, e.point});
            }
        };
        deliver(ga.get(), gb.get());
        deliver(gb.get(), ga.get());
    }
    events_.clear();
}

// The order matters: new bodies must exist before the step, and poses are pulled before events so
// that callbacks see where the step left things. The time added up includes the callbacks, but not
// the clearing out below.
void PhysicsSystem::onFixedStep(World&, float dt) {
    const auto began = std::chrono::steady_clock::now();
    syncBodies();
    pushPoses();
    world_.step(dt);
    pullPoses();
    deliverEvents();
    fixedStepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Drop entries of destroyed colliders now and then.
    if (live_.size() > 64 && released_ * 4 > live_.size()) {
        // With 80 entries this takes 21 empty ones, as 21 * 4 = 84 exceeds 80. Entries shift when
        // others are erased, so each remaining collider gets its new index, by which release finds
        // its entry.
        std::erase_if(live_, [](const LiveBody& e) { return !e.collider; });
        for (std::size_t i = 0; i < live_.size(); ++i)
            live_[i].collider->link().liveIndex = static_cast<std::uint32_t>(i);
        released_ = 0;
    }
}

std::optional<RaycastHit> PhysicsSystem::raycast(vec3 origin, vec3 direction, float maxDistance,
                                                 LayerMask mask, bool hitTriggers) {
    // Queries between steps must see colliders enabled and transforms moved since the last one, so
    // the queue and the poses are brought up to date first.
    syncBodies();
    pushPoses();
    auto hit = world_.raycast(origin, direction, maxDistance, mask.bits, hitTriggers);
    if (!hit) return std::nullopt;
    Collider* c = colliderOf(hit->user);
    if (!c) return std::nullopt;
    return RaycastHit{c, &c->gameObject(), hit->point, hit->normal, hit->distance};
}

std::vector<Collider*> PhysicsSystem::overlapSphere(vec3 center, float radius, LayerMask mask,
                                                    bool hitTriggers) {
    syncBodies();
    pushPoses();
    scratchIds_.clear();
    world_.overlapSphere(center, radius, mask.bits, scratchIds_, hitTriggers);
    std::vector<Collider*> out;
    // Bodies whose id no longer leads to a living collider are left out of the result.
    for (phys::BodyId id : scratchIds_)
        if (Collider* c = colliderOf(world_.user(id))) out.push_back(c);
    return out;
}

bool PhysicsSystem::checkSphere(vec3 center, float radius, LayerMask mask, bool hitTriggers) {
    syncBodies();
    pushPoses();
    return world_.checkSphere(center, radius, mask.bits, hitTriggers);
}

void registerPhysicsTypes() {
    ComponentRegistry::add<BoxCollider>();
    ComponentRegistry::add<SphereCollider>();
    ComponentRegistry::add<CapsuleCollider>();
    ComponentRegistry::add<MeshCollider>();
    ComponentRegistry::add<Rigidbody>();
}

}  // namespace eng
