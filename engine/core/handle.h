// Weak handles: every scene object and component owns a slot in one process-wide table; a Ref to it
// stores the slot index and the generation it had. Destroying the target bumps the generation, so a
// Ref to a destroyed target reads empty instead of dangling, even across worlds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Object;

namespace detail {
struct Slot {
    Object* ptr = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};
struct SlotTable {
    static inline std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the null slot
    static inline std::uint32_t freeHead = 0;
    static std::uint32_t acquire(Object* owner);
    static void release(std::uint32_t index);
};
}  // namespace detail

// Base of everything a Ref can point at. Copying an Object gives the copy an identity of its own.
class Object {
public:
    Object() : index_(detail::SlotTable::acquire(this)) {}
    Object(const Object&) : index_(detail::SlotTable::acquire(this)) {}
    Object& operator=(const Object&) { return *this; }  // identity is never assigned
    virtual ~Object() { detail::SlotTable::release(index_); }

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return detail::SlotTable::slots[index_].generation; }

private:
    std::uint32_t index_;
};

// Untyped part of a Ref, used by field visitors that remap or load references of any type.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* target) { reset(target); }

    Object* object() const {
        if (index_ == 0) return nullptr;
        const detail::Slot& s = detail::SlotTable::slots[index_];
        return s.generation == generation_ ? s.ptr : nullptr;
    }
    void reset(const Object* target = nullptr) {
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        } else {
            index_ = 0;
            generation_ = 0;
        }
    }
    // True when the Ref was set once and its target is gone (as opposed to never set).
    bool expired() const { return index_ != 0 && object() == nullptr; }
    bool operator==(const RefBase& o) const { return object() == o.object(); }

private:
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T>
class Ref : public RefBase {
public:
    using Target = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : RefBase(target) {}  // NOLINT: implicit like a pointer

    T* get() const { return static_cast<T*>(object()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return object() != nullptr; }
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
};

}  // namespace eng
