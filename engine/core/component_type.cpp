/*
 * Keeps program-wide lists of component types and asset types, searched front to back, and runs
 * the calls bound in a CallList. The lists hold bare pointers, so a description must outlive every
 * lookup, as the static inside componentType() does. Bound calls go through the target's own type,
 * not these lists.
 */
#include "engine/core/component_type.h"

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace eng {
namespace {
std::vector<const ComponentType*>& registry() {
    static std::vector<const ComponentType*> types;
    return types;
}
}  // namespace

void ComponentRegistry::addType(const ComponentType& t) {
    // Duplicates are told by address, so two types sharing a name both enter and find() gives the
    // earlier one.
    for (const ComponentType* existing : registry())
        if (existing == &t) return;
    registry().push_back(&t);
}

const ComponentType* ComponentRegistry::find(std::string_view name) {
    for (const ComponentType* t : registry())
        if (t->name == name) return t;
    return nullptr;
}

const std::vector<const ComponentType*>& ComponentRegistry::all() {
    return registry();
}

void CallList::invoke() const {
    // Copies: a call may destroy or rebind the owner of this list.
    std::vector<PersistentCall> persistent = calls;
    auto listeners = listeners_;
    for (const PersistentCall& call : persistent) {
        auto* target = static_cast<Component*>(call.target.object());
        if (!target) continue;
        // False also when the argument does not fit: an int method given a Float is not run and
        // logs this warning, while a float method accepts an Int.
        if (!target->type().call(*target, call.method, call.arg))
            log::warn("no method " + call.method + " on " + target->type().name);
    }
    for (const auto& fn : listeners)
        if (fn) fn();
}

}  // namespace eng

#include "engine/core/asset_type.h"

namespace eng {
namespace {
std::vector<const AssetType*>& assetTypes() {
    static std::vector<const AssetType*> types;
    return types;
}
}  // namespace

void AssetTypes::addType(const AssetType& t) {
    // One description per kind: a later one is ignored.
    for (const AssetType* e : assetTypes())
        if (e->kind == t.kind) return;
    assetTypes().push_back(&t);
}

const AssetType* AssetTypes::find(AssetKind kind) {
    for (const AssetType* e : assetTypes())
        if (e->kind == kind) return e;
    return nullptr;
}

const AssetType* AssetTypes::find(std::string_view kindName) {
    for (const AssetType* e : assetTypes())
        if (kindName == e->name) return e;
    return nullptr;
}

}  // namespace eng
