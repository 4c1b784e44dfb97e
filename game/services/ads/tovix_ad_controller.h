// The secondary ad network's controller: the fallback interstitial and a rewarded placement. It
// listens to the network while it exists; a secondary rewarded video never pays a game reward.
// With no game identifier it starts the network in test mode with the settings' default one.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/services/secondary_ad_network.h"

namespace VornaPkg {

class TovixAdController final : public eng::Component, public eng::SecondaryAdNetwork::Listener {
    ENG_COMPONENT(TovixAdController)
public:
    static inline eng::Ref<TovixAdController> Instance;

    std::string tovixAdsId;
    std::string intrPlacementId;
    std::string rewardedPlacementId;

    template <class V>
    void fields(V& v) {
        v("tovixAdsId", tovixAdsId);
        v("intrPlacementId", intrPlacementId);
        v("rewardedPlacementId", rewardedPlacementId);
    }

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    bool IsTovixAdsReady();
    bool IsTovixInterstitialReady();
    bool IsTovixRewardedReady();
    void LoadTovixInterstitial();
    void LoadTovixRewardedAd();
    // True when the placement had an ad ready to put up.
    bool ShowTovixInterstitial();
    void ShowTovixRewardedAd();

    void onReady(std::string_view placementId) override;
    void onError(std::string_view message) override;
    void onStart(std::string_view placementId) override;
    void onFinish(std::string_view placementId, eng::SecondaryAdNetwork::Result result) override;

private:
    void initialise();
    eng::SecondaryAdNetwork* network() const;
};

}  // namespace VornaPkg
