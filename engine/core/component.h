// Components: the behaviour attached to scene objects. Every callback is optional:
//   awake (creation), onEnable, start (first frame, before the component's first physics step or
//   frame callback), fixedUpdate (physics step), update (frame), lateUpdate, onContactBegin,
//   onTriggerEnter, onDisable, onDestroy.
// A component type declares itself with ENG_COMPONENT(Type), lists its fields once in fields(), and
// its button-bindable methods in a static methods(). Switching a component off stops its frame
// callbacks but not its routines, and it still receives contacts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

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

// The component as a T, or null: what dynamic_cast gives, remembered for each exact type an
// object has when asked. Lookups by type ask about the same few types over and over, and
// dynamic_cast walks the class tree every time. The memo is keyed on typeid, the object's type at
// that moment, so an object part-way through its destructor is answered as what it is by then.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component> || !std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);
    } else {
        if (!c) return nullptr;
        struct Entry {
            const std::type_info* type = nullptr;
            bool is = false;
        };
        static std::array<Entry, 32> memo;  // one per T; a clash of two types costs a dynamic_cast
        const std::type_info* type = &typeid(*c);
        const auto key = reinterpret_cast<std::uintptr_t>(type);
        Entry& e = memo[((key >> 4) ^ (key >> 9)) % memo.size()];
        if (e.type != type) e = {type, dynamic_cast<T*>(c) != nullptr};
        return e.is ? static_cast<T*>(c) : nullptr;
    }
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
    static const ComponentType type = [] {
        ComponentType t;
        t.name = std::string(T::kTypeName);
        t.callbacks = detail::callbackMaskOf<T>();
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
        t.isInstance = [](const Component& c) -> bool { return dynamic_cast<const T*>(&c) != nullptr; };
        return t;
    }();
    return type;
}

}  // namespace eng

// Inside a component class: names the type for content and wires its type description.
#define ENG_COMPONENT(T)                                \
public:                                                 \
    static constexpr std::string_view kTypeName = #T;   \
    const ::eng::ComponentType& type() const override { \
        return ::eng::componentType<T>();               \
    }
