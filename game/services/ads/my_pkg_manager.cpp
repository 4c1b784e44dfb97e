/*
 * Passes the screens' ad requests on to two network controllers and carries rewarded-video events
 * back. A request goes through the connection check, an interstitial also through the cap, and
 * then to the controller, mostly inside guarded() so that an exception stops there. One live
 * instance is set in awake; onEnable and start do nothing on another one. Loaded and earned events
 * return through static callback lists, which this object joins shortly after being enabled and
 * must leave before it goes away.
 */
#include "game/services/ads/my_pkg_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/services/device.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/google_admob_controller.h"
#include "game/services/ads/links.h"
#include "game/services/ads/tovix_ad_controller.h"

namespace VornaPkg {

namespace {

// Runs one guarded operation: whatever it raises is discarded (and logged), the caller carries on.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        eng::log::warn(std::string("ads: ") + what + " failed and was skipped: " + e.what());
    } catch (...) {
        eng::log::warn(std::string("ads: ") + what + " failed and was skipped");
    }
}

// The player's level for the interstitial cap, from 0: the regular level being played, else the
// newest open one (the complete screen opens the next level before its interstitial is due).
int playersLevel() {
    const ZuvScreensManager* sm = screens();
    const ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    // CurrentLevel counts only while LevelToLoad names the regular mode; in another mode the
    // stored LevelLock value is used instead.
    if (gm && sm && sm->LevelToLoad == "RealGamePlay") return gm->CurrentLevel;
    return GameConstants::GetContant(keys::LevelLock);
}

eng::Device* device() {
    eng::World* w = eng::World::current();
    return w ? w->system<eng::Device>() : nullptr;
}

}  // namespace

GoogleAdMobController* MyPkgManager::admob() const {
    // The reference is empty until start has run, so earlier calls fall back on the controller's
    // own Instance.
    return admobAds ? admobAds.get() : GoogleAdMobController::Instance.get();
}

TovixAdController* MyPkgManager::tovix() const {
    return tovixAds ? tovixAds.get() : TovixAdController::Instance.get();
}

void MyPkgManager::awake() {
    // This runs before the duplicate check, so a second facade also applies its log setting before
    // it is destroyed.
    if (eng::Device* d = world().system<eng::Device>()) d->setLogEnabled(enableTestAds);
    if (MyPkgManager* live = Instance.get(); live && live != this) {
        world().destroy(this);
        return;
    }
    Instance = this;
    world().keepAcrossLoads(&gameObject());
}

void MyPkgManager::onEnable() {
    // A duplicate must not subscribe, or one event would be handled twice.
    if (Instance.get() != this) return;
    guarded("enabling the ad facade", [this] { startRoutine(SubscribeAfterEnable()); });
}

eng::Routine MyPkgManager::SubscribeAfterEnable() {
    co_await eng::realSeconds(0.1f);
    // Switched off again meanwhile: onDisable has nothing to remove, so nothing is added.
    if (!enabled() || subscribed_) co_return;
    subscribed_ = true;
    isAdmobRewardedLoad.add(this, [this] { IsAdmobRewardedLoaded(); });
    isAdmobRewardedEarned.add(this, [this] { AdmobRewardedComplete(); });
}

void MyPkgManager::onDisable() {
    guarded("disabling the ad facade", [this] {
        isAdmobRewardedLoad.remove(this);
        isAdmobRewardedEarned.remove(this);
        subscribed_ = false;
    });
}

void MyPkgManager::onDestroy() {
    // The lists are static and outlive this object, and the callbacks capture this, so they have
    // to be removed here.
    isAdmobRewardedLoad.remove(this);
    isAdmobRewardedEarned.remove(this);
    GiveEarnedReward.remove(this);
    // A destroyed duplicate must leave the live facade's Instance in place.
    if (Instance.get() == this) Instance = nullptr;
}

void MyPkgManager::start() {
    if (Instance.get() != this) return;
    guarded("starting the ad facade", [this] {
        admobAds = GoogleAdMobController::Instance.get();
        tovixAds = TovixAdController::Instance.get();
        // Interstitial and rewarded video are requested now because the ready checks and show
        // calls come later and need something loaded.
        if (TovixAdController* t = tovixAds.get()) {
            t->LoadTovixInterstitial();
            t->LoadTovixRewardedAd();
        }
        if (auto* a = world().system<eng::Analytics>()) a->initialise();
    });
}

bool MyPkgManager::IsInternetAvailable() const {
    const eng::Device* d = device();
    // With no device system the answer is online, so requests still go ahead.
    return !d || d->reachability() != eng::Reachability::NotReachable;
}

void MyPkgManager::ShowAdmobBanner(std::string pos) {
    if (!IsInternetAvailable()) return;
    // This call is not guarded: an exception from the controller reaches the screen that asked.
    if (GoogleAdMobController* a = admob()) a->RequestBannerAd(std::move(pos));
    eng::log::info("2A");
}

void MyPkgManager::HideAdmobBanner() {
    if (!IsInternetAvailable()) return;
    if (GoogleAdMobController* a = admob()) a->DestroyBannerAd();
}

void MyPkgManager::ShowAdmobRect() {
    if (!IsInternetAvailable()) return;
    guarded("ShowAdmobRect", [this] {
        if (GoogleAdMobController* a = admob()) a->RequestRectAd();
    });
}

void MyPkgManager::HideAdmobRect() {
    if (!IsInternetAvailable()) return;
    guarded("HideAdmobRect", [this] {
        if (GoogleAdMobController* a = admob()) a->DestroyRectAd();
    });
}

