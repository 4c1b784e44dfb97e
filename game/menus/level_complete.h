// The level complete screen: pays the won level's coins (plain, or doubled after a watched video,
// never both), opens the next level in the saved progress and leads on: by itself to the next
// regular level two seconds after the reward, or by its buttons to the next level, the menu or the
// garage. On the daily challenge it pays at once and offers only the way back.
#pragma once

#include "engine/core/game_object.h"
#include "engine/graphics/animator.h"
#include "engine/ui/graphic.h"

class levelcompleteScript final : public eng::Component {
    ENG_COMPONENT(levelcompleteScript)
public:
    static inline eng::Ref<levelcompleteScript> Instance;
    int max_level = 30;  // the number of regular levels
    eng::Ref<eng::Text> EarnedDollar;
    eng::Ref<eng::GameObject> RewardSection;
    eng::Ref<eng::Animator> UIAnim;
    eng::Ref<eng::GameObject> ChallengeNext;
    eng::Ref<eng::GameObject> origin;
    eng::Ref<eng::GameObject> WhatsNExt, PanelArea, RatePanel;

    template <class V>
    void fields(V& v) {
        v("max_level", max_level);
        v("EarnedDollar", EarnedDollar);
        v("RewardSection", RewardSection);
        v("UIAnim", UIAnim);
        v("ChallengeNext", ChallengeNext);
        v("origin", origin);
        v("WhatsNExt", WhatsNExt);
        v("PanelArea", PanelArea);
        v("RatePanel", RatePanel);
    }
    template <class V>
    static void methods(V& v) {
        v("GetSimpleReward", &levelcompleteScript::GetSimpleReward);
        v("DoubleRewardCall", &levelcompleteScript::DoubleRewardCall);
        v("NextLevelButton", &levelcompleteScript::NextLevelButton);
        v("MenuSelect", &levelcompleteScript::MenuSelect);
        v("ShopButton", &levelcompleteScript::ShopButton);
        v("RateUsScript", &levelcompleteScript::RateUsScript);
        v("CallAfterCalimwithdelay", &levelcompleteScript::CallAfterCalimwithdelay);
        v("SetTImeTOOne", &levelcompleteScript::SetTImeTOOne);
        v("DoubleRewardDone", &levelcompleteScript::DoubleRewardDone);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    void GetSimpleReward();
    void DoubleRewardCall();
    void NextLevelButton();
    void MenuSelect();
    void ShopButton();
    void RateUsScript();
    void CallAfterCalimwithdelay();
    void SetTImeTOOne();
    void DoubleRewardDone() {}
    void AfterClaim();

    // Marks the win's reward as paid; false when it was paid already (one reward per win).
    bool takeReward();
    bool rewardTaken() const { return rewardTaken_; }
    // Hides the reward section, waits two seconds of game time, then AfterClaim.
    void startClaim();

private:
    eng::Routine ShowClaim();
    eng::Routine WinInterstitial();
    void ActiveRewardSection();  // the screen's reward animation
    void showChallengeNext();
    // Back to the level map: there is no level after the last one.
    void toLevelSelection();
    bool atLastLevel() const;
    bool rewardTaken_ = false;
};
