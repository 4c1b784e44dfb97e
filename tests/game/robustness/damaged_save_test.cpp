// Damaged and tampered save files: whatever the save folder holds, the game starts, keeps a file it
// cannot read aside (never overwriting it), reaches its menu and plays a level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "app/autoplay.h"
#include "engine/store/store.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "tests/game/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// game opens the file.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A store the game wrote, then changed by hand.
void tampered(const fs::path& file, const std::function<void(eng::Store&)>& edit) {
    auto s = eng::Store::open(file);
    // Set before edit runs, so a case can replace them: NegativeCredits ends with -5000, not 200.
    s->setInt(keys::Credits, 200);
    s->setInt(keys::FirstTime, 1);
    edit(*s);
}

// make writes the save at the path it is given; unreadable tells whether the game is expected to
// move that file aside. The name goes into a folder name and a gtest name, so it must be unique
// and hold only letters, digits and underscores.
struct SaveCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool unreadable;
};

// The rows marked false still open as a store; only their values are out of range, of the wrong
// type or not text, so the file must stay in place.
const SaveCase kCases[] = {
    {"Garbage",
     [](const fs::path& f) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         writeBytes(f, bytes);
     },
     true},
    {"ZeroFilled", [](const fs::path& f) { writeBytes(f, std::string(16384, '\0')); }, true},
    {"Truncated",
     [](const fs::path& f) {
         // The filler adds 25,600 characters of values, so cutting the file to a third takes
         // stored data with it.
         tampered(f, [](eng::Store& s) {
             for (int i = 0; i < 400; ++i) s.setString("Filler" + std::to_string(i), std::string(64, 'x'));
         });
         fs::resize_file(f, fs::file_size(f) / 3);
     },
     true},
    {"HeaderOnly",
     [](const fs::path& f) {
         tampered(f, [](eng::Store&) {});
         fs::resize_file(f, 100);
     },
     true},
    {"NegativeCredits",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setInt(keys::Credits, -5000); }); }, false},
    {"HugeCredits",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setInt(keys::Credits, INT_MAX); }); }, false},
    {"CreditsAsText",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setString(keys::Credits, "lots"); }); },
     false},
    {"NegativeLevelLock",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setInt(keys::LevelLock, -5); }); }, false},
    {"HugeLevelLock",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setInt(keys::LevelLock, 99999); }); }, false},
    {"OptionsZero",
     [](const fs::path& f) {
         tampered(f, [](eng::Store& s) {
             for (auto k : {keys::SelectedTankHull, keys::SelectedTankTurrent, keys::SelectedTankColor,
                            keys::ControlType})
                 s.setInt(k, 0);
         });
     },
     false},
    {"Options99",
     [](const fs::path& f) {
         tampered(f, [](eng::Store& s) {
             for (auto k : {keys::SelectedTankHull, keys::SelectedTankTurrent, keys::SelectedTankColor,
                            keys::ControlType})
                 s.setInt(k, 99);
         });
     },
     false},
    {"TimerGarbage",
     [](const fs::path& f) {
         // One value is no time at all, the other a number too large for 64 bits.
         tampered(f, [](eng::Store& s) {
             s.setString(keys::Timer, "\x01not a time\xff");
             s.setString(keys::Timer2, "99999999999999999999999");
         });
     },
     false},
    {"TimerAsNumber",
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setInt(keys::Timer, -1); }); }, false},
    {"NotText",  // bytes that are no UTF-8 text, in a key and in a value
     [](const fs::path& f) { tampered(f, [](eng::Store& s) { s.setString("Note\xfe", "\xff\x41\xfe"); }); },
     false},
};

struct DamagedSave : testing_support::GameFixture, ::testing::WithParamInterface<SaveCase> {
    // The process id and case name keep test processes running side by side out of each other's
    // folders.
    fs::path dir =
        fs::temp_directory_path() / ("tank-save-" + std::to_string(::getpid()) + "-" + GetParam().name);
    DamagedSave() {
        // A process id can come round again, so leftovers of an earlier run are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~DamagedSave() override {
        // The base class is destroyed only after this body, so the host must go here or it would
        // outlive its save folder.
        host_.reset();
        fs::remove_all(dir);
    }
    bool movedAside() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("progress.db.unreadable-")) return true;
        return false;
    }
};

TEST_P(DamagedSave, TheGameStartsReachesItsMenuAndPlaysALevel) {
    const SaveCase& c = GetParam();
    // The file has to be in place before boot, which opens the store in this folder.
    c.make(dir / "progress.db");
    boot("", 0, dir);
    EXPECT_EQ(movedAside(), c.unreadable);
    if (c.unreadable) {
        // Checked before the menu is reached, because by then the key exists again with the seeded
        // coins.
        EXPECT_FALSE(store().hasKey(keys::Credits)) << "a fresh store";
    }
    ASSERT_TRUE(runUntilScene("Menu", 600));
    step(2);
    if (c.unreadable) {
        // tampered() stores 200 as well, so for Truncated and HeaderOnly it is the missing key
        // above that proves the store is new.
        EXPECT_EQ(store().getInt(keys::Credits), 200) << "a fresh start seeds the first-run coins";
    }

    // The bot takes it from the menu to a level as a player would.
    app::Autoplay bot(1);
    ZuvTankGameManager* gm = nullptr;
    // Gives the bot at most 5,400 frames. A manager without a Player does not count yet, so the
    // loop goes on until the tank exists.
    for (int f = 0; f < 90 * 60 && !gm; ++f) {
        bot.beforeFrame(world());
        step(1);
        if (ZuvTankGameManager* m = ZuvTankGameManager::Instance.get(); m && m->Player) gm = m;
    }
    ASSERT_NE(gm, nullptr) << "no level started; the bot was at " << bot.phase();
    for (int f = 0; f < 5 * 60; ++f) {
        bot.beforeFrame(world());
        step(1);
    }
    // Fetched again, since a scene change during those 300 frames could have replaced the manager
    // found by the loop.
    gm = ZuvTankGameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->gamestate, GameState::Playing);
    EXPECT_TRUE(gm->Player) << "the tank was built from the saved configuration";
    EXPECT_TRUE(gm->LevelGO) << "the arena was built";
    // The level must lie in 0 to 29 even when the stored LevelLock is -5 or 99999.
    EXPECT_GE(gm->CurrentLevel, 0);
    EXPECT_LT(gm->CurrentLevel, 30);
    EXPECT_FALSE(screens()->IsLevelFail);
    if (c.unreadable) {
        // The earlier check covered only the start; this one shows the file outlasted play too.
        EXPECT_TRUE(movedAside()) << "the damaged file is kept, not overwritten";
    }
    // The runner's report holds whatever the store holds.
    const nlohmann::json report = nlohmann::json::parse(host_->reportJson(0.0, 0.0));
    // parse() throws on malformed JSON and on invalid UTF-8, so the bytes stored by NotText would
    // fail the test before this line if the report held them raw.
    EXPECT_TRUE(report["store"].contains("Credits"));
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSave, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SaveCase>& c) {
                             // Names each test after its case instead of its index, as in
                             // Saves/DamagedSave with the ending /Garbage.
                             return std::string(c.param.name);
                         });

}  // namespace
