// The reward dialog: one screen over the current one, showing the panel of the pending reward kind
// (doubled reward, 300 coins for a video, info, member) and, on the daily challenge, the challenge
// introduction, which stops the game's time until the challenge starts or the dialog closes.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

class DialogScreenScript final : public eng::Component {
    ENG_COMPONENT(DialogScreenScript)
public:
    // Panels by index: 0 doubled reward, 1 cash for a video, 2 info, 3 member, 5 daily challenge.
    std::vector<eng::Ref<eng::GameObject>> Dialogs;
    eng::Ref<eng::GameObject> BackButton;
    eng::Ref<eng::Text> ChallangeLevelReward;

    template <class V>
    void fields(V& v) {
        v("Dialogs", Dialogs);
        v("BackButton", BackButton);
        v("ChallangeLevelReward", ChallangeLevelReward);
    }
    template <class V>
    static void methods(V& v) {
        v("OnGetCashButtonClick", &DialogScreenScript::OnGetCashButtonClick);
        v("CashGive", &DialogScreenScript::CashGive);
        v("OpenShop", &DialogScreenScript::OpenShop);
        v("StartChallangeLevel", &DialogScreenScript::StartChallangeLevel);
        v("BackFromDialog", &DialogScreenScript::BackFromDialog);
        v("RateUsScript", &DialogScreenScript::RateUsScript);
    }

    void start() override;
    void onDestroy() override;

    void OnGetCashButtonClick();
    void CashGive();
    void OpenShop();
    void StartChallangeLevel();
    void BackFromDialog();
    void RateUsScript();

    static constexpr int kChallengePanel = 5;

private:
    void showPanel(std::size_t index);
};

// A sample listener of the ad service's reward notification; it only logs.
class NewBehaviourScript final : public eng::Component {
    ENG_COMPONENT(NewBehaviourScript)
public:
    template <class V>
    static void methods(V& v) {
        v("ShowRewarded", &NewBehaviourScript::ShowRewarded);
    }
    void onEnable() override;
    void onDisable() override;
    void ShowRewarded();
};
