/*
 * Requests, shows and replaces the primary network's banners, rectangles, interstitials and
 * rewarded video, and pays the reward a video has earned. The first three kinds have three slots
 * each, and a failed load moves on to the next slot until the third has failed. Interstitials fall
 * back to the other ad controller when no slot can show one. Waking takes the static Instance,
 * fills in the unit identifiers and then starts the network, whose callback makes the first
 * requests. An earned reward passes the checks in HandleUserEarnedReward() before GetReward() pays
 * it at the end of the frame.
 */
#include "game/services/ads/google_admob_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/reward_payments.h"
#include "game/services/ads/tovix_ad_controller.h"
#include "game/services/analytics/analytics_catalogue.h"

namespace VornaPkg {

using eng::AdPosition;
using eng::AdSize;

namespace {

// An identifier already set on the component wins over the one in the settings file.
void fillIfEmpty(std::string& field, const std::string& configured) {
    if (field.empty()) field = configured;
}

MyPkgManager* facade() {
    return MyPkgManager::Instance.get();
}

}  // namespace

void GoogleAdMobController::applyConfig() {
    const AdConfig::Primary& c = adConfig(&world()).primary;
    fillIfEmpty(bannerId1, c.bannerIds[0]);
    fillIfEmpty(bannerId2, c.bannerIds[1]);
    fillIfEmpty(bannerId3, c.bannerIds[2]);
    fillIfEmpty(rectId1, c.rectIds[0]);
    fillIfEmpty(rectId2, c.rectIds[1]);
    fillIfEmpty(rectId3, c.rectIds[2]);
    fillIfEmpty(intersitialId1, c.interstitialIds[0]);
    fillIfEmpty(intersitialId2, c.interstitialIds[1]);
    fillIfEmpty(intersitialId3, c.interstitialIds[2]);
    fillIfEmpty(intersitialVideoId1, c.interstitialVideoIds[0]);
    fillIfEmpty(intersitialVideoId2, c.interstitialVideoIds[1]);
    fillIfEmpty(intersitialVideoId3, c.interstitialVideoIds[2]);
    fillIfEmpty(rewardedId, c.rewardedId);
    // Unlike the identifiers above, the test devices are replaced even if some were set before.
    requestConfiguration.testDeviceIds = c.testDeviceIds;
}

void GoogleAdMobController::awake() {
    // A second ad scene's copy stays inert: the live controller keeps serving.
    if (GoogleAdMobController* live = Instance.get(); live && live != this) {
        // Returning before Instance is assigned keeps the live controller registered, and this
        // copy never starts the network or requests an ad.
        world().destroy(this);
        return;
    }
    Instance = this;
    // This must run before the network is initialized, because the requests made from its callback
    // read the unit identifiers.
    applyConfig();
    iOSAppPauseOnBackground = true;
    requestConfiguration.tagForChildDirectedTreatment = "unspecified";
    eng::PrimaryAdNetwork* net = network();
    if (!net) {
        eng::log::warn("ads: no primary ad network; the primary controller stays idle");
        return;
    }
    // The network calls back from the frame loop, which is the main thread here; the handle keeps
    // a controller that went away from being called.
    eng::Ref<GoogleAdMobController> self = this;
    net->initialize([self] {
        GoogleAdMobController* c = self.get();
        if (!c) return;
        // The facade's enableLogs also decides about test ads. It is copied before the two
        // requests because each request picks its unit when the ad is created; without a facade
        // enableTestAds keeps its value.
        if (MyPkgManager* m = facade()) c->enableTestAds = m->enableLogs;
        c->RequestInterstitialAd();
        c->RequestAndLoadRewardedAd();
    });
}

void GoogleAdMobController::onDestroy() {
    // Views and ads go with the controller, so none of their callbacks can reach it afterwards.
    for (int slot = 1; slot <= 3; ++slot) {
        view(Strip::Banner, slot).reset();
        view(Strip::Rect, slot).reset();
        interstitial(slot).reset();
    }
    rewardedAd.reset();
    // The check matters for a second copy that is destroyed while another controller is
    // registered: it must not clear the live one's Instance.
    if (Instance.get() == this) Instance = nullptr;
}

// Null when the world has no primary network, so each caller checks before creating an ad.
eng::PrimaryAdNetwork* GoogleAdMobController::network() const {
    return world().system<eng::PrimaryAdNetwork>();
}

// A copy stays in lastRequest, and the next request of whatever ad kind overwrites it.
AdRequestData GoogleAdMobController::CreateAdRequest() {
    AdRequestData r;
    r.tagForChildDirectedTreatment = "no";
    r.extras["color_bg"] = "9B30FF";
    lastRequest = r;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Banners and rectangles

bool GoogleAdMobController::bannerSize(std::string_view type, AdSize& size) {
    // The names are matched exactly, including case. An unknown or empty one returns false and
    // leaves `size` unchanged.
    if (type == "banner") size = AdSize::banner();
    else if (type == "SmartBanner") size = kSmartBanner;
    else if (type == "MediumRectangle") size = AdSize::mediumRectangle();
    else if (type == "IABBanner") size = AdSize::fullBanner();
    else if (type == "LeaderboardBanner") size = AdSize::leaderboard();
    else return false;
    return true;
}

AdPosition GoogleAdMobController::bannerPosition(std::string_view pos) {
    if (pos == "center") return AdPosition::Center;
    if (pos == "bottomright") return AdPosition::BottomRight;
    if (pos == "bottom") return AdPosition::Bottom;
    if (pos == "bottomleft") return AdPosition::BottomLeft;
    if (pos == "topleft") return AdPosition::TopLeft;
    if (pos == "topright") return AdPosition::TopRight;
    // Text that matches none of the names above, the empty string included, puts the banner at the
    // top.
    return AdPosition::Top;
}

// Slots count from 1, and a number other than 1 or 2 selects the third view. The result is a
// reference, so callers can replace the stored view through it.
std::shared_ptr<eng::BannerView>& GoogleAdMobController::view(Strip strip, int slot) {
    if (strip == Strip::Banner) return slot == 1 ? bannerView1 : slot == 2 ? bannerView2 : bannerView3;
    return slot == 1 ? rectView1 : slot == 2 ? rectView2 : rectView3;
}

bool& GoogleAdMobController::viewLoaded(Strip strip, int slot) {
    if (strip == Strip::Banner)
        return slot == 1 ? isBannerView1Loaded : slot == 2 ? isBannerView2Loaded : isBannerView3Loaded;
    return slot == 1 ? isRectView1Loaded : slot == 2 ? isRectView2Loaded : isRectView3Loaded;
}

const std::string& GoogleAdMobController::stripId(Strip strip, int slot) const {
    if (strip == Strip::Banner) return slot == 1 ? bannerId1 : slot == 2 ? bannerId2 : bannerId3;
    return slot == 1 ? rectId1 : slot == 2 ? rectId2 : rectId3;
}

// Loads one banner or rectangle slot and shows it as soon as it arrives. If slot 1 fails, its
// callback requests slot 2, and a failure there requests slot 3; a failure of slot 3 ends the
// chain. Rectangles keep the fixed size and corner set below, while banners take theirs from
// BannerAdType and BannerPos.
void GoogleAdMobController::requestStrip(Strip strip, int slot) {
    std::shared_ptr<eng::BannerView>& v = view(strip, slot);
    // The old view goes before the type and network checks, so a request that stops at one of them
    // still removes the slot's previous banner.
    if (v) {
        v->destroy();
        v.reset();
    }
    AdSize size = AdSize::mediumRectangle();
    AdPosition position = AdPosition::BottomLeft;
    if (strip == Strip::Banner) {
        if (!bannerSize(BannerAdType, size)) return;  // no banner type configured: no banner
        position = bannerPosition(BannerPos);
    }
    eng::PrimaryAdNetwork* net = network();
    if (!net) return;
    // In test mode the three slots share one test unit, for rectangles too, and the configured
    // identifiers are not used.
    std::string unit =
        enableTestAds ? std::string(eng::PrimaryAdNetwork::kTestBannerUnit) : stripId(strip, slot);
    v = net->createBanner(unit, size, position);
    // The callback is stored inside the view, so a shared pointer captured there would make the
    // view own itself and never be freed. The weak one also yields nothing once the view has been
    // replaced.
    std::weak_ptr<eng::BannerView> weak = v;
    v->onLoaded = [this, strip, slot, weak] {
        // The facade has one flag per strip kind, not per slot, so the latest slot to load or fail
        // decides its value.
        if (MyPkgManager* m = facade())
            (strip == Strip::Banner ? m->isAdmobBannerLoaded : m->isAdmobRectLoaded) = true;
        viewLoaded(strip, slot) = true;
        if (auto banner = weak.lock()) banner->show();
    };
    v->onFailedToLoad = [this, strip, slot](const eng::AdError&) {
        if (MyPkgManager* m = facade())
            (strip == Strip::Banner ? m->isAdmobBannerLoaded : m->isAdmobRectLoaded) = false;
        viewLoaded(strip, slot) = false;
        if (slot < 3) requestStrip(strip, slot + 1);
    };
    v->onOpening = [] {};
    CreateAdRequest();
    v->load();
}

void GoogleAdMobController::RequestBannerAd(std::string pos) {
    // The position is stored rather than passed on, so the fallback slots and the requests for
    // banners 2 and 3 use it as well.
    BannerPos = std::move(pos);
    requestStrip(Strip::Banner, 1);
}
void GoogleAdMobController::RequestBannerAd2() {
    requestStrip(Strip::Banner, 2);
}
void GoogleAdMobController::RequestBannerAd3() {
    requestStrip(Strip::Banner, 3);
}
void GoogleAdMobController::RequestRectAd() {
    requestStrip(Strip::Rect, 1);
}
void GoogleAdMobController::RequestRectAd2() {
    requestStrip(Strip::Rect, 2);
}
void GoogleAdMobController::RequestRectAd3() {
    requestStrip(Strip::Rect, 3);
}

// The fallback may have filled a later slot, so all three are cleared, not just the first.
void GoogleAdMobController::DestroyBannerAd() {
    for (int slot = 1; slot <= 3; ++slot)
        if (auto& v = view(Strip::Banner, slot)) {
            v->destroy();
            v.reset();
        }
}

void GoogleAdMobController::DestroyRectAd() {
    for (int slot = 1; slot <= 3; ++slot)
        if (auto& v = view(Strip::Rect, slot)) {
            v->destroy();
            v.reset();
        }
}

// ---------------------------------------------------------------------------------------------
// Interstitials

std::shared_ptr<eng::InterstitialAd>& GoogleAdMobController::interstitial(int slot) {
    return slot == 1 ? interstitialAd1 : slot == 2 ? interstitialAd2 : interstitialAd3;
}

bool& GoogleAdMobController::interstitialLoaded(int slot) {
    return slot == 1 ? isInterstitial1Loaded : slot == 2 ? isInterstitial2Loaded : isInterstitial3Loaded;
}

// Replaces the ad in this slot and starts its load; nothing is shown until ShowInterstitialAd() is
// called. Failures move from slot 1 to 2 to 3 and then stop, as with the banners.
void GoogleAdMobController::requestInterstitial(int slot) {
    std::shared_ptr<eng::InterstitialAd>& ad = interstitial(slot);
    if (ad) {
        ad->destroy();
        ad.reset();
    }
    const ZuvScreensManager* sm = screens();
    // The choice between video and plain units is made when the ad is requested, not when it is
    // shown. An ad requested before the level was complete therefore stays a plain one even if it
    // appears afterwards.
    const bool video = sm && sm->IsLevelComplete && EnableLevelWinVideoAd;
    const std::string n = std::to_string(slot);
    std::string configured;
    if (video) {
        eng::log::info("Interstitial " + n + " Video Loaded");
        configured = slot == 1 ? intersitialVideoId1 : slot == 2 ? intersitialVideoId2 : intersitialVideoId3;
    } else {
        eng::log::info("Interstitial " + n + " Loaded");
        configured = slot == 1 ? intersitialId1 : slot == 2 ? intersitialId2 : intersitialId3;
    }
    eng::PrimaryAdNetwork* net = network();
    if (!net) return;
    ad = net->createInterstitial(enableTestAds ? std::string(eng::PrimaryAdNetwork::kTestInterstitialUnit)
                                               : configured);
    ad->onLoaded = [this, slot] { interstitialLoaded(slot) = true; };
    ad->onFailedToLoad = [this, slot](const eng::AdError&) {
        interstitialLoaded(slot) = false;
        if (slot < 3) requestInterstitial(slot + 1);
    };
    // The time scale is saved at opening, not at the request, because the game may have been
    // paused or resumed in between.
    ad->onOpening = [this] { timeScaleUnderAd_ = world().time().timeScale(); };
    ad->onClosed = [this] {
        RequestInterstitialAd();
        // The game gets back the time it had when the ad opened: a pause screen or the challenge's
        // dialog under the ad stays frozen, play goes on.
        world().time().setTimeScale(timeScaleUnderAd_);
    };
    CreateAdRequest();
    ad->load();
}

void GoogleAdMobController::RequestInterstitialAd() {
    requestInterstitial(1);
}
void GoogleAdMobController::RequestInterstitialAd2() {
    requestInterstitial(2);
}
void GoogleAdMobController::RequestInterstitialAd3() {
    requestInterstitial(3);
}

// Tries the slots in order, then the other ad controller, and returns whether one of them showed
// an ad.
bool GoogleAdMobController::ShowInterstitialAd() {
    bool shown = false;
    // The lowest loaded slot wins. If slot 1 has not loaded but slots 2 and 3 have, slot 2 is
    // shown and the loop ends, which leaves slot 3 for later.
    for (int slot = 1; slot <= 3 && !shown; ++slot)
        if (interstitialLoaded(slot) && interstitial(slot)) {
            interstitial(slot)->show();
            shown = true;
        }
    // The fallback is part of this request, which the facade has let through already.
    if (!shown) {
        MyPkgManager* m = facade();
        // The controller linked in the facade is preferred; the static Instance serves when there
        // is no facade or it has no link.
        TovixAdController* t = m && m->tovixAds ? m->tovixAds.get() : TovixAdController::Instance.get();
        if (t) shown = t->ShowTovixInterstitial();
    }
    // Only the primary slots count here, so a reload is scheduled even when the fallback has just
    // shown its own ad.
    if (!isInterstitial1Loaded && !isInterstitial2Loaded && !isInterstitial3Loaded)
        startRoutine(RetryInterstitials());
    return shown;
}

eng::Routine GoogleAdMobController::RetryInterstitials() {
    co_await eng::realSeconds(5.f);
    // The reload begins at slot 1 and can run through the whole fallback chain again.
    RequestInterstitialAd();
}

// ---------------------------------------------------------------------------------------------
// Rewarded video and the reward dispatch

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    // Rewarded videos have a single slot, so storing the new ad drops this controller's hold on
    // the previous one.
    eng::PrimaryAdNetwork* net = network();
    if (!net) return;
    rewardedAd = net->createRewarded(enableTestAds ? std::string(eng::PrimaryAdNetwork::kTestRewardedUnit)
                                                   : rewardedId);
    rewardedAd->onLoaded = [] {
        if (MyPkgManager::isAdmobRewardedLoad.hasSubscribers()) MyPkgManager::isAdmobRewardedLoad.raise();
    };
    rewardedAd->onUserEarnedReward = [this](const eng::Reward&) { HandleUserEarnedReward(); };
    rewardedAd->onClosed = [this] { RequestAndLoadRewardedAd(); };
    rewardedAd->onOpening = [] {};
    rewardedAd->onFailedToLoad = [this](const eng::AdError&) { RequestAndLoadRewardedAd(); };
    rewardedAd->onFailedToShow = [](const eng::AdError&) {};
    CreateAdRequest();
    rewardedAd->load();
}

void GoogleAdMobController::ShowRewardedAd() {
    if (!rewardedAd) return;
    // The show is counted and its scene recorded before show() runs, so a reward raised from
    // inside that call already finds both values.
    ++rewardedShows_;
    rewardedShowScene_ = world().scenes().loadCount();
    rewardedAd->show();
}

// Lets at most one reward through for each counted show. The first show makes rewardedShows_ 1,
// and its reward sets rewardedShowPaid_ to 1; a repeated event then finds 1 == 1 and is refused.
// The next show raises the count to 2, which opens the way for one more.
void GoogleAdMobController::HandleUserEarnedReward() {
    if (rewardedShows_ == 0) {
        eng::log::warn("ads: a reward was earned without a rewarded video shown; nothing is paid");
        return;
    }
    if (rewardedShowPaid_ == rewardedShows_) {
        eng::log::warn("ads: a second reward for the same rewarded video; nothing is paid");
        return;
    }
    // The show is marked before the scene check, so a reward refused because the scene has changed
    // cannot be paid by a repeated event either.
    rewardedShowPaid_ = rewardedShows_;
    // The load count is compared, not a scene name: 4 at the show and 5 now means the screen that
    // asked may be gone, so nothing is paid.
    if (world().scenes().loadCount() != rewardedShowScene_) {
        eng::log::warn("ads: the scene that asked for the rewarded video has gone; nothing is paid");
        return;
    }
    startRoutine(GetReward());
}

eng::Routine GoogleAdMobController::GetReward() {
    // The reward kind is read only after this wait, so a flow that endRewardFlow() ends earlier in
    // the same frame pays nothing.
    co_await eng::endOfFrame();
    ZuvScreensManager* sm = screens();
    if (!sm) co_return;
    // The payment ends the reward's flow: a later video pays only what its own button asks for.
    const AdRewardType kind = sm->adReward;
    // Clearing comes before the payment so that a new kind set by the paying code is not wiped out
    // afterwards.
    sm->adReward = AdRewardType::None;
    using analytics::Status;
    namespace text = analytics::text;
    switch (kind) {
    case AdRewardType::DoubleReward:
        // In each case the analytics event is sent before the payment is tried, so it is recorded
        // even when nobody is there to pay.
        analytics::progression(Status::Start, text::DoubleCashRewardGranted);
        if (RewardPayments::DoubleRewardClaim) RewardPayments::DoubleRewardClaim();
        else eng::log::warn("ads: nothing pays the doubled reward");
        break;
    case AdRewardType::Revive:
        analytics::progression(Status::Start, text::RevivePlayerRewardGranted);
        // Revive and bullets go straight to the game manager, while the two cash rewards go
        // through the slots that the menus fill.
        if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->Revive();
        break;
    case AdRewardType::CashReward:
        analytics::progression(Status::Start, text::GiveCashRewardGranted);
        // The amount is fixed here; the slot's function receives it and decides how it is paid.
        if (RewardPayments::CashPrice) RewardPayments::CashPrice(300);
        else eng::log::warn("ads: nothing pays the cash reward");
        break;
    case AdRewardType::MoreBullets:
        analytics::progression(Status::Start, text::MoreBulletsRewardGranted);
        if (ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get()) gm->AddMoreBullets();
        break;
    // With AdRewardType::None no reward was pending, so the routine ends without an event or a
    // payment.
    default: break;
    }
}

}  // namespace VornaPkg
