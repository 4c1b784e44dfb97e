// The cross-promotion banner: its children are the promoted apps' pictures, named "0", "1", ...;
// one is shown at a time and the next replaces it every 3 seconds of real time (so it keeps
// turning while the game is paused). Pressing a picture opens that app's store page.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace VornaPkg {

class InHouseAds final : public eng::Component {
    ENG_COMPONENT(InHouseAds)
public:
    std::vector<std::string> linkStr;  // the promoted apps' package identifiers, by picture index
    bool isRandom = false;
    int adCounter = 0;

    template <class V>
    void fields(V& v) {
        v("linkStr", linkStr);
        v("isRandom", isRandom);
        v("adCounter", adCounter);
    }
    template <class V>
    static void methods(V& v) {
        v("OpenLink", &InHouseAds::OpenLink);
    }

    void onEnable() override;
    // Opens the store page of the picture just pressed (the event system's current selection); a
    // press on anything whose name is not a picture index of linkStr is ignored.
    void OpenLink();

private:
    eng::Routine SwapAds();
};

}  // namespace VornaPkg
