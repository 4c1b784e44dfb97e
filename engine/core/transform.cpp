/*
 * Keeps local poses, derives world poses from them on demand, and edits the links of the tree.
 * Each pose setter turns its input into a local pose and calls markDirty(), which stamps the
 * transform and its subtree and leaves their matrices stale. localToWorld() later rebuilds a stale
 * matrix, climbing through stale parents first. A link has two sides, parent_ and the parent's
 * children_, and both have to change together.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace eng {

void Transform::markChildrenDirty(std::uint64_t stamp) {
    // Iterative walk: deep hierarchies must not recurse. Each child is marked when its parent is
    // visited; only children with children of their own go on the stack, so leaves (most objects)
    // are never pushed.
    Transform* stack[64];
    std::vector<Transform*> overflow;
    int top = 0;
    const Transform* t = this;
    while (true) {
        for (Transform* c : t->children_) {
            c->worldDirty_ = true;
            c->changeStamp_ = stamp;
            if (c->children_.empty()) continue;
            if (top < 64) stack[top++] = c;
            else overflow.push_back(c);
        }
        // The order of the visits does not matter, because a child is marked before it goes on
        // either list.
        if (!overflow.empty()) {
            t = overflow.back();
            overflow.pop_back();
        } else if (top > 0) {
            t = stack[--top];
        } else {
            break;
        }
    }
}

void Transform::setLocalPosition(vec3 p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(quat r) {
    localRotation_ = unitRotation(r);
    markDirty();
}
void Transform::setLocalScale(vec3 s) {
    localScale_ = s;
    markDirty();
}
void Transform::setLocalPose(vec3 p, quat r) {
    localPosition_ = p;
    localRotation_ = unitRotation(r);
    markDirty();
}

const mat4& Transform::rebuildWorld() const {
    // Translation * rotation * scale, written out: the same numbers without two full products.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    const mat4 local(vec4(r[0] * localScale_.x, 0.f), vec4(r[1] * localScale_.y, 0.f),
                     vec4(r[2] * localScale_.z, 0.f), vec4(localPosition_, 1.f));
    // A stale parent rebuilds itself in this call, so the recursion stops at the first ancestor
    // whose matrix is current, or at the root.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldDirty_ = false;
    return world_;
}

vec3 Transform::positionFromParent() const {
    // The translation column of parent * local, summed in the order the full product sums it,
    // so the result is the very float the world matrix will hold.
    const mat4& pw = parent_->localToWorld();
    // With an unrotated parent at x = 10 scaled by 2 and a local x of 3, this gives 2 * 3 + 10 =
    // 16.
    return vec3(pw[0]) * localPosition_.x + vec3(pw[1]) * localPosition_.y + vec3(pw[2]) * localPosition_.z +
           vec3(pw[3]) * 1.f;
}

quat Transform::rotationBelowParents() const {
    quat r = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) r = p->localRotation_ * r;
    return r;
}

vec3 Transform::lossyScale() const {
    vec3 s = localScale_;
    // Multiplies per axis and ignores the rotations in between: 3 under a parent of 2 gives 6 on
    // that axis, even where the child is turned.
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::setPosition(vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(quat r) {
    // For unit quaternions the conjugate is the inverse, so this takes the parent's rotation out
    // of r.
    localRotation_ = unitRotation(parent_ ? glm::conjugate(parent_->rotation()) * r : r);
    markDirty();
}

void Transform::setPose(vec3 p, quat r) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = unitRotation(glm::conjugate(parent_->rotation()) * r);
    } else {
        localPosition_ = p;
        localRotation_ = unitRotation(r);
    }
    markDirty();
}

void Transform::rotate(vec3 axis, float degrees, bool selfSpace) {
    quat q = angleAxis(degrees, axis);
    // Multiplied on the right, q turns about the object's own axes; on the left, about the
    // world's.
    if (selfSpace) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotateAround(vec3 point, vec3 axis, float degrees) {
    quat q = angleAxis(degrees, axis);
    vec3 p = point + q * (position() - point);
    setPose(p, q * rotation());
}

void Transform::lookAt(vec3 target, vec3 up) {
    vec3 d = target - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(lookRotation(d, up));
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // The search has to succeed, since erasing at end() is undefined: whoever sets parent_ must
    // also add to the parent's children_.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->isChildOf(*this))) return;  // would make a cycle
    // Read under the old parent, because all three depend on parent_, which changes below.
    vec3 p = position();
    quat r = rotation();
    vec3 s = lossyScale();
    detachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->inverseTransformPoint(p);
            localRotation_ = unitRotation(glm::conjugate(parent_->rotation()) * r);
            vec3 ps = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 2 becomes 3; an axis where the parent's
            // is 0 takes the world value undivided.
            localScale_ = vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y,
                               ps.z != 0 ? s.z / ps.z : s.z);
        } else {
            localPosition_ = p;
            localRotation_ = r;
            localScale_ = s;
        }
    }
    // Needed even when the local pose is kept, since a new parent moves the world pose.
    markDirty();
    owner_->onParentChanged();
}

int Transform::siblingIndex() const {
    if (!parent_) return owner_->rootIndex();
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal: of three siblings two are left, so 2 is the last place, and the
    // huge index of setAsLastSibling() lands there.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    owner_->onSiblingOrderChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B" finds the same as "A/B", and an empty path gives
        // this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // The first child of that name is taken with no way back: if only a later namesake holds
        // the rest of the path, the result is null.
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace eng
