// Private to engine/physics (and its benchmark): what ray queries are made of. The walk along a ray
// through Bullet's broadphase boxes, and boxes and balls answered exactly: a ray meets a plain box or
// ball (perhaps off-centre) with these tests instead of Bullet's general convex ray test, which lands
// up to a few centimetres off a box's faces and edges.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include <btBulletDynamicsCommon.h>

namespace eng::phys::rays {

// A body's collider when it is a plain box or ball (perhaps off-centre), in world space: rays, and
// sphere tests over few bodies, answer those exactly instead of through Bullet's general convex
// tests. Sizes follow Bullet's: a box's margin rounds its edges for contacts, while rays see its
// full extents.
struct Primitive {
    enum Kind { kOther, kBox, kBall } kind = kOther;
    btTransform pose;
    btVector3 half{0.f, 0.f, 0.f};  // box, margin excluded
    btScalar margin = 0.f;          // box
    btScalar radius = 0.f;          // ball
};

inline Primitive primitiveOf(const btCollisionObject& co) {
    Primitive p;
    const btCollisionShape* shape = co.getCollisionShape();
    p.pose = co.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() != 1) return p;
        p.pose = p.pose * compound->getChildTransform(0);
        shape = compound->getChildShape(0);
    }
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto* box = static_cast<const btBoxShape*>(shape);
        p.kind = Primitive::kBox;
        p.half = box->getHalfExtentsWithoutMargin();
        p.margin = box->getMargin();
    } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        p.kind = Primitive::kBall;
        p.radius = static_cast<const btSphereShape*>(shape)->getRadius();
    }
    return p;
}

// The fraction along from -> to where the ray enters the primitive and the world normal there;
// a ray that starts inside does not hit, as in Bullet's convex ray test.
inline bool rayEnters(const Primitive& p, const btVector3& from, const btVector3& to, btScalar& fraction,
                      btVector3& normal) {
    if (p.kind == Primitive::kBall) {
        const btVector3 d = to - from, m = from - p.pose.getOrigin();
        const btScalar a = d.length2(), b = m.dot(d), c = m.length2() - p.radius * p.radius;
        if (c <= 0.f || b > 0.f || a <= 0.f) return false;
        const btScalar disc = b * b - a * c;
        if (disc < 0.f) return false;
        const btScalar t = (-b - std::sqrt(disc)) / a;
        if (t > 1.f) return false;
        fraction = t;
        normal = (m + d * t).normalized();
        return true;
    }
    const btVector3 half = p.half + btVector3(p.margin, p.margin, p.margin);
    const btVector3 a = p.pose.invXform(from), d = p.pose.invXform(to) - a;
    btScalar enter = -1.f, leave = 1.f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0.f || enter > 1.f) return false;
    btVector3 local(0.f, 0.f, 0.f);
    local[axis] = d[axis] > 0.f ? -1.f : 1.f;
    fraction = enter;
    normal = p.pose.getBasis() * local;
    return true;
}

// Walks the broadphase boxes a ray crosses, as btCollisionWorld::rayTest does, handing each
// body to `visit` (false stops the walk).
template <class Visit>
struct BroadphaseRay final : btBroadphaseRayCallback {
    BroadphaseRay(const btVector3& from, const btVector3& to, Visit v) : visit(std::move(v)) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.f ? BT_LARGE_FLOAT : 1.f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override { return visit(*proxy); }
    Visit visit;
};

}  // namespace eng::phys::rays
