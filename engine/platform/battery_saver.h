// The battery saver: a saved switch ("BatterySaver", 1 on) that halves how often the window draws
// (30 pictures a second) while the game still steps every 1/60 s, and the settings screen's button
// that flips it. The switch belongs to the platform, not to the game: the game never reads it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace eng {

class Store;

inline constexpr const char* kBatterySaverKey = "BatterySaver";
bool batterySaverOn(const Store& store);

// Shows the switch's state on its label and flips it on a click (bind Button.onClick to Switch).
class BatterySaverSwitch final : public Component {
    ENG_COMPONENT(BatterySaverSwitch)
public:
    Ref<Text> label;
    std::string onText = "BATTERY SAVER: ON";
    std::string offText = "BATTERY SAVER: OFF";
    template <class V>
    void fields(V& v) {
        v("label", label);
        v("onText", onText);
        v("offText", offText);
    }
    template <class V>
    static void methods(V& v) {
        v("Switch", &BatterySaverSwitch::Switch);
    }
    void start() override;
    void Switch();

private:
    void show(bool on);
};

void registerPlatformTypes();

}  // namespace eng
