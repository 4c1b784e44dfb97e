// The three customization tabs (hull, turret, colour): the tab in force decides which part the
// price panel sells. Opening a tab puts every part the player does not own back to model or colour 1
// and rebuilds the tank, so the panel only ever offers owned parts plus the one being bought.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "game/garage/ui_int_selector.h"

class CustomizationSelector final : public eng::Component {
    ENG_COMPONENT(CustomizationSelector)
public:
    static inline eng::Ref<CustomizationSelector> Instance;
    eng::Ref<UIIntSelector> Hull, Turret, Color;
    std::string SelectedPartName;

    template <class V>
    void fields(V& v) {
        v("Hull", Hull);
        v("Turret", Turret);
        v("Color", Color);
        v("SelectedPartName", SelectedPartName);
    }
    template <class V>
    static void methods(V& v) {
        v("SetSelectedPart", &CustomizationSelector::SetSelectedPart);
    }

    void awake() override;
    void start() override;

    void SetSelectedPart(std::string name);
};
