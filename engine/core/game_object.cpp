/*
 * Attaches components to scene objects, tears objects down, and carries the active state through
 * the hierarchy. Both ways of adding a component end in attach(), which tells the world only when
 * the object is in a scene. setActive() and onParentChanged() both end in
 * refreshActiveInHierarchy(), which works out the combined state and passes it to the children. A
 * prototype has no world, so world_ is used only behind a check.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

GameObject::GameObject(World* world, std::string name)
    : world_(world), transform_(*this), name_(std::move(name)), prototype_(world == nullptr) {}

std::unique_ptr<GameObject> GameObject::createPrototype(std::string name) {
    return std::make_unique<GameObject>(nullptr, std::move(name));
}

GameObject::~GameObject() {
    // Components go first, in order: they may still look at their object while being destroyed.
    // Each leaves the list before its destructor runs, so no lookup finds one half torn down.
    for (auto& c : components_) c.reset();
    components_.clear();
    transform_.detachFromParent();
    // Children are not destroyed here; clearing the pointer keeps them from reaching a destroyed
    // transform.
    for (Transform* c : transform_.children_) c->parent_ = nullptr;
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::warn("layer " + std::to_string(layer) + " out of range for '" + name_ + "'");
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    transform_.markDirty();  // systems that sync on transform changes pick the new layer up too
}

Component* GameObject::addComponent(const ComponentType& type) {
    if (!type.create) {
        log::error("component type " + type.name + " cannot be created");
        return nullptr;
    }
    return attach(std::unique_ptr<Component>(type.create()));
}

Component* GameObject::addComponentCopy(const Component& original) {
    if (!original.type().clone) {
        log::error("component type " + original.type().name + " cannot be copied");
        return nullptr;
    }
    return attach(std::unique_ptr<Component>(original.type().clone(original)));
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    // Must precede the world calls: it sets the owner and the type pointer that lookups read.
    c->joinObject(*this);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (!prototype_ && inScene_) {
        world_->registerComponent(*raw);
        if (activeInHierarchy_) world_->activateComponent(*raw);
    }
    return raw;
}

Component* GameObject::getComponent(const ComponentType& type) const {
    // The destructor's reset() empties a slot before the component's own destructor runs, so a
    // lookup made from there meets null entries.
    for (const auto& c : components_)
        if (c && type.isInstance(*c)) return c.get();
    return nullptr;
}

GameObject* GameObject::child(std::size_t index) const {
    Transform* t = transform_.child(index);
    return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::findChild(std::string_view path) const {
    Transform* t = transform_.find(path);
    return t ? &t->gameObject() : nullptr;
}

int GameObject::rootIndex() const {
    if (!world_) return 0;
    auto roots = world_->roots();
    auto it = std::find(roots.begin(), roots.end(), this);
    // 0 means the first root, but also an object that is not a root.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_.parent();
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    refreshActiveInHierarchy(parentActive);
}

void GameObject::onParentChanged() {
    Transform* p = transform_.parent();
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    refreshActiveInHierarchy(parentActive);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged value ends the walk, since children depend on this object only through this
    // flag: switching an object on under an inactive parent gives false again and touches nothing
    // below.
    if (now == activeInHierarchy_) return;
    // Set before the world is told, so a component attached from a callback sees the new state.
    activeInHierarchy_ = now;
    if (inScene_ && !prototype_) {
        // Indexed because a callback may add a component and reallocate the vector, which would
        // invalidate iterators.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            c.refreshRunnable();
            if (now) world_->activateComponent(c);
            else world_->deactivateComponent(c);
        }
    }
    // Copy: callbacks above may re-parent children.
    std::vector<Transform*> kids = transform_.children();
    for (Transform* c : kids) c->gameObject().refreshActiveInHierarchy(now);
}

}  // namespace eng
