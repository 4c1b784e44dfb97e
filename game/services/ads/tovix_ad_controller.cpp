/*
 * Drives the secondary ad network for one live controller, reached through Instance. awake settles
 * which controller is live and fills in the identifiers, then onEnable attaches it as listener and
 * starts the network. After that, callers ask whether a placement is ready, show it, and the next
 * ad is requested straight away. Results come back through onFinish, which tells the ad manager
 * about a finished video. Without a network system the calls do nothing or return false.
 */
#include "game/services/ads/tovix_ad_controller.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/my_pkg_manager.h"

namespace VornaPkg {

using eng::SecondaryAdNetwork;

void TovixAdController::awake() {
    // A second controller destroys itself and returns before touching Instance, so the first one
    // stays live.
    if (TovixAdController* live = Instance.get(); live && live != this) {
        world().destroy(this);
        return;
    }
    Instance = this;
    const AdConfig::Secondary& c = adConfig(&world()).secondary;
    // Values set on the component win; the configuration fills only the empty ones.
    if (tovixAdsId.empty()) tovixAdsId = c.gameId;
    if (intrPlacementId.empty()) intrPlacementId = c.interstitialPlacement;
    if (rewardedPlacementId.empty()) rewardedPlacementId = c.rewardedPlacement;
}

SecondaryAdNetwork* TovixAdController::network() const {
    return world().system<SecondaryAdNetwork>();
}

void TovixAdController::initialise() {
    SecondaryAdNetwork* net = network();
    if (!net) return;
    // After awake the identifier is still empty only if the configuration's gameId is empty too.
    if (tovixAdsId.empty()) net->initialize(adConfig(&world()).secondary.defaultGameId, true);
    else net->initialize(tovixAdsId, false);
}

void TovixAdController::onEnable() {
    // Keeps a duplicate that awake has rejected from taking over the listener slot.
    if (Instance.get() != this) return;
    SecondaryAdNetwork* net = network();
    if (!net) {
        eng::log::warn("ads: no secondary ad network; the secondary controller stays idle");
        return;
    }
    // The listener is attached before starting, so callbacks raised during start-up reach it.
    net->setListener(this);
    initialise();
}

void TovixAdController::onDestroy() {
    // Both checks matter for a duplicate: its destruction must not detach the live controller or
    // clear Instance.
    if (SecondaryAdNetwork* net = network(); net && net->listener() == this) net->clearListener();
    if (Instance.get() == this) Instance = nullptr;
}

// Not a pure query: if the network is not initialised yet, this starts it and returns false, so
// the caller has to ask again later.
bool TovixAdController::IsTovixAdsReady() {
    SecondaryAdNetwork* net = network();
    if (!net) return false;
    if (net->isInitialized()) return net->isReady();
    initialise();
    return false;
}

bool TovixAdController::IsTovixInterstitialReady() {
    SecondaryAdNetwork* net = network();
    // net may be null here, but IsTovixAdsReady returns false in that case and the && stops before
    // it is used.
    return IsTovixAdsReady() && net->isReady(intrPlacementId);
}

bool TovixAdController::IsTovixRewardedReady() {
    SecondaryAdNetwork* net = network();
    return IsTovixAdsReady() && net->isReady(rewardedPlacementId);
}

void TovixAdController::LoadTovixInterstitial() {
    if (SecondaryAdNetwork* net = network()) net->load(intrPlacementId);
}

void TovixAdController::LoadTovixRewardedAd() {
    if (SecondaryAdNetwork* net = network()) net->load(rewardedPlacementId);
}

bool TovixAdController::ShowTovixInterstitial() {
    SecondaryAdNetwork* net = network();
    if (!net) return false;
    // Read before show, because showing and reloading can change the answer. The show call is made
    // either way; the result only tells the caller whether an ad was ready.
    const bool ready = net->isReady(intrPlacementId);
    net->show(intrPlacementId);
    LoadTovixInterstitial();
    return ready;
}

void TovixAdController::ShowTovixRewardedAd() {
    SecondaryAdNetwork* net = network();
    if (!net) return;
    net->show(rewardedPlacementId);
    LoadTovixRewardedAd();
}

void TovixAdController::onReady(std::string_view) {}
void TovixAdController::onError(std::string_view) {}
void TovixAdController::onStart(std::string_view) {}

// Each of the three outcomes requests another rewarded ad; only Finished notifies the manager, and
// it does so before the reload.
void TovixAdController::onFinish(std::string_view, SecondaryAdNetwork::Result result) {
    switch (result) {
    case SecondaryAdNetwork::Result::Failed:
        LoadTovixRewardedAd();
        eng::log::warn("The ad did not finish due to an error.");
        break;
    case SecondaryAdNetwork::Result::Skipped: LoadTovixRewardedAd(); break;
    case SecondaryAdNetwork::Result::Finished:
        if (MyPkgManager* m = MyPkgManager::Instance.get()) m->TovixRewardedComplete();
        LoadTovixRewardedAd();
        break;
    }
}

}  // namespace VornaPkg
