// Makes its object the event system's current selection whenever it is shown: a screen's choice
// of what a player most likely presses next, which its button draws with the focused look.
#pragma once

#include "engine/core/component.h"

namespace eng {

class SelectOnShow final : public Component {
    ENG_COMPONENT(SelectOnShow)
public:
    void onEnable() override;
};

}  // namespace eng
