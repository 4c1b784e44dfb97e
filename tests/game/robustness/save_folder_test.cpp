// Save folders the game cannot write to, or that another game holds: a read-only save is played
// from what it holds, the player is told once that progress cannot be saved and the report says
// so; a second game on the same save refuses to start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/store/store.h"
#include "game/core/keys.h"
#include "game/core/save_notice.h"
#include "tests/engine/store/scratch_disk.h"
#include "tests/game/support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

struct SaveFolder : testing_support::GameFixture {
    store_test::ScratchDisk disk;
    void progress() {
        auto s = eng::Store::open(disk.path() / "progress.db");
        s->setInt(keys::Credits, 1234);
        s->setInt(keys::FirstTime, 1);
        s->setInt(keys::LevelLock, 5);
    }
    eng::GameObject* panel() { return SaveNotice::Instance ? SaveNotice::Instance->Panel.get() : nullptr; }
    nlohmann::json report() { return nlohmann::json::parse(host_->reportJson(0.0, 0.0)); }
};

TEST_F(SaveFolder, AReadOnlySaveIsPlayedFromWhatItHoldsAndThePlayerIsToldOnceThatProgressCannotBeSaved) {
    progress();
    disk.setReadOnly(true);
    boot("", 0, disk.path());
    EXPECT_EQ(store().getInt(keys::Credits), 1234) << "not a first start";
    ASSERT_TRUE(runUntilScene("Menu", 600));
    step(2);
    EXPECT_EQ(store().getInt(keys::Credits), 1234);
    EXPECT_EQ(store().getInt(keys::LevelLock), 5);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(panel()->activeInHierarchy());
    const nlohmann::json r = report();
    EXPECT_EQ(r["saving"], false);
    EXPECT_NE(r.value("saveProblem", "").find("progress cannot be saved"), std::string::npos) << r.dump();
    EXPECT_EQ(r["store"]["Credits"], 1234);

    // Changes are played with for the run; the notice goes after a while and does not come back.
    store().setInt(keys::Credits, 1500);
    seconds(7.f);
    EXPECT_FALSE(panel()->activeInHierarchy());
    world().scenes().loadAsync("Menu");
    ASSERT_TRUE(runUntilScene("Menu"));
    seconds(1.f);
    EXPECT_FALSE(panel()->activeInHierarchy());
    EXPECT_EQ(store().getInt(keys::Credits), 1500);

    host_.reset();
    disk.setReadOnly(false);
    EXPECT_EQ(eng::Store::open(disk.path() / "progress.db")->getInt(keys::Credits), 1234)
        << "nothing was written";
}

TEST_F(SaveFolder, ASaveThatIsWrittenShowsNoNotice) {
    progress();
    boot("", 0, disk.path());
    ASSERT_TRUE(runUntilScene("Menu", 600));
    step(2);
    ASSERT_NE(panel(), nullptr);
    EXPECT_FALSE(SaveNotice::Instance->shown());
    EXPECT_FALSE(panel()->activeInHierarchy());
    EXPECT_EQ(report()["saving"], true);
    EXPECT_FALSE(report().contains("saveProblem"));
}

TEST_F(SaveFolder, ASecondGameOnTheSameSaveRefusesToStart) {
    progress();
    boot("", 0, disk.path());
    ASSERT_TRUE(runUntilScene("Menu", 600));
    app::GameHost second;
    app::HostSettings s;
    s.contentDir = testing_support::contentDir();
    s.saveDir = disk.path();
    std::string error;
    EXPECT_FALSE(second.init(s, error));
    EXPECT_NE(error.find("another game is using the save folder " + disk.path().string()), std::string::npos)
        << error;
    store().setInt(keys::Credits, 2000);
    EXPECT_TRUE(store().saving()) << "the first game saves on";
}

}  // namespace
