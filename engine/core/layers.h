// The 32 named layers. Layers 0-5 have fixed names; content names the others (config/layers.json).
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/fields.h"

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;
    // -1 when no layer has that name.
    static int index(std::string_view name);
    static const std::string& name(int layer);
    static void setName(int layer, std::string name);
    static LayerMask mask(std::initializer_list<std::string_view> names);  // unknown names are skipped
    static void reset();                                                   // back to the fixed names only

private:
    static std::array<std::string, kCount>& names();
};

}  // namespace eng
