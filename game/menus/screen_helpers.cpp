/*
 * Gives the menu screens access to the ad facade and the screen manager that tolerates either
 * being absent.
 */
#include "game/menus/screen_helpers.h"

#include "game/services/ads/my_pkg_manager.h"

namespace menus {

VornaPkg::MyPkgManager* adService() {
    return VornaPkg::MyPkgManager::Instance.get();
}

void endRewardFlow() {
    if (ZuvScreensManager* sm = screens()) sm->adReward = AdRewardType::None;
}

// The member pointer names a template without needing a manager; it is applied only after the null
// check.
eng::GameObject* createScreen(eng::Ref<eng::GameObject> ZuvScreensManager::*which) {
    ZuvScreensManager* sm = screens();
    return sm ? ZuvScreensManager::create(sm->*which) : nullptr;
}

}  // namespace menus
