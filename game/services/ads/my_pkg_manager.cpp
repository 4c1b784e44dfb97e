#include "game/services/ads/my_pkg_manager.h"

namespace VornaPkg {

// The networks arrive with the ad package; until then every request is a no-op.
void MyPkgManager::ShowAdmobBanner(std::string) {}
void MyPkgManager::HideAdmobBanner() {}
void MyPkgManager::ShowAdmobRect() {}
void MyPkgManager::HideAdmobRect() {}
void MyPkgManager::ShowAdmobInterstitial() {}
void MyPkgManager::ShowAdmobRewardedVideo(std::string) {}

const PlacementSwitches& placements() {
    static const PlacementSwitches off;
    return off;
}

}  // namespace VornaPkg
