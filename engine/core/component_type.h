// Run-time description of a component type: its name (as content spells it), how to create and
// copy it, its field list and bindable methods, and which per-frame callbacks it overrides (so the
// frame loop only visits components that have work to do).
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
    bool (*isInstance)(const Component&) = nullptr;  // the component is of this type or derives from it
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

template <class T>
std::uint32_t callbackMaskOf();

}  // namespace detail
}  // namespace eng
