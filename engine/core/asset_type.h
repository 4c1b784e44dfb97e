// How content creates assets of each kind: a factory and the asset's field list, registered once
// per kind by the module that defines the asset class (graphics for materials, audio for clips...).
#pragma once

#include <memory>

#include "engine/core/fields.h"

namespace eng {

struct AssetType {
    AssetKind kind;
    const char* name;  // as content spells the kind: "material", "sprite", ...
    std::unique_ptr<Asset> (*create)() = nullptr;
    void (*visitFields)(Asset&, FieldVisitor&) = nullptr;
};

class AssetTypes {
public:
    // T: an Asset with `static constexpr AssetKind kKind`, `static constexpr const char* kKindName`,
    // a default constructor and a fields() list.
    template <class T>
    static void add() {
        static const AssetType type{T::kKind, T::kKindName,
                                    []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); },
                                    [](Asset& a, FieldVisitor& v) {
                                        if constexpr (HasFields<T>) visitFieldsOf(static_cast<T&>(a), v);
                                    }};
        addType(type);
    }
    static const AssetType* find(AssetKind kind);
    static const AssetType* find(std::string_view kindName);

private:
    static void addType(const AssetType& t);
};

}  // namespace eng
