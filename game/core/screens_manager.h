// The screen-flow manager: the one object kept across every scene load. It carries the choices a
// scene load must not lose (which level, which kind of scene, the pending rewarded-video kind, the
// control scheme), the end-of-level flags, and the screen templates other components create.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"

enum class Flow { TankSelection = 0, Menu = 1 };
constexpr std::string_view kFlowNames[] = {"TankSelection", "Menu"};
constexpr std::span<const std::string_view> enumNames(Flow) {
    return kFlowNames;
}

enum class AdRewardType {
    MoreTime,
    MoreBUllets,
    DoubleReward,
    CashReward,
    Revive,
    Info,
    Member,
    MoreBullets,
    None
};
constexpr std::string_view kAdRewardTypeNames[] = {"MoreTime",   "MoreBUllets", "DoubleReward",
                                                   "CashReward", "Revive",      "Info",
                                                   "Member",     "MoreBullets", "None"};
constexpr std::span<const std::string_view> enumNames(AdRewardType) {
    return kAdRewardTypeNames;
}

class ZuvScreensManager final : public eng::Component {
    ENG_COMPONENT(ZuvScreensManager)
public:
    Flow flow = Flow::Menu;
    int ControlType = 0;
    AdRewardType adReward = AdRewardType::None;
    bool DirectGamePlayTestBool = false;
    eng::Ref<eng::GameObject> MainMenu, Loading, Settings, LevelSelection, Shop, PauseScreen, LevelComplete,
        LevelFailed, HUD, TopBar, DialogScreen, ExitScreen;
    bool IsLevelFail = false;
    bool IsLevelComplete = false;
    static inline bool IsChallangeLevelOn = false;
    static inline eng::Ref<ZuvScreensManager> Instance;
    int LevelTeller = 0;
    int BonusLevelTeller = 0;
    bool ToLevelSelection = false;
    bool PauseBool = false;
    std::string LevelToLoad = "RealGamePlay";
    bool Test = false;
    eng::Ref<eng::GameObject> origin;

    template <class V>
    void fields(V& v) {
        v("flow", flow);
        v("ControlType", ControlType);
        v("adReward", adReward);
        v("DirectGamePlayTestBool", DirectGamePlayTestBool);
        v("MainMenu", MainMenu);
        v("Loading", Loading);
        v("Settings", Settings);
        v("LevelSelection", LevelSelection);
        v("Shop", Shop);
        v("PauseScreen", PauseScreen);
        v("LevelComplete", LevelComplete);
        v("LevelFailed", LevelFailed);
        v("HUD", HUD);
        v("TopBar", TopBar);
        v("DialogScreen", DialogScreen);
        v("ExitScreen", ExitScreen);
        v("IsLevelFail", IsLevelFail);
        v("IsLevelComplete", IsLevelComplete);
        v("LevelTeller", LevelTeller);
        v("BonusLevelTeller", BonusLevelTeller);
        v("ToLevelSelection", ToLevelSelection);
        v("PauseBool", PauseBool);
        v("LevelToLoad", LevelToLoad);
        v("Test", Test);
        v("origin", origin);
    }
    template <class V>
    static void methods(V& v) {
        v("LoadGame", &ZuvScreensManager::LoadGame);
        v("DoubleRewardClaim", &ZuvScreensManager::DoubleRewardClaim);
        v("CashPrice", &ZuvScreensManager::CashPrice);
    }

    void awake() override;
    void start() override;

    void LoadGame();
    // The reward of a watched double-reward video: 2 x the level's earnings, flown from `origin`,
    // shown on the level complete screen, then its claim. Nothing when that win was paid already.
    void DoubleRewardClaim();
    // The reward of a watched cash video: closes the dialog screen and credits `cash` coins.
    void CashPrice(int cash);

    // Shared by every screen: creates `screen` (a template) as a new root object in this scene.
    static eng::GameObject* create(const eng::Ref<eng::GameObject>& screen);
    // The loading overlay, then an asynchronous load of `scene`.
    static void loadWithOverlay(std::string_view scene);
};

// The live manager, or null (tests and tools may run without one).
inline ZuvScreensManager* screens() {
    return ZuvScreensManager::Instance.get();
}
// The level being played, or last asked for, is a regular one rather than a daily challenge.
inline bool regularLevel() {
    const ZuvScreensManager* sm = screens();
    return !sm || sm->LevelToLoad == "RealGamePlay";
}
