/*
 * Keeps rigid bodies in a Bullet world and hands out 32-bit ids for them, each naming a slot and
 * the generation of its current tenant, so an id kept too long resolves to nothing. Bodies are
 * built outside the Bullet world and then put in through enterWorld; leaveWorld undoes that, and
 * changes of layer, scale or layer matrix go through both so that stale pairs disappear. A step
 * damps velocities, runs Bullet once and turns its manifolds into contact-begin events by
 * comparing them with the pairs touching before. Poses set between steps only mark a body's
 * bounding box as outdated; queries that use the broadphase refresh those boxes first, while
 * queries over a few bodies test them directly. Adding, removing, enabling and disabling must
 * happen between steps.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/ray_queries.h"

extern btScalar gDbvtMargin;  // Bullet's broadphase margin (btDbvtBroadphase.cpp)

namespace eng::phys {
namespace {

using rays::BroadphaseRay;
using rays::Primitive;
using rays::primitiveOf;
using rays::rayEnters;

// An id holds the slot index in its low 20 bits and the generation in the 12 above. Slot 5 in
// generation 2 gives (2 << 20) | 5 = 2097157. That allows 1048576 slots and generations up to
// 4095.
constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1u;
constexpr std::uint32_t kMaxGeneration = (1u << (32u - kIndexBits)) - 1u;

// A manifold point starts a contact at this distance or closer, and the contact lasts while a point
// stays within kStayDistance. A plain "distance <= 0" test flickers for a body at rest.
constexpr float kEnterDistance = 0.005f;
constexpr float kStayDistance = 0.02f;
// Far endpoints cost the ray its precision; nothing in an arena is farther than this.
constexpr float kMaxRayLength = 10000.f;
constexpr float kAngularDamping = 0.05f;
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Ray and sphere tests over masks with at most this many bodies skip the broadphase.
constexpr std::size_t kFewBodies = 16;

btVector3 toBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet expects unit rotations, so others are normalised here. A quaternion of zero length, or
// with a NaN or infinite part, becomes the identity: NaN fails the first test and then len > 0,
// and an infinite length is caught by isfinite. Without that, one bad rotation would spread NaN
// through the body's transform.
btQuaternion toBt(glm::quat q) {
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (std::abs(len2 - 1.f) < 1e-6f) return {q.x, q.y, q.z, q.w};  // the usual case: already unit
    const float len = std::sqrt(len2);
    if (!(len > 0.f) || !std::isfinite(len)) return btQuaternion::getIdentity();
    const float inv = 1.f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
// Bullet stores x, y, z, w, but this glm constructor takes w first.
glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
btTransform toBt(const Pose& p) {
    return btTransform(toBt(p.rotation), toBt(p.position));
}

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool layerInRange(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

// One triangle mesh as Bullet sees it, shared by every body that uses the same TriangleMesh.
struct MeshData {
    // The order of these members matters: they are destroyed from last to first, so the tree goes
    // before the array it reads and the array before the vertex and index buffers. Bullet keeps
    // raw pointers into those buffers and copies nothing, which is why source is held here.
    std::shared_ptr<const TriangleMesh> source;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// Bullet's own deterministic pair order allocates a sorting array on every step; this one keeps it.
class SortedPairCache final : public btHashedOverlappingPairCache {
public:
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) override {
        btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher);
    }
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override {
        if (!info.m_deterministicOverlappingPairs) {
            btHashedOverlappingPairCache::processAllOverlappingPairs(callback, dispatcher);
            return;
        }
        // Pairs are visited by the ids of their two proxies rather than by their place in the hash
        // table, which depends on past insertions and removals. Ids 3 and 7 give the key (3 << 32)
        // | 7, which sorts before 3 with 9 and before 4 with 5. The cache lists a pair once, so no
        // two keys are equal and the unstable sort has one possible result.
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        order_.clear();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& p = pairs[i];
            const auto u0 = static_cast<std::uint32_t>(p.m_pProxy0 ? p.m_pProxy0->m_uniqueId : 0);
            const auto u1 = static_cast<std::uint32_t>(p.m_pProxy1 ? p.m_pProxy1->m_uniqueId : 0);
            order_.push_back({(std::uint64_t{u0} << 32) | u1, i});
        }
        std::sort(order_.begin(), order_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        // Removals wait until the walk is over. Removing a pair moves the last one into its place,
        // so the indices in order_ would point at the wrong pairs if it happened inside the loop.
        // The proxies are stored rather than the index for the same reason.
        removals_.clear();
        for (const Entry& e : order_) {
            btBroadphasePair& p = pairs[e.index];
            if (callback->processOverlap(p)) removals_.push_back({p.m_pProxy0, p.m_pProxy1});
        }
        for (const auto& [a, b] : removals_) removeOverlappingPair(a, b, dispatcher);
    }

    // A body leaving the world: Bullet's own versions walk every pair through a callback, twice.
    // These do the same walks, in the same order, with the test written in.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        // This frees the collision algorithm of the proxy's pairs but leaves the pairs listed, so
        // the array keeps its size during the walk. Taking them off the list is the work of the
        // next method.
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& p = pairs[i];
            if (p.m_pProxy0 == proxy || p.m_pProxy1 == proxy) cleanOverlappingPair(p, dispatcher);
        }
    }
    // Removing a pair moves the last one into its place, which is then looked at again.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        btBroadphasePairArray& pairs = getOverlappingPairArray();
        for (int i = 0; i < pairs.size();) {
            btBroadphaseProxy* a = pairs[i].m_pProxy0;
            btBroadphaseProxy* b = pairs[i].m_pProxy1;
            if (a == proxy || b == proxy) removeOverlappingPair(a, b, dispatcher);
            else ++i;
        }
    }

private:
    struct Entry {
        std::uint64_t key;
        int index;
    };
    // Both vectors are members so that their capacity survives from step to step and a steady
    // scene allocates nothing here.
    std::vector<Entry> order_;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> removals_;
};

// Whether a ball of radius r at c touches the primitive (kOther: not known here).
bool ballTouches(const Primitive& p, const btVector3& c, btScalar r) {
    if (p.kind == Primitive::kBall)
        return (c - p.pose.getOrigin()).length2() <= (r + p.radius) * (r + p.radius);
    // For a box, the centre is moved into the box's own space and clamped to its half extents,
    // giving the nearest point of the box. With half extents of 1, no margin and r = 0.5, a centre
    // at (1.4, 0, 0) is 0.4 away and touches, while (1.4, 1.4, 0) is about 0.57 from the edge and
    // does not. A centre inside is its own nearest point, at distance 0. A kOther primitive would
    // also land here, so callers check the kind first.
    const btVector3 local = p.pose.invXform(c);
    btVector3 nearest = local;
    nearest.setMax(-p.half);
    nearest.setMin(p.half);
    const btScalar reach = r + p.margin;
    return (local - nearest).length2() <= reach * reach;
}

}  // namespace

struct PhysicsWorld::Impl {
    // One slot of the body table. Bullet keeps raw pointers to the rigid body and its shapes, so
    // these live behind unique_ptr and stay put when the slots vector grows and moves the Body
    // around them. A body is in the Bullet world exactly while live and enabled are both true,
    // apart from the moments inside a method that moves it.
    struct Body {
        std::unique_ptr<btRigidBody> rb;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCompoundShape> offset;  // wraps shape when the collider is off-centre
        std::shared_ptr<MeshData> mesh;
        ShapeDesc shapeDesc;
        glm::vec3 scale{1.f};
        BodyKind kind = BodyKind::Static;
        float mass = 1.f;
        float damping = 0.f;
        int layer = 0;
        std::uint64_t user = 0;
        // Starts at 1 so that the first body in slot 0 gets the id 1048576 and not 0, which stands
        // for no body.
        std::uint32_t generation = 1;
        bool live = false;
        bool enabled = true;
        // True while the slot's index is in the dirty list, which keeps an index from being listed
        // twice.
        bool aabbDirty = false;
        std::uint32_t listedAt = 0;  // place in layerBodies[listedLayer] while in the Bullet world
        // Kept apart from layer because setLayer changes layer first, and leaveWorld must still
        // find the list the body was entered in.
        int listedLayer = -1;
    };

    // Pairs collide by the layer matrix; two static bodies never pair. Layer sits in user index 2.
    struct PairFilter final : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            // Kinematic bodies had their static flag cleared in addBody, so they pass this test
            // and can pair with static bodies, which lets a moved trigger notice scenery.
            if (a->isStaticObject() && b->isStaticObject()) return false;
            return impl->collides(a->getUserIndex2(), b->getUserIndex2());
        }
    };

    // Queries look only at the target's layer bit, never at Bullet's two-way group test.
    static bool queryAccepts(const btBroadphaseProxy* proxy, std::uint32_t mask, bool hitTriggers) {
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers are the bodies without contact response. For the rest, a body on layer 3 is
        // accepted when bit 3 of the mask is set, so a mask of 8 accepts that layer alone.
        if (!hitTriggers && !co->hasContactResponse()) return false;
        const int layer = co->getUserIndex2();
        return ((mask >> static_cast<std::uint32_t>(layer)) & 1u) != 0;
    }

    struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
        RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m, bool t)
            : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return queryAccepts(proxy, mask, triggers);
        }
        std::uint32_t mask;
        bool triggers;
    };

    // Gathers what the probe sphere touches. With an output list it reports bodies by id; with a
    // null list it only answers yes or no, and once something is found needsCollision turns down
    // the remaining candidates.
    struct SphereCallback final : btCollisionWorld::ContactResultCallback {
        SphereCallback(std::uint32_t m, bool t, const Impl& i, std::vector<BodyId>* o)
            : mask(m), triggers(t), impl(i), out(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return !(found && !out) && queryAccepts(proxy, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also reports points that are close but still apart, with a positive distance;
            // those are not overlaps. The probe may come as either of the two objects, so the
            // other one has to be picked out.
            if (cp.getDistance() > 0.f) return 0.f;
            const btCollisionObject* other =
                w0->getCollisionObject() == &impl.probe ? w1->getCollisionObject() : w0->getCollisionObject();
            // A mesh reports one point per triangle; the points of one body arrive together.
            if (other == last) return 0.f;
            last = other;
            found = true;
            if (out) out->push_back(impl.idOf(static_cast<std::uint32_t>(other->getUserIndex())));
            return 0.f;
        }
        std::uint32_t mask;
        bool triggers;
        const Impl& impl;
        std::vector<BodyId>* out;
        const btCollisionObject* last = nullptr;
        bool found = false;
    };

    struct Touch {
        std::uint64_t key;
        float distance;
        glm::vec3 point;
    };

    Impl() {
        // This margin is a global of Bullet and applies to all broadphases in the process, not
        // just to this world's. The deterministic flag set below is what sends the pair cache
        // through its sorted walk.
        gDbvtMargin = kBroadphaseMargin;
        pairCache.setOverlapFilterCallback(&filter);
        filter.impl = this;
        world.setGravity(toBt(gravity));
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
        probe.setCollisionShape(&probeShape);
    }

    ~Impl() {
        // Members are destroyed from last to first, so slots would go before world, and the
        // world's own destructor walks the objects still in it. Taking the bodies out first keeps
        // it from reaching freed ones. The layer lists need no upkeep here, as they are about to
        // go too.
        for (Body& b : slots)
            if (b.live && b.enabled) world.removeRigidBody(b.rb.get());
    }

    // Reads only row a, so the matrix has to be symmetric; setLayersCollide keeps it so by writing
    // both rows. Both layers must already be in range, as nothing is checked here.
    bool collides(int a, int b) const { return ((matrix[a] >> static_cast<std::uint32_t>(b)) & 1u) != 0; }

    BodyId idOf(std::uint32_t index) const { return (slots[index].generation << kIndexBits) | index; }

    // Resolves an id to its body, or null for 0, an index past the table, an empty slot or an
    // older generation. The id 2097157 means slot 5, generation 2; once that body is removed the
    // slot is at generation 3, and the old id no longer matches even after a new body moves in.
    // The pointer must not be kept across addBody, which may reallocate slots.
    Body* find(BodyId id) {
        const std::uint32_t index = id & kIndexMask;
        if (id == 0 || index >= slots.size()) return nullptr;
        Body& b = slots[index];
        return (b.live && b.generation == id >> kIndexBits) ? &b : nullptr;
    }
    const Body* find(BodyId id) const { return const_cast<Impl*>(this)->find(id); }

    // Shares one Bullet tree among the bodies using the same mesh. The cache is keyed by address
    // and holds weak pointers, so it keeps no mesh alive. While an entry is alive its MeshData
    // owns the source, so the address cannot pass to another mesh; if the address is reused later,
    // lock fails and the tree is built anew. Expired entries are swept on a miss, when a costly
    // build is coming anyway.
    std::shared_ptr<MeshData> meshFor(const std::shared_ptr<const TriangleMesh>& mesh) {
        if (auto it = meshCache.find(mesh.get()); it != meshCache.end())
            if (auto alive = it->second.lock()) return alive;
        std::erase_if(meshCache, [](const auto& entry) { return entry.second.expired(); });
        auto data = std::make_shared<MeshData>();
        data->source = mesh;
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
        part.m_numVertices = static_cast<int>(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(glm::vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        data->array = std::make_unique<btTriangleIndexVertexArray>();
        data->array->addIndexedMesh(part, PHY_INTEGER);
        data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true, true);
        meshCache[mesh.get()] = data;
        return data;
    }

    // Bullet reads the buffers through raw pointers without range checks, so a bad index would
    // read outside them. With 4 vertices the last valid index is 3, and a 4 is refused. Dynamic
    // bodies use only the vertices, yet their meshes must pass the same tests. The reason for a
    // refusal is left in why for the log.
    static bool meshUsable(const TriangleMesh* mesh, std::string& why) {
        if (!mesh) {
            why = "no mesh given";
            return false;
        }
        if (mesh->vertices.empty() || mesh->indices.empty()) {
            why = "the mesh is empty";
            return false;
        }
        if (mesh->indices.size() % 3 != 0) {
            why = "index count is not a multiple of 3";
            return false;
        }
        const auto n = mesh->vertices.size();
        if (std::any_of(mesh->indices.begin(), mesh->indices.end(),
                        [n](std::uint32_t i) { return i >= n; })) {
            why = "an index is past the last vertex";
            return false;
        }
        return true;
    }

    // Builds the collider at the body's scale. Sizes are baked in rather than left to Bullet's
    // local scaling, which treats spheres and capsules differently from the rest.
    void buildShape(Body& b) {
        const ShapeDesc& d = b.shapeDesc;
        // Scale counts by its size only, so -2 builds the same collider as 2. kMin keeps a zero
        // scale or size from making a box, ball or capsule with no thickness.
        const glm::vec3 s = glm::abs(b.scale);
        constexpr float kMin = 1e-4f;
        switch (d.type) {
        case ShapeType::Box:
            b.shape = std::make_unique<btBoxShape>(toBt(glm::max(d.halfExtents * s, glm::vec3(kMin))));
            break;
        case ShapeType::Sphere:
            // A ball stays a ball under uneven scale by following the largest axis: radius 0.5 at
            // scale (1, 3, 2) becomes 1.5.
            b.shape = std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), kMin));
            break;
        case ShapeType::Capsule: {
            // The height covers the whole capsule, caps included, while Bullet wants only the
            // straight part between the caps. Height 2 and radius 0.5 at scale (1, 2, 1) give h =
            // 4 and a straight part of 3. When the height is less than the diameter the straight
            // part is 0 and the result is a ball.
            const float r = std::max(d.radius * std::max(s.x, s.z), kMin);
            const float h = d.height * s.y;
            b.shape = std::make_unique<btCapsuleShape>(r, std::max(h - 2.f * r, 0.f));
            break;
        }
        case ShapeType::Mesh:
            // Bullet's triangle tree shapes are meant for bodies that forces do not move, so a
            // dynamic mesh becomes the convex hull of its vertices and its hollows are filled in.
            // The other kinds wrap the shared tree with their own scale, so b.mesh has to be set
            // before this runs.
            if (b.kind == BodyKind::Dynamic) {
                const auto& v = d.mesh->vertices;
                auto hull = std::make_unique<btConvexHullShape>(&v[0].x, static_cast<int>(v.size()),
                                                                static_cast<int>(sizeof(glm::vec3)));
                hull->optimizeConvexHull();
                hull->setMargin(0.01f);
                hull->setLocalScaling(toBt(s));
                b.shape = std::move(hull);
            } else {
                b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(b.mesh->bvh.get(), toBt(s));
            }
            break;
        }
        // The compound points at the shape without owning it, so one left from an earlier build
        // must not outlive this call. The offset is scaled like the shape, which keeps the
        // collider in the same place relative to the scaled object.
        b.offset.reset();
        if (d.center != glm::vec3(0.f)) {
            // No tree inside: one child needs none, and Bullet's tree walk allocates per ray.
            b.offset = std::make_unique<btCompoundShape>(false, 1);
            b.offset->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(d.center * s)),
                                    b.shape.get());
        }
    }

    btCollisionShape* collider(const Body& b) const {
        return b.offset ? static_cast<btCollisionShape*>(b.offset.get()) : b.shape.get();
    }

    void applyMass(Body& b) {
        if (b.kind != BodyKind::Dynamic) return;
        // Inertia depends on the collider's size and so has to follow a new scale; the mass itself
        // stays as it was given.
        btVector3 inertia(0.f, 0.f, 0.f);
        collider(b)->calculateLocalInertia(b.mass, inertia);
        b.rb->setMassProps(b.mass, inertia);
        b.rb->updateInertiaTensor();
    }

    void enterWorld(Body& b) {
        // The broad filter groups leave the decision to PairFilter, which replaces Bullet's group
        // test. Adding the body works out its bounding box and, unless the body opted out, gives a
        // dynamic body the world's current gravity. Pairs can form during this call, so layer,
        // flags and shape must be final before it.
        world.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (b.kind == BodyKind::Dynamic) b.rb->activate(true);
        b.aabbDirty = false;
        std::vector<std::uint32_t>& list = layerBodies[static_cast<std::size_t>(b.layer)];
        b.listedLayer = b.layer;
        b.listedAt = static_cast<std::uint32_t>(list.size());
        // The index is found from the address, so b has to be an element of slots and not a copy.
        list.push_back(static_cast<std::uint32_t>(&b - slots.data()));
    }

    void leaveWorld(Body& b) {
        world.removeRigidBody(b.rb.get());
        std::vector<std::uint32_t>& list = layerBodies[static_cast<std::size_t>(b.listedLayer)];
        // The last entry takes the leaver's place, which avoids shifting the list, and the slot
        // that moved is told its new position. If [4, 9, 6] loses 4 it becomes [6, 9] and slot 6
        // now has listedAt 0. When the leaver is itself the last entry, the same lines write it
        // onto itself before the pop.
        list[b.listedAt] = list.back();
        slots[list.back()].listedAt = b.listedAt;
        list.pop_back();
        b.listedLayer = -1;
        // A body outside the world has no broadphase box to update, and its rb may be about to be
        // freed, so its index must not stay in dirty for flushAabbs to find.
        if (b.aabbDirty) {
            b.aabbDirty = false;
            const auto index = static_cast<std::uint32_t>(&b - slots.data());
            dirty.erase(std::find(dirty.begin(), dirty.end(), index));
        }
    }

    // Leaving and re-entering drops the body's pairs, so the broadphase filter judges them afresh.
    void refilter(Body& b) {
        // A disabled body has no pairs to judge; enterWorld will use its new layer when it is
        // enabled.
        if (!b.enabled) return;
        leaveWorld(b);
        enterWorld(b);
    }

    void markDirty(Body& b) {
        // A disabled body needs no mark because its box is computed when it enters the world.
        // Several moves between two queries cost one update.
        if (!b.enabled || b.aabbDirty) return;
        b.aabbDirty = true;
        dirty.push_back(static_cast<std::uint32_t>(&b - slots.data()));
    }

    // Queries need the broadphase to see teleports made since the last step.
    void flushAabbs() {
        for (std::uint32_t index : dirty) {
            Body& b = slots[index];
            b.aabbDirty = false;
            world.updateSingleAabb(b.rb.get());
        }
        dirty.clear();
    }

    // Queries over a mask that names few bodies (the player's layer, for every enemy's sight
    // tests) are cheaper body by body, at the bodies' current poses, than through the broadphase,
    // whose boxes would first have to catch up with every body moved since the last step. Calls
    // visit(rb) for each body on the mask and returns true, or returns false when there are many.
    template <class Visit>
    bool visitFewBodies(std::uint32_t mask, bool hitTriggers, Visit&& visit) {
        // Each pass of m &= m - 1 clears the lowest set bit: mask 20 (binary 10100) visits layer
        // 2, becomes 16, visits layer 4 and ends at 0. Triggers count as candidates even when they
        // are not wanted. If visit returns false the walk stops, but the result is still true,
        // since the query has been answered. Visit must not move bodies in or out of the world, as
        // the lists are being walked.
        std::size_t candidates = 0;
        for (std::uint32_t m = mask; m != 0; m &= m - 1)
            candidates += layerBodies[std::countr_zero(m)].size();
        if (candidates > kFewBodies) return false;
        for (std::uint32_t m = mask; m != 0; m &= m - 1)
            for (std::uint32_t index : layerBodies[std::countr_zero(m)]) {
                btRigidBody* rb = slots[index].rb.get();
                if ((hitTriggers || rb->hasContactResponse()) && !visit(*rb)) return true;
            }
        return true;
    }

    void applyDamping(float dt) {
        // Velocity is scaled by 1 - dt * damping, stopping at 0. With dt 0.02 a damping of 5 keeps
        // 0.9 of the speed; a damping of 60 would give -0.2 and turn the body round, so it is cut
        // to 0. Sleeping bodies are left alone.
        for (Body& b : slots) {
            if (!b.live || !b.enabled || b.kind != BodyKind::Dynamic || b.damping <= 0.f || !b.rb->isActive())
                continue;
            b.rb->setLinearVelocity(b.rb->getLinearVelocity() * std::max(0.f, 1.f - dt * b.damping));
        }
    }

    void collectContacts() {
        touches.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            if (n == 0) continue;
            // A manifold can hold several points; the one with the smallest distance is the
            // deepest and stands for the whole manifold.
            int best = 0;
            for (int j = 1; j < n; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
            const btManifoldPoint& p = m->getContactPoint(best);
            if (p.getDistance() > kStayDistance) continue;
            const BodyId a = idOf(static_cast<std::uint32_t>(m->getBody0()->getUserIndex()));
            const BodyId b = idOf(static_cast<std::uint32_t>(m->getBody1()->getUserIndex()));
            // The smaller id goes in the upper half, so a pair has the same key whichever body
            // Bullet lists first. One pair can own several manifolds, for example with compound
            // shapes, and the sort below puts the deepest of them first.
            const std::uint64_t key = (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
            touches.push_back(
                {key, p.getDistance(), toGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f)});
        }
        std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
            return x.key < y.key || (x.key == y.key && x.distance < y.distance);
        });

        events.clear();
        nextTouching.clear();
        // Both touches and touching are sorted by key, so one forward walk with j finds out for
        // each pair whether it was touching before. A new pair at 0.01 is ignored, since that is
        // beyond the enter distance; a pair already touching at 0.01 goes on without a new event;
        // at 0.03 it was dropped above, and a later approach within 0.005 begins a new contact.
        std::size_t j = 0;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            const Touch& t = touches[i];
            if (i > 0 && touches[i - 1].key == t.key) continue;  // deepest manifold of the pair came first
            while (j < touching.size() && touching[j] < t.key) ++j;
            const bool was = j < touching.size() && touching[j] == t.key;
            if (!was && t.distance > kEnterDistance) continue;
            nextTouching.push_back(t.key);
            if (was) continue;
            const auto a = static_cast<BodyId>(t.key >> 32);
            const auto b = static_cast<BodyId>(t.key & 0xffffffffu);
            // The ids were built from this step's manifolds and no body is removed during a step,
            // so the index alone is enough. touching may still hold keys of bodies removed since
            // the last step, but as ids are not reused such a key cannot match a new body.
            const Body& ba = slots[a & kIndexMask];
            const Body& bb = slots[b & kIndexMask];
            const bool trigger = !ba.rb->hasContactResponse() || !bb.rb->hasContactResponse();
            events.push_back({a, b, ba.user, bb.user, trigger, t.point});
        }
        // Pairs not seen this time are missing from nextTouching, so the swap ends their contact.
        // No event marks the end.
        touching.swap(nextTouching);
    }

    glm::vec3 gravity{0.f, -9.81f, 0.f};
    std::uint32_t matrix[kLayerCount];

    // Declared in order of need: each Bullet object is given pointers to the ones above it, and
    // destruction runs the other way, so the world goes before the parts it uses.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    SortedPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    // Slots are reused but never erased, so an index stays valid for the life of the world. Growth
    // moves the elements, though, so references into it do not survive an addBody.
    std::vector<Body> slots;
    std::vector<std::uint32_t> freeSlots;
    std::array<std::vector<std::uint32_t>, kLayerCount> layerBodies;  // bodies in the Bullet world
    std::size_t liveCount = 0;
    std::vector<std::uint32_t> dirty;
    std::unordered_map<const TriangleMesh*, std::weak_ptr<MeshData>> meshCache;

    std::vector<Touch> touches;
    std::vector<std::uint64_t> touching;  // sorted pair keys touching after the last step
    std::vector<std::uint64_t> nextTouching;
    std::vector<ContactEvent> events;

    // The sphere used by overlap queries. It is never added to the world, so it makes no pairs and
    // cannot be hit. Queries that are const on the outside still rewrite its radius and place, so
    // two of them must not run on one world at the same time.
    btSphereShape probeShape{1.f};
    btCollisionObject probe;
    bool inStep = false;
    StepStats stats;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::addBody(const BodyDesc& desc) {
    Impl& w = *impl_;
    assert(!w.inStep && "bodies are added between steps");
    std::string why;
    // Shape, pose and scale are checked before a slot is taken, so a refusal returns 0 and leaves
    // the table as it was.
    if (desc.shape.type == ShapeType::Mesh && !Impl::meshUsable(desc.shape.mesh.get(), why)) {
        log::error("physics: cannot build a mesh collider: " + why);
        return 0;
    }
    if (!finite(desc.pose.position) || !finite(desc.scale)) {
        log::error("physics: body pose or scale is not finite");
        return 0;
    }

    int layer = desc.layer;
    if (!layerInRange(layer)) {
        log::error("physics: layer " + std::to_string(layer) + " is not in 0..31; using 0");
        layer = 0;
    }

    std::uint32_t index;
    // A freed slot is preferred and keeps the generation removeBody raised, which sets the new id
    // apart from the old ones.
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.slots.size());
        if (index > kIndexMask) {
            log::error("physics: too many bodies");
            return 0;
        }
        w.slots.emplace_back();
    }
    Impl::Body& b = w.slots[index];
    // The slot may hold values from an earlier body, so the settings are written again here rather
    // than left to the defaults.
    b.live = true;
    b.enabled = true;
    b.aabbDirty = false;
    b.kind = desc.kind;
    b.shapeDesc = desc.shape;
    b.scale = desc.scale;
    b.layer = layer;
    b.user = desc.user;
    b.damping = std::max(desc.linearDamping, 0.f);
    b.mass = desc.mass;
    // Written as a negated test so that NaN is caught along with zero and negative masses.
    if (desc.kind == BodyKind::Dynamic && !(desc.mass > 0.f)) {
        log::warn("physics: a dynamic body needs a positive mass; using 1");
        b.mass = 1.f;
    }
    // This has to come before buildShape, which wraps the shared tree. A dynamic body builds a
    // hull instead and needs no tree.
    if (desc.shape.type == ShapeType::Mesh && desc.kind != BodyKind::Dynamic)
        b.mesh = w.meshFor(desc.shape.mesh);
    w.buildShape(b);

    const btTransform start = toBt(desc.pose);
    // Bullet marks a body of zero mass as static, which is what static bodies need and what
    // kinematic ones start from before their flags are changed below.
    const float mass = desc.kind == BodyKind::Dynamic ? b.mass : 0.f;
    btVector3 inertia(0.f, 0.f, 0.f);
    if (mass > 0.f) w.collider(b)->calculateLocalInertia(mass, inertia);
    // No motion state, for kinematic bodies either: the step then takes the world transform that
    // setPose wrote as the body's new pose, and works out its velocity from the one before.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, w.collider(b), inertia);
    info.m_startWorldTransform = start;
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = 0.f;  // drag is applied by applyDamping, which allows values above 1
    info.m_angularDamping = kAngularDamping;
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b.rb;
    // The way back from a Bullet object to its slot: contacts and queries read this index and turn
    // it into an id with idOf. The second index holds the layer for the pair filter and the query
    // masks.
    rb.setUserIndex(static_cast<int>(index));
    rb.setUserIndex2(layer);

    int flags = rb.getCollisionFlags();
    if (desc.kind == BodyKind::Kinematic) {
        // Cleared static flag: Bullet then treats it as a moving body that pairs with statics.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic body is moved from outside, so it must not fall asleep and miss a new pose.
        rb.setActivationState(DISABLE_DEACTIVATION);
    }
    if (desc.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    if (desc.kind == BodyKind::Dynamic) {
        if (!desc.useGravity) {
            // The flag is needed as well as the zero gravity: without it, addRigidBody would give
            // the body the world's gravity on entering.
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0.f, 0.f, 0.f));
        }
        if (desc.freezeRotation) rb.setAngularFactor(0.f);
    }
    w.enterWorld(b);
    ++w.liveCount;
    return w.idOf(index);
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& w = *impl_;
    assert(!w.inStep && "bodies are removed between steps");
    Impl::Body* b = w.find(id);
    if (!b) return;
    // The order matters: the body leaves the world while its rb and shape still exist, then the
    // compound goes before the shape it points at, and the shared mesh last. A disabled body is
    // already outside and skips the first step. An unknown or stale id does nothing.
    if (b->enabled) w.leaveWorld(*b);
    b->rb.reset();
    b->offset.reset();
    b->shape.reset();
    b->mesh.reset();
    b->shapeDesc.mesh.reset();
    b->live = false;
    --w.liveCount;
    const auto index = static_cast<std::uint32_t>(b - w.slots.data());
    // A slot whose generations are used up is retired, so no id ever resolves twice.
    if (++b->generation <= kMaxGeneration) w.freeSlots.push_back(index);
}

bool PhysicsWorld::valid(BodyId id) const {
    return impl_->find(id) != nullptr;
}
std::size_t PhysicsWorld::bodyCount() const {
    return impl_->liveCount;
}

void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
    Impl::Body* b = impl_->find(id);
    if (!b) return;
    // Only the position is refused when it is not finite; a bad rotation is turned into the
    // identity by toBt. The velocity of a dynamic body is kept through the move.
    if (!finite(pose.position)) {
        log::error("physics: setPose with a non-finite position ignored");
        return;
    }
    btRigidBody& rb = *b->rb;
    // Written in place: a transform built aside is stored a float at a time and read back a row at
    // a time, which stalls on every row.
    btTransform& t = rb.getWorldTransform();
    t.setRotation(toBt(pose.rotation));
    t.setOrigin(toBt(pose.position));
    // A kinematic body's interpolation transform keeps the previous pose: the step derives its
    // velocity from it.
    if (b->kind != BodyKind::Kinematic) {
        rb.setInterpolationWorldTransform(t);
        if (b->kind == BodyKind::Dynamic) rb.activate(true);
    }
    // The bounding box is not updated here, since moving many bodies each frame would pay for
    // boxes that the step refreshes anyway.
    impl_->markDirty(*b);
}

Pose PhysicsWorld::pose(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    if (!b) return {};
    const btTransform& t = b->rb->getWorldTransform();
    return {toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

void PhysicsWorld::setScale(BodyId id, glm::vec3 scale) {
    Impl& w = *impl_;
    Impl::Body* b = w.find(id);
    if (!b || scale == b->scale || !finite(scale)) return;
    // The collider is rebuilt outside the world so no pair keeps an algorithm for the old shape.
    if (b->enabled) w.leaveWorld(*b);
    b->scale = scale;
    // The rigid body still points at the old shapes until setCollisionShape, so they are held in
    // locals that free them at the end of the function. Moving them out also keeps buildShape from
    // destroying them while it assigns the new ones.
    auto oldShape = std::move(b->shape);
    auto oldOffset = std::move(b->offset);
    w.buildShape(*b);
    b->rb->setCollisionShape(w.collider(*b));
    w.applyMass(*b);
    if (b->enabled) w.enterWorld(*b);
}

glm::vec3 PhysicsWorld::linearVelocity(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    // A kinematic body reports the velocity the step worked out from its movement; static bodies
    // and unknown ids report zero.
    return b && b->kind != BodyKind::Static ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.f);
}

void PhysicsWorld::setLinearVelocity(BodyId id, glm::vec3 v) {
    Impl::Body* b = impl_->find(id);
    // Velocity can only be set on dynamic bodies; other kinds, stale ids and non-finite values are
    // ignored without a message. The body is woken because Bullet does not move sleeping ones.
    if (!b || b->kind != BodyKind::Dynamic || !finite(v)) return;
    b->rb->setLinearVelocity(toBt(v));
    b->rb->activate(true);
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b && b->kind != BodyKind::Static ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 v) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->kind != BodyKind::Dynamic || !finite(v)) return;
    b->rb->setAngularVelocity(toBt(v));
    b->rb->activate(true);
}

void PhysicsWorld::addForce(BodyId id, glm::vec3 f, ForceMode mode) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->kind != BodyKind::Dynamic || !finite(f)) return;
    btRigidBody& rb = *b->rb;
    // Force and Acceleration are gathered and act over the next step, while Impulse and
    // VelocityChange alter the velocity at once. For mass 2, f = 10 and a step of 0.02, the speed
    // gained is 0.1 for Force, 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange.
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(toBt(f)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(toBt(f * b->mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + toBt(f)); break;
    }
    rb.activate(true);
}

void PhysicsWorld::setEnabled(BodyId id, bool on) {
    Impl::Body* b = impl_->find(id);
    if (!b || b->enabled == on) return;
    assert(!impl_->inStep);
    // A disabled body keeps its id, shape and pose and only leaves the Bullet world. If a step
    // runs meanwhile, its contacts drop out of touching, so enabling it again while it overlaps
    // something begins the contact anew.
    if (on) {
        b->enabled = true;
        impl_->enterWorld(*b);
    } else {
        impl_->leaveWorld(*b);
        b->enabled = false;
    }
}

bool PhysicsWorld::enabled(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b && b->enabled;
}

void PhysicsWorld::setLayer(BodyId id, int layer) {
    if (!layerInRange(layer)) {
        log::error("physics: layer " + std::to_string(layer) + " is not in 0..31");
        return;
    }
    Impl::Body* b = impl_->find(id);
    if (!b || b->layer == layer) return;
    // Both copies of the layer have to change before refilter, because the pair filter reads the
    // user index while the body re-enters. The old list is still found through listedLayer.
    b->layer = layer;
    b->rb->setUserIndex2(layer);
    impl_->refilter(*b);
}

int PhysicsWorld::layer(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b ? b->layer : 0;
}

std::uint64_t PhysicsWorld::user(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b ? b->user : 0;
}

glm::vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::setGravity(glm::vec3 g) {
    Impl& w = *impl_;
    w.gravity = g;
    w.world.setGravity(toBt(g));
    // Bullet only updates awake bodies; sleeping ones would wake up under the old gravity.
    for (Impl::Body& b : w.slots) {
        // Bodies made without gravity keep the flag and are passed over, so they stay weightless.
        if (!b.live || b.kind != BodyKind::Dynamic || (b.rb->getFlags() & BT_DISABLE_WORLD_GRAVITY)) continue;
        b.rb->setGravity(toBt(g));
        b.rb->activate(true);
    }
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (!layerInRange(a) || !layerInRange(b)) {
        log::error("physics: layers " + std::to_string(a) + " and " + std::to_string(b) +
                   " are not both in 0..31");
        return;
    }
    Impl& w = *impl_;
    // An unchanged setting returns early, because refiltering takes many bodies out of the world
    // and puts them back.
    if (w.collides(a, b) == collide) return;
    const auto bitA = 1u << static_cast<std::uint32_t>(a);
    const auto bitB = 1u << static_cast<std::uint32_t>(b);
    // Both rows are written to keep the matrix symmetric: layers 2 and 5 set bit 5 in row 2 and
    // bit 2 in row 5. With a equal to b the two lines write the same bit. Only bodies on these two
    // layers can have pairs that the change affects, so only they are refiltered.
    if (collide) {
        w.matrix[a] |= bitB;
        w.matrix[b] |= bitA;
    } else {
        w.matrix[a] &= ~bitB;
        w.matrix[b] &= ~bitA;
    }
    for (Impl::Body& body : w.slots)
        if (body.live && (body.layer == a || body.layer == b)) w.refilter(body);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return layerInRange(a) && layerInRange(b) && impl_->collides(a, b);
}

void PhysicsWorld::step(float dt) {
    Impl& w = *impl_;
    // Cleared before dt is checked, so a step refused for a zero, negative or non-finite dt does
    // not leave the previous events to be delivered again.
    w.events.clear();
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    w.inStep = true;
    w.applyDamping(dt);
    // No substeps: exactly one internal step of dt, and every AABB is refreshed inside it.
    const auto start = std::chrono::steady_clock::now();
    w.world.stepSimulation(dt, 0, dt);
    ++w.stats.steps;
    w.stats.bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The boxes have just been refreshed by Bullet, so the marks are dropped without updating
    // anything.
    for (std::uint32_t index : w.dirty) w.slots[index].aabbDirty = false;
    w.dirty.clear();
    w.collectContacts();
    w.inStep = false;
}

std::span<const ContactEvent> PhysicsWorld::beganThisStep() const {
    // The span looks straight into the event list, which the next step clears and refills, so it
    // must be read or copied before then.
    return impl_->events;
}
const PhysicsWorld::StepStats& PhysicsWorld::stepStats() const {
    return impl_->stats;
}

std::optional<RayHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) const {
    Impl& w = *impl_;
    const float len =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A direction without length, a distance that is not positive, or NaN in any of these counts
    // as no hit. The direction may have any other length; it is normalised below, so distances are
    // in world units.
    if (!(len > 0.f) || !std::isfinite(len) || !(maxDistance > 0.f) || !finite(origin)) return std::nullopt;
    const float reach = std::min(maxDistance, kMaxRayLength);
    const glm::vec3 dir = direction / len;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + dir * reach);
    Impl::RayCallback cb(from, to, layerMask, hitTriggers);
    const btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    // Boxes and balls are answered exactly; Bullet's convex ray test lands up to a margin off
    // their edges. Both ways of finding the candidates test them alike.
    auto test = [&](const btCollisionObject& co) {
        const Primitive p = primitiveOf(co);
        btScalar fraction;
        btVector3 normal;
        if (p.kind == Primitive::kOther)
            btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(&co),
                                            co.getCollisionShape(), co.getWorldTransform(), cb);
        else if (rayEnters(p, from, to, fraction, normal) && fraction < cb.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult hit(&co, nullptr, normal, fraction);
            cb.addSingleResult(hit, true);
        }
    };
    const bool few = w.visitFewBodies(layerMask, hitTriggers, [&](btRigidBody& rb) {
        btVector3 min, max, normal;
        rb.getCollisionShape()->getAabb(rb.getWorldTransform(), min, max);
        // Given the best fraction so far, btRayAabb turns down boxes the ray enters only beyond
        // it, which spares the exact test. It writes the entry fraction back into param, so it
        // gets a copy and not the callback's own value.
        btScalar param = cb.m_closestHitFraction;
        if (btRayAabb(from, to, min, max, param, normal)) test(rb);
        return true;
    });
    if (!few) {
        // The tree is searched by its stored boxes, so bodies moved since the last step have to be
        // refreshed first. The branch above needs no refresh because it takes boxes from current
        // poses.
        w.flushAabbs();
        BroadphaseRay visit(from, to, [&](const btBroadphaseProxy& proxy) {
            // Nothing can be nearer than a hit at the very start of the ray, so further candidates
            // are refused.
            if (cb.m_closestHitFraction == 0.f) return false;
            if (cb.needsCollision(const_cast<btBroadphaseProxy*>(&proxy)))
                test(*static_cast<const btCollisionObject*>(proxy.m_clientObject));
            return true;
        });
        w.broadphase.rayTest(from, to, visit);
    }
    if (!cb.hasHit()) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(cb.m_collisionObject->getUserIndex());
    RayHit hit;
    hit.body = w.idOf(index);
    hit.user = w.slots[index].user;
    // The fraction runs along the shortened ray, so it is multiplied by reach and not by
    // maxDistance: with a maxDistance of 50000 the reach is 10000, and a fraction of 0.25 means
    // 2500.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    btVector3 n = cb.m_hitNormalWorld;
    // A hit with a zero normal cannot be normalised, so the surface is taken to face the ray.
    hit.normal = n.length2() > 0.f ? toGlm(n.normalized()) : -dir;
    return hit;
}

void PhysicsWorld::overlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask,
                                 std::vector<BodyId>& out, bool hitTriggers) const {
    Impl& w = *impl_;
    if (!(radius > 0.f) || !finite(center)) return;
    // contactTest finds its candidates through the broadphase boxes, so they must be current. Ids
    // are appended to out, and whatever it held before stays.
    w.flushAabbs();
    w.probeShape.setUnscaledRadius(radius);
    w.probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Impl::SphereCallback cb(layerMask, hitTriggers, w, &out);
    w.world.contactTest(&w.probe, cb);
}

bool PhysicsWorld::checkSphere(glm::vec3 center, float radius, std::uint32_t layerMask,
                               bool hitTriggers) const {
    Impl& w = *impl_;
    if (!(radius > 0.f) || !finite(center)) return false;
    w.probeShape.setUnscaledRadius(radius);
    w.probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    // The null list makes the callback a yes or no test that stops at the first touching body.
    Impl::SphereCallback cb(layerMask, hitTriggers, w, nullptr);

    const btVector3 c = toBt(center), extent(radius, radius, radius);
    const btVector3 lo = c - extent, hi = c + extent;
    const bool few = w.visitFewBodies(layerMask, hitTriggers, [&](btRigidBody& rb) {
        btVector3 min, max;
        rb.getCollisionShape()->getAabb(rb.getWorldTransform(), min, max);
        // Comparing boxes first rules out distant bodies cheaply. The remaining boxes and balls
        // are answered by arithmetic alone, and only other shapes need Bullet's pair test. Layer
        // and trigger checks were already made by visitFewBodies.
        if (!TestAabbAgainstAabb2(lo, hi, min, max)) return true;
        if (const Primitive p = primitiveOf(rb); p.kind != Primitive::kOther)
            cb.found = ballTouches(p, c, radius);
        else w.world.contactPairTest(&w.probe, &rb, cb);
        return !cb.found;  // one is enough
    });
    if (!few) {
        w.flushAabbs();
        w.world.contactTest(&w.probe, cb);
    }
    return cb.found;
}

}  // namespace eng::phys
