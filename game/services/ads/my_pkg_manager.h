// The ad package's facade: every screen asks for ads through here, never a network directly.
// Every operation does nothing while the device is offline; the guarded ones also discard any
// failure raised inside them, so a screen carries on whatever the ad networks do. The facade keeps
// its object across scene loads; the two network controllers live on or below that object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "game/services/ads/callback_list.h"
#include "game/services/ads/interstitial_cap.h"

namespace VornaPkg {

class GoogleAdMobController;
class TovixAdController;

// The package's static values: the reward name of the latest rewarded request, and the level
// number its own analytics operations report. The game's reward payment reads neither.
struct MyGlobalValues {
    static inline std::string rewardType = "doublecoins";
    static inline int selectedLvl = 1;
};

class MyPkgManager final : public eng::Component {
    ENG_COMPONENT(MyPkgManager)
public:
    static inline eng::Ref<MyPkgManager> Instance;

    eng::Ref<GoogleAdMobController> admobAds;
    eng::Ref<TovixAdController> tovixAds;
    bool isAdmobBannerLoaded = false;
    bool isAdmobRectLoaded = false;
    bool isAdmobRewardedLoaded = false;
    // Crosswise to their names, as the package has always had them: enableTestAds switches the
    // engine's log output, enableLogs makes the primary network serve its published test units.
    bool enableTestAds = false;
    bool enableLogs = false;

    static inline CallbackList<> isAdmobRewardedLoad;
    static inline CallbackList<> isAdmobRewardedEarned;
    static inline CallbackList<const std::string&> GiveEarnedReward;

    template <class V>
    void fields(V& v) {
        v("enableTestAds", enableTestAds);
        v("enableLogs", enableLogs);
    }
    template <class V>
    static void methods(V& v) {
        v("ShowAdmobBanner", &MyPkgManager::ShowAdmobBanner);
        v("HideAdmobBanner", &MyPkgManager::HideAdmobBanner);
        v("ShowAdmobRect", &MyPkgManager::ShowAdmobRect);
        v("HideAdmobRect", &MyPkgManager::HideAdmobRect);
        v("ShowAdmobInterstitial",
          static_cast<void (MyPkgManager::*)()>(&MyPkgManager::ShowAdmobInterstitial));
        v("ShowTovixInterstitial", &MyPkgManager::ShowTovixInterstitial);
        v("ShowAdmobRewardedVideo", &MyPkgManager::ShowAdmobRewardedVideo);
        v("ShowTovixRewardedVideo", &MyPkgManager::ShowTovixRewardedVideo);
        v("ShowRewardedAdmobElseTovix", &MyPkgManager::ShowRewardedAdmobElseTovix);
        v("ShowRewardedTovixElseAdmob", &MyPkgManager::ShowRewardedTovixElseAdmob);
        v("Rateus", &MyPkgManager::Rateus);
    }

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    void ShowAdmobBanner(std::string pos);
    void HideAdmobBanner();
    void ShowAdmobRect();  // guarded
    void HideAdmobRect();  // guarded
    // Interstitials, capped (InterstitialCap): a request the settings hold back reaches no network.
    void ShowAdmobInterstitial();                          // guarded; placement Other
    void ShowAdmobInterstitial(InterstitialPlacement at);  // guarded
    void ShowTovixInterstitial();                          // guarded; placement Other
    void ShowAdmobRewardedVideo(std::string str);          // guarded; the name is stored even offline
    void ShowTovixRewardedVideo(std::string str);          // guarded
    void ShowRewardedAdmobElseTovix(std::string str);      // guarded
    void ShowRewardedTovixElseAdmob(std::string str);      // guarded
    bool CheckIfAdmobRewardedReady() const;
    bool CheckIfTovixInterstitialReady() const;
    bool CheckIfTovixRewardedReady() const;
    bool IsInternetAvailable() const;
    void Rateus();
    void AdmobRewardedComplete();
    void TovixRewardedComplete();
    void IsAdmobRewardedLoaded();

private:
    eng::Routine SubscribeAfterEnable();
    // The cap's word on a request at `at`; a request held back is logged.
    bool interstitialAllowed(InterstitialPlacement at) const;
    void interstitialShown();
    InterstitialCap cap_;
    GoogleAdMobController* admob() const;
    TovixAdController* tovix() const;
    bool subscribed_ = false;
};

// The primary network controller's placement switches, read by the screens at their call sites.
struct PlacementSwitches {
    bool OpenAppInt = false, PauseInter = false, WinInter = false, FailInter = false, ExitAd = false,
         BannerAd = false, BigBannerAd = false, EnableLevelWinVideoAd = false;
};
// The live controller's switches, or all off when there is no ad scene.
const PlacementSwitches& placements();

}  // namespace VornaPkg
