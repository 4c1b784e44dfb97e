// The ad package's facade: every screen asks for ads through here, never a network directly.
// Every operation does nothing while the device is offline.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"

namespace VornaPkg {

class GoogleAdMobController;
class TovixAdController;

class MyPkgManager final : public eng::Component {
    ENG_COMPONENT(MyPkgManager)
public:
    static inline eng::Ref<MyPkgManager> Instance;

    void ShowAdmobBanner(std::string pos);
    void HideAdmobBanner();
    void ShowAdmobRect();
    void HideAdmobRect();
    void ShowAdmobInterstitial();
    void ShowAdmobRewardedVideo(std::string str);
};

// The primary network controller's placement switches, read by the screens at their call sites.
struct PlacementSwitches {
    bool OpenAppInt = false, PauseInter = false, WinInter = false, FailInter = false, ExitAd = false,
         BannerAd = false, BigBannerAd = false, EnableLevelWinVideoAd = false;
};
// The live controller's switches, or all off when there is no ad scene.
const PlacementSwitches& placements();

}  // namespace VornaPkg
