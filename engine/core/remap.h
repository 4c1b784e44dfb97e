// Reference remapping for copies: every reference (and bound call target) that points at an
// original listed in the map is pointed at its copy; anything else is left as it is.
#pragma once

#include <unordered_map>

#include "engine/core/fields.h"

namespace eng {

using RemapTable = std::unordered_map<const Object*, Object*>;

class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const RemapTable& map) : map_(map) {}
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
        Object* target = ref.object();
        if (!target) return;
        auto it = map_.find(target);
        if (it != map_.end()) ref.reset(it->second);
    }
    const RemapTable& map_;
};

}  // namespace eng
