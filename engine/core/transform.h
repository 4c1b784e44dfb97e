// Position, rotation and scale of a scene object, relative to its parent, with ordered children.
// The world matrix is cached and invalidated for the whole subtree on every change; `changeStamp`
// rises on every change of the world pose so that systems (physics, rendering) can sync cheaply.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    vec3 localPosition() const { return localPosition_; }
    quat localRotation() const { return localRotation_; }
    vec3 localScale() const { return localScale_; }
    vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalPosition(vec3 p);
    void setLocalRotation(quat r);
    void setLocalScale(vec3 s);
    void setLocalEulerAngles(vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }
    void setLocalPose(vec3 p, quat r);

    // A root's world position is its local one, and a child's is one column of its world matrix:
    // neither needs that matrix built, which a change to the child would throw away again.
    vec3 position() const {
        return !parent_ ? localPosition_ : worldDirty_ ? positionFromParent() : vec3(world_[3]);
    }
    quat rotation() const { return parent_ ? rotationBelowParents() : localRotation_; }
    vec3 eulerAngles() const { return quatToEuler(rotation()); }
    vec3 lossyScale() const;
    void setPosition(vec3 p);
    void setRotation(quat r);
    void setEulerAngles(vec3 degrees) { setRotation(eulerToQuat(degrees)); }
    void setPose(vec3 p, quat r);

    // Cached: only a changed transform (or one below it) pays for the product.
    const mat4& localToWorld() const { return worldDirty_ ? rebuildWorld() : world_; }
    mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    vec3 transformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1.f)); }
    vec3 inverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1.f)); }
    vec3 transformDirection(vec3 d) const { return rotation() * d; }
    vec3 inverseTransformDirection(vec3 d) const { return glm::inverse(rotation()) * d; }
    vec3 forward() const { return rotation() * vec3(0, 0, 1); }
    vec3 right() const { return rotation() * vec3(1, 0, 0); }
    vec3 up() const { return rotation() * vec3(0, 1, 0); }

    void translate(vec3 worldOffset) { setPosition(position() + worldOffset); }
    // Turns about an axis given in local space (selfSpace) or world space.
    void rotate(vec3 axis, float degrees, bool selfSpace = true);
    void rotateAround(vec3 point, vec3 axis, float degrees);
    void lookAt(vec3 target, vec3 up = {0, 1, 0});

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept, else the local pose is kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;
    // Child by path of names separated by '/', searched from this transform ("Turret/Nozzle").
    Transform* find(std::string_view path) const;

    std::uint64_t changeStamp() const { return changeStamp_; }
    // Rises whenever any transform anywhere changes.
    static std::uint64_t globalStamp() { return stampCounter_; }

private:
    friend class GameObject;
    friend class World;
    // A new stamp and a stale world matrix for this transform and everything below it.
    void markDirty() {
        const std::uint64_t stamp = ++stampCounter_;
        worldDirty_ = true;
        changeStamp_ = stamp;
        if (!children_.empty()) markChildrenDirty(stamp);
    }
    void markChildrenDirty(std::uint64_t stamp);
    void detachFromParent();
    vec3 positionFromParent() const;
    quat rotationBelowParents() const;
    const mat4& rebuildWorld() const;

    GameObject* owner_;
    // Read for every body at every push, and set with every move: kept in the first cache line with
    // the local pose.
    std::uint64_t changeStamp_ = 1;
    mutable bool worldDirty_ = true;
    vec3 localPosition_{0.f};
    quat localRotation_{1.f, 0.f, 0.f, 0.f};
    vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable mat4 world_{1.f};
    static inline std::uint64_t stampCounter_ = 1;
};

}  // namespace eng
