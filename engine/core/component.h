// Components: the behaviour attached to scene objects. Every callback is optional:
//   awake (creation), onEnable, start (first frame, before the component's first physics step or
//   frame callback), fixedUpdate (physics step), update (frame), lateUpdate, onContactBegin,
//   onTriggerEnter, onDisable, onDestroy.
// A component type declares itself with ENG_COMPONENT(Type), lists its fields once in fields(), and
// its button-bindable methods in a static methods(). Switching a component off stops its frame
// callbacks but not its routines, and it still receives contacts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component_type.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace eng {

class GameObject;
class Transform;
class World;

struct ContactInfo {
    GameObject* other = nullptr;
    vec3 point{0.f};
};

class Component : public Object {
public:
    ~Component() override;

    virtual const ComponentType& type() const = 0;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onContactBegin(const ContactInfo&) {}
    virtual void onTriggerEnter(GameObject& /*other*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Runs the routine at once up to its first wait; it then belongs to this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Named delayed calls in game time; cancelInvoke drops every pending call of that name.
    void invoke(std::string name, float seconds, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;

    template <class T>
    T* getComponent() const;

protected:
    Component() = default;
    // A copy (instantiate) keeps the fields of the derived type but none of the engine state.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    template <class T>
    friend class detail::ComponentCast;
    friend Component* describedBaseProbe(Component*, detail::NotOf<Component>) { return nullptr; }

    void joinObject(GameObject& owner) {
        owner_ = &owner;
        lookupType_ = &type();
    }

    // type(), kept from when the component joined its object: lookups by type read it for every
    // component of every object they pass. A component being destroyed has left its object's list
    // already, so no lookup meets one half torn down.
    const ComponentType* lookupType_ = nullptr;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableNotified_ = false;  // onEnable sent and not yet matched by onDisable
    bool destroyed_ = false;
    int routineCount_ = 0;
    int invokeCount_ = 0;
    int listIndex_[3] = {-1, -1, -1};  // position in the world's update, fixed and late lists
    std::size_t startIndex_ = 0;       // position in the world's start queue while queued
    // started, enabled, on an active object and not being destroyed: the frame loop's one test.
    bool runnable_ = false;
    void refreshRunnable();
};

namespace detail {

// Engine state that a copy (instantiate) must not inherit: a copy starts from a fresh value.
template <class T>
struct Fresh {
    T value{};
    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
};

// The component as a T, or null: what dynamic_cast gives for a live component, without a cast for
// the component types themselves (an interface beside Component still needs one). A lookup makes
// one and applies it to every component it passes.
template <class T>
class ComponentCast {
public:
    ComponentCast() {
        if constexpr (kByType) wanted_ = &componentType<T>();
    }
    T* operator()(Component* c) const {
        if constexpr (std::is_same_v<T, Component>) return c;
        else if constexpr (!kByType) return dynamic_cast<T*>(c);
        else return c && c->lookupType_ && c->lookupType_->is(*wanted_) ? static_cast<T*>(c) : nullptr;
    }

private:
    static constexpr bool kByType = std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>;
    const ComponentType* wanted_ = nullptr;
};

template <class T>
T* componentAs(Component* c) {
    return ComponentCast<T>{}(c);
}

template <class T>
std::uint32_t callbackMaskOf() {
    std::uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= kCbUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) mask |= kCbFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) mask |= kCbLateUpdate;
    return mask;
}

}  // namespace detail

template <class T>
const ComponentType& componentType() {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(detail::kDescribed<T>, "a component type that is named or looked up needs ENG_COMPONENT");
    static const ComponentType type = [] {
        ComponentType t;
        t.name = std::string(T::kTypeName);
        t.callbacks = detail::callbackMaskOf<T>();
        using Base = detail::DescribedBaseOf<T>;
        if constexpr (!std::is_same_v<Base, Component>) t.base = &componentType<Base>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            t.create = []() -> Component* { return new T(); };
        }
        if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
            t.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
        }
        t.visitFields = [](Component& c, FieldVisitor& v) {
            if constexpr (HasFields<T>) visitFieldsOf(static_cast<T&>(c), v);
        };
        t.call = [](Component& c, std::string_view method, const CallArg& arg) -> bool {
            if constexpr (detail::HasMethods<T>) {
                detail::MethodCaller<T> caller{static_cast<T&>(c), method, arg};
                T::methods(caller);
                return caller.done;
            } else {
                return false;
            }
        };
        t.hasMethod = [](std::string_view method) -> bool {
            if constexpr (detail::HasMethods<T>) {
                detail::MethodFinder finder{method};
                T::methods(finder);
                return finder.found;
            } else {
                return false;
            }
        };
        return t;
    }();
    return type;
}

inline bool ComponentType::isInstance(const Component& c) const {
    return c.type().is(*this);
}

}  // namespace eng

// Inside a component class: names the type for content and wires its type description.
// Its hidden friend lets lookups by type find the class's described base (component_type.h).
#define ENG_COMPONENT(T)                                        \
public:                                                         \
    static constexpr std::string_view kTypeName = #T;           \
    const ::eng::ComponentType& type() const override {         \
        return ::eng::componentType<T>();                       \
    }                                                           \
    friend T* describedBaseProbe(T*, ::eng::detail::NotOf<T>) { \
        return nullptr;                                         \
    }
