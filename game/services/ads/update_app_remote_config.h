// The names of the remote-settings keys that match the ad controller's placement switches, with a
// typed value field for each, and the elements of an update prompt. Data only: nothing fetches
// remote settings or applies them, and the placement switches keep their ad scene values.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace VornaPkg {

// Holds twelve pairs, each a key text followed by the value that belongs to it: ten switches, one
// float and one string. Until something writes to them, the switches are false, the number is zero
// and the banner type is empty, so a default value can't be told apart from a setting that was
// really false, zero or empty.
class UpdateAppRemoteConfig final : public eng::Component {
    ENG_COMPONENT(UpdateAppRemoteConfig)
public:
    static inline eng::Ref<UpdateAppRemoteConfig> Instance;  // never assigned

    struct userAttribute {};
    struct appAttribute {};

    // The one key whose text differs from its member name: the member is Update, the key is
    // "UpdatedVersion". Look settings up by the string's content, not by the identifier.
    std::string Update = "UpdatedVersion";
    float updateVersion = 0.f;
    std::string IsCloseButtonActive = "IsCloseButtonActive";
    // This value and updateVersion don't follow the pattern of the later pairs, where the value is
    // named after its key with a leading underscore.
    bool updateCloseButtonActive = false;
    std::string PauseInterstitial = "PauseInterstitial";
    bool _PauseInterstitial = false;
    std::string LevelCompleteInterstitial = "LevelCompleteInterstitial";
    bool _LevelCompleteInterstitial = false;
    std::string LevelFailInterstitial = "LevelFailInterstitial";
    bool _LevelFailInterstitial = false;
    std::string OpenAppInterstitial = "OpenAppInterstitial";
    bool _OpenAppInterstitial = false;
    std::string BannerAd = "BannerAd";
    bool _BannerAd = false;
    std::string ExitInterstitial = "ExitInterstitial";
    bool _ExitInterstitial = false;
    std::string BigBanner = "BigBanner";
    bool _BigBanner = false;
    std::string EnableTestAds = "EnableTestAds";
    bool _EnableTestAds = false;
    std::string EnableLevelCompleteVideoAd = "EnableLevelCompleteVideoAd";
    bool _EnableLevelCompleteVideoAd = false;
    std::string BannerAdType = "BannerAdType";
    // The only text value among the pairs, and its name starts with a small b after the
    // underscore, unlike its key member.
    std::string _bannerAdType;

    eng::Ref<eng::GameObject> UpdatePopupTrans, updateTheAppBtn, closeUpdateTheAppBtn;
    eng::Ref<eng::Text> UpdateDescription1, UpdateDescription2;

    // Hands the visitor each member by reference, keys included, so a visitor that writes can
    // replace a key text as well as its value. In most pairs the two names differ by just the
    // underscore: "BannerAd" is bound to a string and "_BannerAd" to a bool, so mixing them up
    // changes the type that the visitor receives.
    template <class V>
    void fields(V& v) {
        v("Update", Update);
        v("updateVersion", updateVersion);
        v("IsCloseButtonActive", IsCloseButtonActive);
        v("updateCloseButtonActive", updateCloseButtonActive);
        v("PauseInterstitial", PauseInterstitial);
        v("_PauseInterstitial", _PauseInterstitial);
        v("LevelCompleteInterstitial", LevelCompleteInterstitial);
        v("_LevelCompleteInterstitial", _LevelCompleteInterstitial);
        v("LevelFailInterstitial", LevelFailInterstitial);
        v("_LevelFailInterstitial", _LevelFailInterstitial);
        v("OpenAppInterstitial", OpenAppInterstitial);
        v("_OpenAppInterstitial", _OpenAppInterstitial);
        v("BannerAd", BannerAd);
        v("_BannerAd", _BannerAd);
        v("ExitInterstitial", ExitInterstitial);
        v("_ExitInterstitial", _ExitInterstitial);
        v("BigBanner", BigBanner);
        v("_BigBanner", _BigBanner);
        v("EnableTestAds", EnableTestAds);
        v("_EnableTestAds", _EnableTestAds);
        v("EnableLevelCompleteVideoAd", EnableLevelCompleteVideoAd);
        v("_EnableLevelCompleteVideoAd", _EnableLevelCompleteVideoAd);
        v("BannerAdType", BannerAdType);
        v("_bannerAdType", _bannerAdType);
        v("UpdatePopupTrans", UpdatePopupTrans);
        v("updateTheAppBtn", updateTheAppBtn);
        v("closeUpdateTheAppBtn", closeUpdateTheAppBtn);
        v("UpdateDescription1", UpdateDescription1);
        v("UpdateDescription2", UpdateDescription2);
    }
};

}  // namespace VornaPkg
