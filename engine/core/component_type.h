// Run-time description of a component type: its name (as content spells it), how to create and
// copy it, its field list and bindable methods, which per-frame callbacks it overrides (so the
// frame loop only visits components that have work to do), and the described type it derives from
// (so a lookup by type follows a short chain of pointers instead of asking dynamic_cast).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/fields.h"

namespace eng {

class Component;
class GameObject;

enum CallbackBits : std::uint32_t {
    kCbUpdate = 1u << 0,
    kCbFixedUpdate = 1u << 1,
    kCbLateUpdate = 1u << 2,
};

struct ComponentType {
    std::string name;
    std::uint32_t callbacks = 0;
    Component* (*create)() = nullptr;
    Component* (*clone)(const Component&) = nullptr;
    void (*visitFields)(Component&, FieldVisitor&) = nullptr;
    // Calls a bindable method by name with an argument; false when there is none that fits.
    bool (*call)(Component&, std::string_view method, const CallArg&) = nullptr;
    bool (*hasMethod)(std::string_view method) = nullptr;
    // The nearest described type this one derives from; null when that is Component itself.
    const ComponentType* base = nullptr;

    // This type or one derived from it.
    bool is(const ComponentType& t) const {
        for (const ComponentType* k = this; k; k = k->base)
            if (k == &t) return true;
        return false;
    }
    // The component is of this type or derives from it.
    bool isInstance(const Component& c) const;
};

template <class T>
const ComponentType& componentType();

// Types that content may name. The game and the engine register theirs once at start-up.
class ComponentRegistry {
public:
    template <class T>
    static void add() {
        addType(componentType<T>());
    }
    static const ComponentType* find(std::string_view name);
    static const std::vector<const ComponentType*>& all();

private:
    static void addType(const ComponentType& t);
};

template <class T>
RefTarget refTargetOf() {
    if constexpr (std::is_same_v<T, GameObject>) return RefTarget{};
    else return RefTarget{&componentType<T>()};
}

namespace detail {

template <class Method>
struct MethodTraits;
template <class C>
struct MethodTraits<void (C::*)()> {
    static bool call(C& c, void (C::*m)(), const CallArg&) {
        (c.*m)();
        return true;
    }
};
template <class C, class A>
struct MethodTraits<void (C::*)(A)> {
    using Arg = std::remove_cvref_t<A>;
    static bool call(C& c, void (C::*m)(A), const CallArg& a) {
        if constexpr (std::is_same_v<Arg, int>) {
            if (a.kind != CallArg::Kind::Int) return false;
            (c.*m)(a.i);
        } else if constexpr (std::is_same_v<Arg, float>) {
            if (a.kind == CallArg::Kind::Float) (c.*m)(a.f);
            else if (a.kind == CallArg::Kind::Int) (c.*m)(static_cast<float>(a.i));
            else return false;
        } else if constexpr (std::is_same_v<Arg, bool>) {
            if (a.kind != CallArg::Kind::Bool) return false;
            (c.*m)(a.b);
        } else if constexpr (std::is_same_v<Arg, std::string> || std::is_same_v<Arg, std::string_view>) {
            if (a.kind != CallArg::Kind::String) return false;
            (c.*m)(a.s);
        } else if constexpr (std::is_same_v<Arg, GameObject*>) {
            if (a.kind != CallArg::Kind::Object) return false;
            (c.*m)(a.object.get());
        } else {
            static_assert(sizeof(Arg) == 0, "unsupported bindable argument type");
        }
        return true;
    }
};

template <class T>
struct MethodCaller {
    T& self;
    std::string_view wanted;
    const CallArg& arg;
    bool done = false;
    template <class M>
    void operator()(std::string_view name, M method) {
        if (done || name != wanted) return;
        done = MethodTraits<M>::call(self, method, arg);
    }
};

struct MethodFinder {
    std::string_view wanted;
    bool found = false;
    template <class M>
    void operator()(std::string_view name, M) {
        if (name == wanted) found = true;
    }
};

template <class T>
concept HasMethods = requires(T& t, MethodFinder& f) {
    T::methods(f);
};

// The nearest described base of a component type, found at compile time. Component and every
// class declared with ENG_COMPONENT carry a hidden friend `describedBaseProbe(X*, NotOf<X>)`, which
// argument-dependent lookup finds for any class derived from X. Asked with a T* and a value that
// converts to NotOf<X> for every X but T, overload resolution picks the nearest of T's described
// bases, as a pointer converts better to a nearer base.
template <class X>
struct NotOf {};
template <class T>
struct AnyBut {
    template <class X>
    requires(!std::is_same_v<X, T>) operator NotOf<X>() const { return {}; }
};
struct AnyOf {
    template <class X>
    operator NotOf<X>() const {
        return {};
    }
};
template <class T>
using DescribedBaseOf =
    std::remove_pointer_t<decltype(describedBaseProbe(static_cast<T*>(nullptr), AnyBut<T>{}))>;
// T itself carries ENG_COMPONENT (not only one of its bases).
template <class T>
inline constexpr bool kDescribed =
    std::is_same_v<T, std::remove_pointer_t<decltype(describedBaseProbe(static_cast<T*>(nullptr), AnyOf{}))>>;

// Gives a component as a T, or null: what dynamic_cast gives for a live component (component.h).
template <class T>
class ComponentCast;

template <class T>
std::uint32_t callbackMaskOf();

}  // namespace detail
}  // namespace eng
