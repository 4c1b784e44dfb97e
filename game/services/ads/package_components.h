// The ad package's small components: the editor-bound button facade (AdsCall), the open-app
// placement (OpenAppAdHandler), the start-up splash that loads the ad scene after 1.5 s of real
// time, a relay of enable / disable / trigger events to editor-bound calls (OnEvent), and the
// package's own test panel (Menu), which no game screen uses.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace VornaPkg {

class AdsCall final : public eng::Component {
    ENG_COMPONENT(AdsCall)
public:
    static inline eng::Ref<AdsCall> Instance;

    template <class V>
    static void methods(V& v) {
        v("HandleBanner", &AdsCall::HandleBanner);
        v("HandleRect", &AdsCall::HandleRect);
        v("ShowAdmobInterstitial", &AdsCall::ShowAdmobInterstitial);
        v("ShowTovixInterstitial", &AdsCall::ShowTovixInterstitial);
        v("HandleRewarded", &AdsCall::HandleRewarded);
        v("RateUs", &AdsCall::RateUs);
        v("PrivacyPolicy", &AdsCall::PrivacyPolicy);
        v("MoreGames", &AdsCall::MoreGames);
        v("CustomEvent", &AdsCall::CustomEvent);
        v("StartEvent", &AdsCall::StartEvent);
        v("CompleteEvent", &AdsCall::CompleteEvent);
        v("FailEvent", &AdsCall::FailEvent);
    }

    void awake() override { Instance = this; }

    void HandleBanner(bool isShow);
    void HandleRect(bool isShow);
    void ShowAdmobInterstitial();
    void ShowTovixInterstitial();
    void HandleRewarded(std::string str);
    void RateUs();
    void PrivacyPolicy();
    void MoreGames();  // an empty link: refused, with a log line
    // Analytics: a design event, and progression events "Level" + (MyGlobalValues::selectedLvl + 1).
    void CustomEvent(std::string eventName);
    void StartEvent();
    void CompleteEvent();
    void FailEvent();
};

// On the screen object of the open-app placement: asks for the banner and the rectangle, as the
// placement switches allow, when the object is created.
class OpenAppAdHandler final : public eng::Component {
    ENG_COMPONENT(OpenAppAdHandler)
public:
    void awake() override;
};

class Splash final : public eng::Component {
    ENG_COMPONENT(Splash)
public:
    void awake() override;

private:
    eng::Routine LoadAdScene();
};

class OnEvent final : public eng::Component {
    ENG_COMPONENT(OnEvent)
public:
    eng::CallList OnEnableEvent, OnDisableEvent, OnTriggerEnterEvent, OnTriggerExitEvent;
    template <class V>
    void fields(V& v) {
        v("OnEnableEvent", OnEnableEvent);
        v("OnDisableEvent", OnDisableEvent);
        v("OnTriggerEnterEvent", OnTriggerEnterEvent);
        v("OnTriggerExitEvent", OnTriggerExitEvent);
    }
    void onEnable() override { OnEnableEvent.invoke(); }
    void onDisable() override { OnDisableEvent.invoke(); }
    void onTriggerEnter(eng::GameObject&) override { OnTriggerEnterEvent.invoke(); }
    // The engine reports no trigger exits yet; a front end that does calls this.
    void onTriggerExit(eng::GameObject&) { OnTriggerExitEvent.invoke(); }
};

// The package's test panel: one bindable call per facade operation, and a label that shows the
// network name of the latest reward notification.
class Menu final : public eng::Component {
    ENG_COMPONENT(Menu)
public:
    eng::Ref<eng::Text> statusText;
    template <class V>
    void fields(V& v) {
        v("statusText", statusText);
    }
    template <class V>
    static void methods(V& v) {
        v("ShowBanner", &Menu::ShowBanner);
        v("HideBanner", &Menu::HideBanner);
        v("ShowRect", &Menu::ShowRect);
        v("HideRect", &Menu::HideRect);
        v("ShowInterstitial", &Menu::ShowInterstitial);
        v("ShowTovixInterstitial", &Menu::ShowTovixInterstitial);
        v("ShowRewarded", &Menu::ShowRewarded);
        v("ShowTovixRewarded", &Menu::ShowTovixRewarded);
        v("ShowLoading", &Menu::ShowLoading);
    }
    void onEnable() override;
    void onDisable() override;

    void ShowBanner();
    void HideBanner();
    void ShowRect();
    void HideRect();
    void ShowInterstitial();
    void ShowTovixInterstitial();
    void ShowRewarded();
    void ShowTovixRewarded();
    void ShowLoading();  // the ad break, with no scene to load and nothing left on screen
    void GiveReward(const std::string& networkId);
};

}  // namespace VornaPkg
