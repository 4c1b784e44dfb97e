/*
 * Hands out and recycles handle slots through a free list linked by index, where 0 means empty and
 * the latest freed goes first.
 */
#include "engine/core/handle.h"

namespace eng::detail {

std::uint32_t SlotTable::acquire(Object* owner) {
    std::uint32_t index = freeHead;
    if (index != 0) {
        freeHead = slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].ptr = owner;
    return index;
}

void SlotTable::release(std::uint32_t index) {
    Slot& s = slots[index];
    s.ptr = nullptr;
    // Refs holding the old generation stop matching, even after reuse.
    ++s.generation;
    s.nextFree = freeHead;
    freeHead = index;
}

}  // namespace eng::detail
