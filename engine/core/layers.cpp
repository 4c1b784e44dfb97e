/*
 * Keeps one process-wide table of 32 layer names and turns names into indices and bit masks.
 * Lookups and edits share a static array that is filled on first use, so a rename shows in the
 * next lookup.
 */
#include "engine/core/layers.h"

namespace eng {

std::array<std::string, Layers::kCount>& Layers::names() {
    static std::array<std::string, kCount> n = [] {
        std::array<std::string, kCount> init;
        init[0] = "Default";
        init[1] = "TransparentFX";
        init[2] = "Ignore Raycast";
        init[4] = "Water";
        init[5] = "UI";
        return init;
    }();
    return n;
}

int Layers::index(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
    // slot 3 in the starting table.
    if (name.empty()) return -1;
    auto& n = names();
    for (int i = 0; i < kCount; ++i)
        if (n[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::name(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return names()[static_cast<std::size_t>(layer)];
}

void Layers::setName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return;
    names()[static_cast<std::size_t>(layer)] = std::move(name);
}

LayerMask Layers::mask(std::initializer_list<std::string_view> list) {
    LayerMask m;
    for (std::string_view n : list) {
        int i = index(n);
        // With the starting names, "Water" and "UI" set bits 4 and 5, value 48.
        if (i >= 0) m.bits |= 1u << i;
    }
    return m;
}

void Layers::reset() {
    auto& n = names();
    for (int i = 6; i < kCount; ++i)
        if (i != 4) n[static_cast<std::size_t>(i)].clear();
    n[3].clear();
}

}  // namespace eng
