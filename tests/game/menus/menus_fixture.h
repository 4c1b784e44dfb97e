// The real game booted through its start-up chain to the menu, with short ways to the screens (by
// their root names), the coin balance and the top bar's counter, sounds played, analytics texts and
// interstitial requests, and the road into a level through level selection and the garage.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/services/analytics.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/garage/top_bar.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/services/ads/google_admob_controller.h"
#include "game/services/ads/my_pkg_manager.h"
#include "tests/game/support/game_fixture.h"

namespace menus_test {

struct MenuFixture : testing_support::GameFixture {
    // Start -> MyAds -> Menu; `prepare` runs on the store before the first frame. The garage
    // tutorial is marked done unless `garageTutorial` is set.
    void bootToMenu(const std::function<void()>& prepare = {}, bool garageTutorial = false) {
        freshRun();
        boot();
        if (!garageTutorial) store().setInt(keys::TankSelectionTut, 1);
        if (prepare) prepare();
        ASSERT_TRUE(runUntilScene("Menu", 600));
        seconds(0.5f);  // the ad facade subscribes and the first ads load
        ASSERT_NE(screen("MainMenu"), nullptr);
    }
    // Straight into a level as level selection and the garage would leave it.
    void bootIntoLevel(int level, const std::string& scene = "RealGamePlay",
                       const std::function<void()>& prepare = {}) {
        freshRun();
        bootLevel(level, scene);
        if (prepare) prepare();
        ASSERT_TRUE(runUntilScene(scene));
        step(2);
        ASSERT_NE(gm(), nullptr);
        ASSERT_NE(gm()->levelStats(), nullptr);
    }

    // What a new run of the application starts with.
    static void freshRun() { ZuvScreensManager::IsChallangeLevelOn = false; }

    // A live screen created from template `name` ("MainMenu" finds "MainMenu(Clone)").
    eng::GameObject* screen(const std::string& name) {
        for (eng::GameObject* r : world().roots())
            if ((r->name() == name + "(Clone)" || r->name() == name) && !r->destroyed() &&
                r->activeInHierarchy())
                return r;
        return nullptr;
    }
    int screenCount(const std::string& name) {
        int n = 0;
        for (eng::GameObject* r : world().roots()) n += r->name() == name + "(Clone)" && !r->destroyed();
        return n;
    }
    eng::GameObject* part(const std::string& screenName, const std::string& path) {
        eng::GameObject* s = screen(screenName);
        return s ? s->findChild(path) : nullptr;
    }
    bool shown(const std::string& screenName, const std::string& path) {
        eng::GameObject* o = part(screenName, path);
        return o && o->activeInHierarchy();
    }
    void press(const std::string& screenName, const std::string& path) {
        click(screenName + "(Clone)/" + path);
    }

    ZuvScreensManager& sm() { return *screens(); }
    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    LevelStats* stats() { return gm()->levelStats(); }
    int credits() { return GameConstants::GetContant(keys::Credits); }
    std::string counter() { return TopBarScript::Instance->CreditsText->text; }
    VornaPkg::GoogleAdMobController& admob() { return *VornaPkg::GoogleAdMobController::Instance.get(); }

    int plays(const std::string& clip) {
        const auto& ev = eng::AudioService::of(world())->system().events();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const auto& e) {
            return e.kind == eng::audio::AudioSystem::Event::Play && e.clip == clip;
        }));
    }
    int progressions(const std::string& text) {
        const auto& ev = world().system<eng::Analytics>()->events();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const eng::AnalyticsEvent& e) {
            return e.kind == eng::AnalyticsEvent::Kind::Progression && e.text == text;
        }));
    }
    // Interstitials shown by either network.
    int interstitials() {
        auto count = [](const auto& n) {
            return static_cast<int>(
                std::count_if(n.requests().begin(), n.requests().end(), [](const eng::AdRequest& r) {
                    return r.action == eng::AdAction::Show && r.kind == eng::AdKind::Interstitial;
                }));
        };
        return count(*world().system<eng::PrimaryAdNetwork>()) +
               count(*world().system<eng::SecondaryAdNetwork>());
    }

    template <class Pred>
    bool stepUntil(Pred done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !done(); ++i) step(1);
        return done();
    }
    // Waits until the rewarded video has loaded, so that a request shows it.
    void videoReady() {
        ASSERT_TRUE(stepUntil([&] {
            return admob().rewardedAd != nullptr && VornaPkg::MyPkgManager::Instance->isAdmobRewardedLoaded;
        }));
    }

    // The last enemies fall and the complete screen comes up (two seconds later).
    void winLevel() {
        while (stats()->Alive > 0) stats()->EnemyDown1();
        ASSERT_TRUE(stepUntil([&] { return screen("LevelComplete") != nullptr; }, 200));
        step(1);  // its first frame
    }
};

}  // namespace menus_test
