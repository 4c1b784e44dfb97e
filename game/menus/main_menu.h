// The home screen of the menu scene and its neighbours: the main menu (play, settings, shop, info
// and member dialogs, the daily challenge and daily reward, exit, quit, the coin button), the menu
// tank that fires behind it and cracks the screen, the exit confirmation and the episode screen.
// Screens replace one another: a button creates the next screen and destroys its own.
#pragma once

#include "engine/core/game_object.h"
#include "engine/graphics/animation_clip.h"
#include "engine/graphics/particle_system.h"

class MainMenu final : public eng::Component {
    ENG_COMPONENT(MainMenu)
public:
    static inline eng::Ref<MainMenu> Instance;
    eng::Ref<eng::GameObject> origin;
    eng::Ref<eng::GameObject> DailyRewardOrigin;
    eng::Ref<eng::GameObject> CrackImage;
    eng::AssetRef<eng::AnimationClip> CrackAnimation;
    int MaxChallanges = 2;

    template <class V>
    void fields(V& v) {
        v("origin", origin);
        v("DailyRewardOrigin", DailyRewardOrigin);
        v("CrackImage", CrackImage);
        v("CrackAnimation", CrackAnimation);
        v("MaxChallanges", MaxChallanges);
    }
    template <class V>
    static void methods(V& v) {
        v("PressPlayButton", &MainMenu::PressPlayButton);
        v("PressSettingsButton", &MainMenu::PressSettingsButton);
        v("Shop", &MainMenu::Shop);
        v("CallInfo", &MainMenu::CallInfo);
        v("OpenMemberDialog", &MainMenu::OpenMemberDialog);
        v("OnExitButtonClick", &MainMenu::OnExitButtonClick);
        v("Quit", &MainMenu::Quit);
        v("buttoncoin", &MainMenu::buttoncoin);
        v("PressDailyTaskButton", &MainMenu::PressDailyTaskButton);
        v("PressDailyRewardButton", &MainMenu::PressDailyRewardButton);
    }

    void awake() override;
    void start() override;

    void PressPlayButton();
    void PressSettingsButton();
    void Shop();
    void CallInfo();
    void OpenMemberDialog();
    void OnExitButtonClick();
    void Quit();
    void buttoncoin();
    void PressDailyTaskButton();
    void PressDailyRewardButton();

    // What the daily reward claim pays: the amount its button carries (0 without one).
    int dailyRewardAmount() const;
};

class MainMenuTankShootHandler final : public eng::Component {
    ENG_COMPONENT(MainMenuTankShootHandler)
public:
    eng::Ref<eng::ParticleSystem> ShootParticle;
    template <class V>
    void fields(V& v) {
        v("ShootParticle", ShootParticle);
    }
    template <class V>
    static void methods(V& v) {
        v("EnableParticleOnShoot", &MainMenuTankShootHandler::EnableParticleOnShoot);
    }
    // Called by the firing animation at each shot.
    void EnableParticleOnShoot();

private:
    eng::Routine ShowCrack();
    eng::Routine DisableCrack();
};

class ExitHandler final : public eng::Component {
    ENG_COMPONENT(ExitHandler)
public:
    template <class V>
    static void methods(V& v) {
        v("OnExitButtonClick", &ExitHandler::OnExitButtonClick);
        v("OnBackButtonClick", &ExitHandler::OnBackButtonClick);
    }
    void awake() override;
    void OnExitButtonClick();
    void OnBackButtonClick();
};

class EpisodeSelection final : public eng::Component {
    ENG_COMPONENT(EpisodeSelection)
public:
    template <class V>
    static void methods(V& v) {
        v("BackButton", &EpisodeSelection::BackButton);
        v("EpisodeButton", &EpisodeSelection::EpisodeButton);
    }
    void BackButton();
    void EpisodeButton();
};
