// Scene objects: a name, a tag, a layer, an active flag, a Transform and a list of components.
// A hidden object (or one under a hidden parent) gets no callbacks and no contacts, and its
// components' routines stop. Objects are owned by their World; hold them across frames as Ref.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

class World;

class GameObject final : public Object {
public:
    GameObject(World* world, std::string name);  // world is null for a prototype
    ~GameObject() override;
    // A template object of the content library: never in a scene, never called back.
    static std::unique_ptr<GameObject> createPrototype(std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }

    // Marked for destruction at the end of this frame (or after a delay that has run out).
    bool destroyed() const { return destroyPending_; }
    // A prototype (template) object: part of the content library, never in a scene, never called.
    bool isPrototype() const { return prototype_; }

    template <class T>
    T* addComponent();
    Component* addComponent(const ComponentType& type);
    // Attaches a copy of another object's component (fields copied, engine state fresh).
    Component* addComponentCopy(const Component& original);

    template <class T>
    T* getComponent() const;
    Component* getComponent(const ComponentType& type) const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Searches this object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Child by path ("Turret/Nozzle") or by index, as objects.
    GameObject* child(std::size_t index) const;
    GameObject* findChild(std::string_view path) const;

    // Root objects only: position among the roots of the world, for ordering.
    int rootIndex() const;

private:
    friend class Transform;
    friend class World;
    friend class Component;
    Component* attach(std::unique_ptr<Component> c);  // a new component: registered and woken if live
    void onParentChanged();
    void onSiblingOrderChanged() {}
    void refreshActiveInHierarchy(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    // Scripts, the frame loop and the pose push read the transform far more often than anything
    // below it, so it follows the object's first few words.
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool prototype_ = false;
    bool kept_ = false;  // survives scene loads
    bool inScene_ = false;
    std::size_t worldIndex_ = 0;  // position in the world's object list
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(componentType<T>()));
}

template <class T>
T* GameObject::getComponent() const {
    const detail::ComponentCast<T> as;
    for (const auto& c : components_)
        if (auto* t = as(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    const detail::ComponentCast<T> as;
    for (const auto& c : components_)
        if (auto* t = as(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_ && !prototype_) return;
    const detail::ComponentCast<T> as;
    for (const auto& c : components_)
        if (auto* t = as(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    for (Transform* child : transform_.children()) {
        child->gameObject().collectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace eng
