// The real game booted through its start-up chain to the menu, with the ad objects in place, and
// short ways to reach the facade, its controllers, the two network simulators and the device.
#pragma once

#include <algorithm>
#include <string>

#include "engine/services/analytics.h"
#include "engine/services/device.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"
#include "game/core/keys.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/google_admob_controller.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/ads/tovix_ad_controller.h"
#include "tests/game/support/game_fixture.h"

namespace ads_test {

struct AdsFixture : testing_support::GameFixture {
    // Start -> MyAds -> Menu, then a few frames so that the facade has subscribed (0.1 s after
    // it was enabled) and the first interstitial and rewarded loads have resolved.
    void bootToMenu() {
        boot();
        ASSERT_TRUE(runUntilScene("Menu", 600));
        seconds(0.5f);
        ASSERT_NE(facade(), nullptr);
        ASSERT_NE(admob(), nullptr);
    }

    // Interstitials come only from the player's third level on: a player with two levels won.
    void pastTheFirstLevels() { store().setInt(keys::LevelLock, 2); }

    VornaPkg::MyPkgManager* facade() { return VornaPkg::MyPkgManager::Instance.get(); }
    VornaPkg::GoogleAdMobController* admob() { return VornaPkg::GoogleAdMobController::Instance.get(); }
    VornaPkg::TovixAdController* tovix() { return VornaPkg::TovixAdController::Instance.get(); }
    eng::PrimaryAdNetwork& primary() { return *world().system<eng::PrimaryAdNetwork>(); }
    eng::SecondaryAdNetwork& secondary() { return *world().system<eng::SecondaryAdNetwork>(); }
    eng::Device& device() { return *world().system<eng::Device>(); }
    eng::Analytics& analyticsSink() { return *world().system<eng::Analytics>(); }
    VornaPkg::AdConfig& config() { return *world().system<VornaPkg::AdConfig>(); }

    template <class Network, class F>
    static void change(Network& n, F f) {
        eng::AdSimSettings s = n.settings();
        f(s);
        n.setSettings(s);
    }
    void setPrimaryFill(float fill) {
        change(primary(), [fill](eng::AdSimSettings& s) { s.fillRate = fill; });
    }

    template <class Network>
    static int countRequests(const Network& n, eng::AdAction action, eng::AdKind kind,
                             const std::string& unit = "") {
        return static_cast<int>(
            std::count_if(n.requests().begin(), n.requests().end(), [&](const eng::AdRequest& r) {
                return r.action == action && r.kind == kind && (unit.empty() || r.unitId == unit);
            }));
    }

    int progressionCount(const std::string& text) {
        const auto& ev = analyticsSink().events();
        return static_cast<int>(std::count_if(ev.begin(), ev.end(), [&](const eng::AnalyticsEvent& e) {
            return e.kind == eng::AnalyticsEvent::Kind::Progression && e.text == text;
        }));
    }

    // Steps frames until `done` holds (at most `maxFrames`); false if it never did.
    template <class Pred>
    bool stepUntil(Pred done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) step(1);
        return done();
    }
};

}  // namespace ads_test
