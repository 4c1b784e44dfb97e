// Reference remapping for copies: every reference (and bound call target) that points at an
// original listed in the map is pointed at its copy; anything else is left as it is.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/fields.h"

namespace eng {

// Originals and their copies. A copy fills it as it goes, then sorts it once (sortRemap) for the
// lookups of every reference it holds: cheaper than a hash map for the few dozen entries of a copy.
using RemapEntry = std::pair<const Object*, Object*>;
using RemapTable = std::vector<RemapEntry>;

inline void sortRemap(RemapTable& map) {
    std::sort(map.begin(), map.end(), [](const RemapEntry& a, const RemapEntry& b) {
        return std::less<const Object*>()(a.first, b.first);
    });
}

class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const RemapTable& sorted) : map_(sorted) {}
    void visitRef(std::string_view, RefBase& ref, RefTarget) override { remap(ref); }
    void visitCalls(std::string_view, CallList& calls) override {
        for (PersistentCall& c : calls.calls) {
            remap(c.target);
            remap(c.arg.object);
        }
    }
    void visitArray(std::string_view, ArrayAccess& a) override {
        for (std::size_t i = 0; i < a.size(); ++i) a.visitElement(i, *this);
    }
    void visitStruct(std::string_view, StructAccess& s) override { s.visitFields(*this); }

private:
    void remap(RefBase& ref) {
        const Object* target = ref.object();
        if (!target) return;
        auto it = std::lower_bound(
            map_.begin(), map_.end(), target,
            [](const RemapEntry& e, const Object* t) { return std::less<const Object*>()(e.first, t); });
        if (it != map_.end() && it->first == target) ref.reset(it->second);
    }
    const RemapTable& map_;
};

}  // namespace eng