bool MyPkgManager::interstitialAllowed(InterstitialPlacement at) const {
    // Both networks share this one cap, so an interstitial from either delays the next from both.
    // Time is real time, which the game's time scale does not stretch.
    const std::optional<std::string> why =
        cap_.heldBack(adConfig(&world()).interstitials, at, playersLevel(), world().time().realTime());
    if (!why) return true;
    eng::log::info("ads: the " + std::string(placementName(at)) + " interstitial is held back: " + *why);
    return false;
}

void MyPkgManager::interstitialShown() {
    cap_.shown(world().time().realTime());
}

void MyPkgManager::ShowAdmobInterstitial() {
    ShowAdmobInterstitial(InterstitialPlacement::Other);
}

void MyPkgManager::ShowAdmobInterstitial(InterstitialPlacement at) {
    if (!IsInternetAvailable() || !interstitialAllowed(at)) return;
    guarded("ShowAdmobInterstitial", [this] {
        GoogleAdMobController* a = admob();
        // The waiting time starts only when the controller reports that an interstitial went up; a
        // failed attempt leaves the cap unchanged.
        if (a && a->ShowInterstitialAd()) interstitialShown();
    });
}

void MyPkgManager::ShowTovixInterstitial() {
    if (!IsInternetAvailable() || !interstitialAllowed(InterstitialPlacement::Other)) return;
    guarded("ShowTovixInterstitial", [this] {
        TovixAdController* t = tovix();
        if (t && t->ShowTovixInterstitial()) interstitialShown();
    });
}

void MyPkgManager::ShowAdmobRewardedVideo(std::string str) {
    guarded("ShowAdmobRewardedVideo", [&] {
        // Stored ahead of the connection check, so the name changes even when nothing can be
        // shown.
        MyGlobalValues::rewardType = std::move(str);
        if (!IsInternetAvailable()) return;
        GoogleAdMobController* a = admob();
        if (a && a->rewardedAd) a->ShowRewardedAd();
        // Cleared whether or not a video was there to show; IsAdmobRewardedLoaded sets it again at
        // the next load event. Offline, the return above leaves it as it was.
        isAdmobRewardedLoaded = false;
    });
}

void MyPkgManager::ShowTovixRewardedVideo(std::string str) {
    if (!IsInternetAvailable()) return;
    guarded("ShowTovixRewardedVideo", [&] {
        MyGlobalValues::rewardType = std::move(str);
        if (TovixAdController* t = tovix()) t->ShowTovixRewardedAd();
    });
}

void MyPkgManager::ShowRewardedAdmobElseTovix(std::string str) {
    if (!IsInternetAvailable()) return;
    guarded("ShowRewardedAdmobElseTovix", [&] {
        MyGlobalValues::rewardType = std::move(str);
        // The primary video goes first if its load event has arrived; otherwise the second network
        // is asked directly. With neither ready nothing is shown.
        if (isAdmobRewardedLoaded) ShowAdmobRewardedVideo("doublecoin");
        else if (CheckIfTovixRewardedReady()) ShowTovixRewardedVideo("doublecoin");
    });
}

void MyPkgManager::ShowRewardedTovixElseAdmob(std::string str) {
    if (!IsInternetAvailable()) return;
    guarded("ShowRewardedTovixElseAdmob", [&] {
        MyGlobalValues::rewardType = std::move(str);
        // The same choice in the opposite order: the primary video is used only when the second
        // network has none ready.
        if (CheckIfTovixRewardedReady()) ShowTovixRewardedVideo("doublecoin");
        else if (isAdmobRewardedLoaded) ShowAdmobRewardedVideo("doublecoin");
    });
}

bool MyPkgManager::CheckIfAdmobRewardedReady() const {
    // A video that has loaded still counts as not ready while the device is offline.
    return IsInternetAvailable() && isAdmobRewardedLoaded;
}

bool MyPkgManager::CheckIfTovixInterstitialReady() const {
    TovixAdController* t = tovix();
    // The pointer may be null when no controller is alive, so it is tested before the call; the
    // answer is then false.
    return IsInternetAvailable() && t && t->IsTovixInterstitialReady();
}

bool MyPkgManager::CheckIfTovixRewardedReady() const {
    TovixAdController* t = tovix();
    return IsInternetAvailable() && t && t->IsTovixRewardedReady();
}

void MyPkgManager::Rateus() {
    if (!IsInternetAvailable()) return;
    // The running app's own identifier is used, and the link still has to pass the gate in
    // openStorePage.
    if (const eng::Device* d = device()) openStorePage(d->packageIdentifier());
}

void MyPkgManager::AdmobRewardedComplete() {
    // Reached through isAdmobRewardedEarned, so an event raised while the facade is unsubscribed
    // is not passed on.
    GiveEarnedReward.raise("admob");
}

void MyPkgManager::TovixRewardedComplete() {}

void MyPkgManager::IsAdmobRewardedLoaded() {
    isAdmobRewardedLoaded = true;
}

const PlacementSwitches& placements() {
    // Static, so the reference returned when no controller exists stays valid.
    static const PlacementSwitches off;
    // The controller is itself a PlacementSwitches, so callers get a reference into the live
    // object: they see later changes but must not keep it past the controller's life.
    if (MyPkgManager* m = MyPkgManager::Instance.get())
        if (GoogleAdMobController* a = m->admobAds.get()) return *a;
    if (GoogleAdMobController* a = GoogleAdMobController::Instance.get()) return *a;
    return off;
}

}  // namespace VornaPkg
