// The level-fail screen: a revive (destroyed tank) or more ammunition (empty magazine) for a
// rewarded video while a countdown runs, then the plain fail panel with retry, garage and menu.
// An earned second chance is paid by the level manager, which removes this screen.
#pragma once

#include "engine/core/game_object.h"

class LevelFailScript final : public eng::Component {
    ENG_COMPONENT(LevelFailScript)
public:
    static inline eng::Ref<LevelFailScript> Instance;
    eng::Ref<eng::GameObject> RevivePanel, BulletPanel, FailPanel, RestartButton, Tanks, ChallangeFailText;
    template <class V>
    void fields(V& v) {
        v("RevivePanel", RevivePanel);
        v("BulletPanel", BulletPanel);
        v("FailPanel", FailPanel);
        v("RestartButton", RestartButton);
        v("Tanks", Tanks);
        v("ChallangeFailText", ChallangeFailText);
    }
    template <class V>
    static void methods(V& v) {
        v("OnReviveButtonClick", &LevelFailScript::OnReviveButtonClick);
        v("OnMoreBulletsButtonClick", &LevelFailScript::OnMoreBulletsButtonClick);
        v("Retry", &LevelFailScript::Retry);
        v("TankSelection", &LevelFailScript::TankSelection);
        v("Menu", &LevelFailScript::Menu);
        v("Shop", &LevelFailScript::Shop);
        v("TankRevive", &LevelFailScript::TankRevive);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    void OnReviveButtonClick();
    void OnMoreBulletsButtonClick();
    void Retry();
    void TankSelection();
    void Menu();
    void Shop();
    void TankRevive();
    // Called by the countdown when a destroyed tank's offer runs out: the fail interstitial.
    void ShowFailAd();

private:
    eng::Routine EnableAd();
};

// The live fail screen, or null.
inline LevelFailScript* liveFailScreen() {
    return LevelFailScript::Instance.get();
}
