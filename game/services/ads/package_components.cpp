/*
 * Turns button presses and component events into calls on the ad manager, the store and policy
 * links, the scene loader and the analytics functions. Ad requests go through facade(), which is
 * asked again for each call and may return null, in which case the request is dropped silently. A
 * rewarded request has two parts, a reward type stored in a global and a show call. Menu hears
 * about earned rewards through the manager's GiveEarnedReward event, which it joins only while
 * enabled.
 */
#include "game/services/ads/package_components.h"

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/core/loading.h"
#include "game/services/ads/links.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

namespace VornaPkg {

namespace {
// Null while no manager is set as Instance, so callers test the result and fetch it afresh instead
// of storing it.
MyPkgManager* facade() {
    return MyPkgManager::Instance.get();
}
}  // namespace

// ---------------------------------------------------------------------------------------------

void AdsCall::HandleBanner(bool isShow) {
    if (MyPkgManager* m = facade()) {
        if (isShow) m->ShowAdmobBanner("bottom");
        else m->HideAdmobBanner();
    }
}

void AdsCall::HandleRect(bool isShow) {
    if (MyPkgManager* m = facade()) {
        if (isShow) m->ShowAdmobRect();
        else m->HideAdmobRect();
    }
}

void AdsCall::ShowAdmobInterstitial() {
    if (MyPkgManager* m = facade()) m->ShowAdmobInterstitial();
}

void AdsCall::ShowTovixInterstitial() {
    if (MyPkgManager* m = facade()) m->ShowTovixInterstitial();
}

// The type in str travels only through the global: the show call gets the fixed text "doublecoin"
// whatever str holds. The global is written first, so it is already in place when the show call
// runs, and it changes even when there is no manager to show an ad.
void AdsCall::HandleRewarded(std::string str) {
    MyGlobalValues::rewardType = std::move(str);
    if (MyPkgManager* m = facade()) m->ShowRewardedAdmobElseTovix("doublecoin");
}

void AdsCall::RateUs() {
    if (const auto* d = world().system<eng::Device>()) openStorePage(d->packageIdentifier());
}

void AdsCall::PrivacyPolicy() {
    openPrivacyPolicy();
}

void AdsCall::MoreGames() {
    openAllowedLink("");
}

void AdsCall::CustomEvent(std::string eventName) {
    analytics::design(eventName);
}

// PackageLevel adds one to the zero-based selectedLvl, so 4 is reported as "Level5". The complete
// and fail events read the same global when they are called, so selectedLvl must not change in
// between if they are to match this start.
void AdsCall::StartEvent() {
    analytics::progression(analytics::Status::Start,
                           analytics::text::PackageLevel(MyGlobalValues::selectedLvl));
}

void AdsCall::CompleteEvent() {
    analytics::progression(analytics::Status::Complete,
                           analytics::text::PackageLevel(MyGlobalValues::selectedLvl));
}

void AdsCall::FailEvent() {
    analytics::progression(analytics::Status::Fail,
                           analytics::text::PackageLevel(MyGlobalValues::selectedLvl));
}

// ---------------------------------------------------------------------------------------------

void OpenAppAdHandler::awake() {
    // The manager must already be set when this awake runs, because the request is made once and
    // not repeated. The two switches are tested independently, so both formats, one or neither may
    // be asked for.
    MyPkgManager* m = facade();
    if (!m) return;
    if (placements().BannerAd) m->ShowAdmobBanner("bottom");
    if (placements().BigBannerAd) m->ShowAdmobRect();
}

// ---------------------------------------------------------------------------------------------

void Splash::awake() {
    startRoutine(LoadAdScene());
}

// The wait suspends only this routine, so awake returns at once and frames go on running. The
// scene is then loaded asynchronously for the same reason.
eng::Routine Splash::LoadAdScene() {
    co_await eng::realSeconds(1.5f);
    world().scenes().loadAsync("MyAds");
}

// ---------------------------------------------------------------------------------------------

void Menu::onEnable() {
    // The handler captures this, so it must not outlive the panel. Registering under this as the
    // key lets onDisable remove exactly this handler.
    MyPkgManager::GiveEarnedReward.add(this, [this](const std::string& id) { GiveReward(id); });
}

void Menu::onDisable() {
    MyPkgManager::GiveEarnedReward.remove(this);
}

// Only displays the name and pays nothing; the label is optional.
void Menu::GiveReward(const std::string& networkId) {
    if (statusText) statusText->setText(networkId);
}

void Menu::ShowBanner() {
    if (MyPkgManager* m = facade()) m->ShowAdmobBanner("bottom");
}
void Menu::HideBanner() {
    if (MyPkgManager* m = facade()) m->HideAdmobBanner();
}
void Menu::ShowRect() {
    if (MyPkgManager* m = facade()) m->ShowAdmobRect();
}
void Menu::HideRect() {
    if (MyPkgManager* m = facade()) m->HideAdmobRect();
}
void Menu::ShowInterstitial() {
    if (MyPkgManager* m = facade()) m->ShowAdmobInterstitial();
}
void Menu::ShowTovixInterstitial() {
    if (MyPkgManager* m = facade()) m->ShowTovixInterstitial();
}
// Unlike AdsCall::HandleRewarded, this leaves MyGlobalValues::rewardType as it was.
void Menu::ShowRewarded() {
    if (MyPkgManager* m = facade()) m->ShowAdmobRewardedVideo("doublecoin");
}
void Menu::ShowTovixRewarded() {
    if (MyPkgManager* m = facade()) m->ShowTovixRewardedVideo("doublecoin");
}
void Menu::ShowLoading() {
    if (MyLoading* l = MyLoading::Instance.get()) l->ShowLoading("", false, false);
}

}  // namespace VornaPkg
