// The field visitor: each component (and each plain record it holds) lists its fields once,
//   template <class V> void fields(V& v) { v("moveSpeed", moveSpeed); v("Base", Base); }
// and that one list serves content loading, reference remapping on instantiate, and inspection.
// FieldVisitor is the type-erased side; visitFields() adapts a typed list to it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class GameObject;
class Component;
struct ComponentType;

// A set of layers (bit i = layer i).
struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask all() { return {0xffffffffu}; }
    static LayerMask of(int layer) { return {1u << layer}; }
};

// Colour as linear RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Assets are shared, immutable content (materials, sprites, clips, meshes, animation clips) that
// live as long as the content library; fields hold plain pointers to them.
enum class AssetKind { Material, Sprite, AudioClip, Mesh, AnimationClip, Font };
class Asset {
public:
    virtual ~Asset() = default;
    virtual AssetKind kind() const = 0;
    std::string name;
};
template <class A>
struct AssetRef {
    const A* ptr = nullptr;
    const A* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const AssetRef&) const = default;
};

// What a reference field may point at: a scene object, or a component of a given type.
struct RefTarget {
    const ComponentType* component = nullptr;  // null: a GameObject
};

// A persistent call bound in content (a button's click, an animation event): target component,
// method name and an optional argument. Runtime listeners are added by code and are not copied.
struct CallArg {
    enum class Kind { None, Int, Float, String, Bool, Object } kind = Kind::None;
    int i = 0;
    float f = 0;
    std::string s;
    bool b = false;
    Ref<GameObject> object;
};
struct PersistentCall {
    RefBase target;  // a component
    const ComponentType* targetType = nullptr;
    std::string method;
    CallArg arg;
};
class CallList {
public:
    CallList() = default;
    CallList(const CallList& o) : calls(o.calls) {}
    CallList& operator=(const CallList& o) {
        calls = o.calls;
        return *this;
    }
    std::vector<PersistentCall> calls;
    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void invoke() const;  // persistent calls first, then listeners, in order

private:
    std::vector<std::function<void()>> listeners_;
};

class ArrayAccess;
class StructAccess;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void visit(std::string_view, bool&) {}
    virtual void visit(std::string_view, int&) {}
    virtual void visit(std::string_view, float&) {}
    virtual void visit(std::string_view, std::string&) {}
    virtual void visit(std::string_view, vec2&) {}
    virtual void visit(std::string_view, vec3&) {}
    virtual void visit(std::string_view, vec4&) {}
    virtual void visit(std::string_view, quat&) {}
    virtual void visit(std::string_view, Color&) {}
    virtual void visit(std::string_view, LayerMask&) {}
    virtual void visitEnum(std::string_view, int&, std::span<const std::string_view> /*names*/) {}
    virtual void visitRef(std::string_view, RefBase&, RefTarget) {}
    virtual void visitAsset(std::string_view, const Asset*&, AssetKind) {}
    virtual void visitCalls(std::string_view, CallList&) {}
    virtual void visitArray(std::string_view, ArrayAccess&) {}
    virtual void visitStruct(std::string_view, StructAccess&) {}
};

class ArrayAccess {
public:
    virtual ~ArrayAccess() = default;
    virtual std::size_t size() const = 0;
    virtual void resize(std::size_t n) = 0;
    virtual void visitElement(std::size_t i, FieldVisitor& v) = 0;
};

class StructAccess {
public:
    virtual ~StructAccess() = default;
    virtual void visitFields(FieldVisitor& v) = 0;
};

// Enums used as fields provide their names in declaration order through ADL:
//   constexpr std::span<const std::string_view> enumNames(MyEnum);
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumNames(e);
};

struct FieldAdapter;
template <class T>
concept HasFields = requires(T& t, FieldAdapter& a) {
    t.fields(a);
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};

template <class T>
RefTarget refTargetOf();

template <class F>
void visitField(FieldVisitor& v, std::string_view name, F& f);

template <class T>
class ArrayAccessOf final : public ArrayAccess {
public:
    explicit ArrayAccessOf(std::vector<T>& vec) : vec_(vec) {}
    std::size_t size() const override { return vec_.size(); }
    void resize(std::size_t n) override { vec_.resize(n); }
    void visitElement(std::size_t i, FieldVisitor& v) override { visitField(v, {}, vec_[i]); }

private:
    std::vector<T>& vec_;
};

template <class S>
class StructAccessOf final : public StructAccess {
public:
    explicit StructAccessOf(S& s) : s_(s) {}
    void visitFields(FieldVisitor& v) override;

private:
    S& s_;
};

// The callable handed to a fields() list.
struct FieldAdapter {
    FieldVisitor& visitor;
    template <class F>
    void operator()(std::string_view name, F& f) const {
        visitField(visitor, name, f);
    }
};

template <class S>
void StructAccessOf<S>::visitFields(FieldVisitor& v) {
    FieldAdapter a{v};
    s_.fields(a);
}

template <class F>
void visitField(FieldVisitor& v, std::string_view name, F& f) {
    if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                  std::is_same_v<F, std::string> || std::is_same_v<F, vec2> || std::is_same_v<F, vec3> ||
                  std::is_same_v<F, vec4> || std::is_same_v<F, quat> || std::is_same_v<F, Color> ||
                  std::is_same_v<F, LayerMask>) {
        v.visit(name, f);
    } else if constexpr (NamedEnum<F>) {
        int value = static_cast<int>(f);
        v.visitEnum(name, value, enumNames(f));
        f = static_cast<F>(value);
    } else if constexpr (IsRef<F>::value) {
        v.visitRef(name, f, refTargetOf<typename F::Target>());
    } else if constexpr (IsAssetRef<F>::value) {
        using A = std::remove_const_t<std::remove_pointer_t<decltype(f.ptr)>>;
        const Asset* p = f.ptr;
        v.visitAsset(name, p, A::kKind);
        f.ptr = static_cast<const A*>(p);
    } else if constexpr (std::is_same_v<F, CallList>) {
        v.visitCalls(name, f);
    } else if constexpr (IsVector<F>::value) {
        ArrayAccessOf<typename F::value_type> access(f);
        v.visitArray(name, access);
    } else if constexpr (HasFields<F>) {
        StructAccessOf<F> access(f);
        v.visitStruct(name, access);
    } else {
        static_assert(sizeof(F) == 0, "unsupported field type");
    }
}

// Visits every field of an object that has a fields() list.
template <class T>
void visitFieldsOf(T& object, FieldVisitor& v) {
    FieldAdapter a{v};
    object.fields(a);
}

}  // namespace eng
