// The primary ad network's controller: banners and medium rectangles in three slots, interstitials
// in three slots (each chain falls through slot 1, 2, 3 on a failed load), one rewarded video, and
// the reward dispatch that pays a watched video by the screen-flow manager's pending reward kind,
// at the end of the frame of the earned callback. Lives on or below the ad facade's kept object.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/services/primary_ad_network.h"
#include "game/services/ads/my_pkg_manager.h"

namespace VornaPkg {

// Data the primary network is configured with before it starts, and the request every load uses.
struct RequestConfiguration {
    std::string tagForChildDirectedTreatment = "unspecified";
    std::vector<std::string> testDeviceIds;
};
struct AdRequestData {
    std::string tagForChildDirectedTreatment = "no";
    std::map<std::string, std::string> extras;
};

class GoogleAdMobController final : public eng::Component, public PlacementSwitches {
    ENG_COMPONENT(GoogleAdMobController)
public:
    static inline eng::Ref<GoogleAdMobController> Instance;

    std::string bannerId1, bannerId2, bannerId3;
    std::string rectId1, rectId2, rectId3;
    std::string intersitialId1, intersitialId2, intersitialId3;
    std::string intersitialVideoId1, intersitialVideoId2, intersitialVideoId3;
    std::string rewardedId;

    std::shared_ptr<eng::BannerView> bannerView1, bannerView2, bannerView3;
    std::shared_ptr<eng::BannerView> rectView1, rectView2, rectView3;
    bool isBannerView1Loaded = false, isBannerView2Loaded = false, isBannerView3Loaded = false;
    bool isRectView1Loaded = false, isRectView2Loaded = false, isRectView3Loaded = false;
    std::shared_ptr<eng::InterstitialAd> interstitialAd1, interstitialAd2, interstitialAd3;
    bool isInterstitial1Loaded = false, isInterstitial2Loaded = false, isInterstitial3Loaded = false;
    std::shared_ptr<eng::RewardedAd> rewardedAd;

    bool enableTestAds = false;
    std::string BannerAdType;  // "banner", "SmartBanner", "MediumRectangle", "IABBanner", "LeaderboardBanner"
    std::string BannerPos;
    // The remote-settings update prompt's version numbers (read by nothing in this game).
    float UpdateVersion = 0.f;
    float currentVersion = 0.f;

    bool iOSAppPauseOnBackground = false;
    RequestConfiguration requestConfiguration;
    AdRequestData lastRequest;

    template <class V>
    void fields(V& v) {
        v("bannerId1", bannerId1);
        v("bannerId2", bannerId2);
        v("bannerId3", bannerId3);
        v("rectId1", rectId1);
        v("rectId2", rectId2);
        v("rectId3", rectId3);
        v("intersitialId1", intersitialId1);
        v("intersitialId2", intersitialId2);
        v("intersitialId3", intersitialId3);
        v("intersitialVideoId1", intersitialVideoId1);
        v("intersitialVideoId2", intersitialVideoId2);
        v("intersitialVideoId3", intersitialVideoId3);
        v("rewardedId", rewardedId);
        v("enableTestAds", enableTestAds);
        v("BannerAdType", BannerAdType);
        v("BannerPos", BannerPos);
        v("UpdateVersion", UpdateVersion);
        v("currentVersion", currentVersion);
        v("OpenAppInt", OpenAppInt);
        v("PauseInter", PauseInter);
        v("WinInter", WinInter);
        v("FailInter", FailInter);
        v("ExitAd", ExitAd);
        v("BannerAd", BannerAd);
        v("BigBannerAd", BigBannerAd);
        v("EnableLevelWinVideoAd", EnableLevelWinVideoAd);
    }

    void awake() override;
    void onDestroy() override;

    void RequestBannerAd(std::string pos);
    void RequestBannerAd2();
    void RequestBannerAd3();
    void DestroyBannerAd();  // all three slots; the loaded flags stay as they were
    void RequestRectAd();
    void RequestRectAd2();
    void RequestRectAd3();
    void DestroyRectAd();
    void RequestInterstitialAd();
    void RequestInterstitialAd2();
    void RequestInterstitialAd3();
    // True when an interstitial went up, this network's or the secondary's.
    bool ShowInterstitialAd();
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    void HandleUserEarnedReward();

    // The banner sizes by BannerAdType and positions by request text; false / top for anything else.
    static bool bannerSize(std::string_view type, eng::AdSize& size);
    static eng::AdPosition bannerPosition(std::string_view pos);
    static constexpr eng::AdSize kSmartBanner{-1, 50};  // full width

    AdRequestData CreateAdRequest();

private:
    enum class Strip { Banner, Rect };
    void requestStrip(Strip strip, int slot);
    void requestInterstitial(int slot);
    std::shared_ptr<eng::BannerView>& view(Strip strip, int slot);
    bool& viewLoaded(Strip strip, int slot);
    const std::string& stripId(Strip strip, int slot) const;
    std::shared_ptr<eng::InterstitialAd>& interstitial(int slot);
    bool& interstitialLoaded(int slot);
    eng::PrimaryAdNetwork* network() const;
    eng::Routine RetryInterstitials();
    eng::Routine GetReward();
    void applyConfig();

    float timeScaleUnderAd_ = 1.f;  // the game's time scale when the interstitial on screen opened
    int rewardedShows_ = 0;         // rewarded videos shown, counting from 1
    int rewardedShowPaid_ = 0;      // the show whose earned reward has been taken
    int rewardedShowScene_ = -1;    // the scene load that was current when the video was shown
};

}  // namespace VornaPkg
