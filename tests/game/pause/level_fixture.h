// A level started straight from the command line's way in (the menu's persistent objects, then the
// level scene), with the helpers the pause and tutorial tests share.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/services/analytics.h"
#include "engine/ui/rect_transform.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "tests/game/support/game_fixture.h"

namespace level_tests {

class Level : public testing_support::GameFixture {
protected:
    ~Level() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    void startLevel(const std::string& scene = "RealGamePlay", int level = 0, bool saved = false) {
        boot(scene, level, saved ? saveDir() : std::filesystem::path());
        ASSERT_TRUE(runUntilScene(scene));
        step(1);
        ASSERT_NE(gm(), nullptr);
        ASSERT_NE(hud(), nullptr);
    }
    // One save folder per test, kept across the boots of that test (runs of the game).
    const std::filesystem::path& saveDir() {
        if (dir_.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            dir_ = std::filesystem::temp_directory_path() /
                   ("tank-level-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
        }
        return dir_;
    }

    ZuvTankGameManager* gm() { return ZuvTankGameManager::Instance.get(); }
    HUDClass* hud() { return gm() ? gm()->hUDClass.get() : nullptr; }
    eng::TouchInput& input() { return *world().system<eng::TouchInput>(); }
    const std::vector<eng::AnalyticsEvent>& events() { return world().system<eng::Analytics>()->events(); }
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& e : eng::AudioService::of(world())->system().events())
            if (e.kind == eng::audio::AudioSystem::Event::Play && e.clip == clip) ++n;
        return n;
    }
    // A real touch: down at `at`, a frame, up, a frame.
    void tap(eng::vec2 at, int id = 7) {
        input().touchDown(id, at);
        step(1);
        input().touchUp(id);
        step(1);
    }
    eng::vec2 centreOf(const eng::GameObject& o) { return eng::rectOf(o).center(); }

private:
    std::filesystem::path dir_;
};

}  // namespace level_tests
