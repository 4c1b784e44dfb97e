// The headless runner with a script: `tankgame --headless --scene RealGamePlay --level 0 --seconds 10
// --input FILE` drives the tank forward, holds and lets go of the aim stick and presses the fire key;
// its report shows the tank moved and the bullets spent.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store/store.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    nlohmann::json report;
};

RunResult runTankgame(const fs::path& dir, const std::string& script, const std::string& extra = "") {
    const char* build = std::getenv("TANK_BUILD_DIR");
    RunResult run;
    if (!build) {
        ADD_FAILURE() << "TANK_BUILD_DIR is not set (run through ctest)";
        return run;
    }
    std::ofstream(dir / "input.txt") << script;
    std::string cmd = (fs::path(build) / "app" / "tankgame").string() +
                      " --headless --scene RealGamePlay --level 0 --seconds 10 --save-dir " +
                      (dir / "save").string() + " --input " + (dir / "input.txt").string() + " --report " +
                      (dir / "report.json").string() + extra + " > " + (dir / "log.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    run.exitCode = WEXITSTATUS(status);
    std::ifstream in(dir / "report.json");
    if (in) run.report = nlohmann::json::parse(in, nullptr, false);
    return run;
}

// Where the level scene puts the player's tank in level 0.
float spawnZ() {
    std::ifstream in("content/scenes/RealGamePlay.json");
    nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "SpawnPoints") return o["children"][0]["position"][2].get<float>();
    ADD_FAILURE() << "no spawn points in the level scene";
    return 0.f;
}

struct HeadlessRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // One folder per process: the release and sanitizer builds (or two checkouts) may run at once.
        dir = fs::temp_directory_path() /
              ("tank_headless_" + std::to_string(::getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        // A player who has had the control tutorial: it would hide the drive stick in level 0.
        eng::Store::open(dir / "save" / "progress.db")->setInt("GamePlayTut", 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    void storeControlType(int scheme) {
        auto store = eng::Store::open(dir / "save" / "progress.db");
        store->setInt("CONTROLTYPE", scheme);
    }
};

}  // namespace

TEST_F(HeadlessRun, AScriptedRunInJoystickModeDrivesTheTankAndFiresOnReleaseAndOnTheFireKey) {
    storeControlType(1);
    RunResult run = runTankgame(dir,
                                "hold move 0 1 from 0.5 to 3\n"
                                "hold aim 1 0 from 3.5 to 4   # let go: the first (special) shot\n"
                                "press Space at 6             # the fire key: a normal shot\n");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.report.contains("level")) << run.report.dump();
    const auto& level = run.report["level"];
    EXPECT_EQ(level["bullets"].get<int>(), level["bulletsTotal"].get<int>() - 2);
    // 2.5 s forward at the first hull's 5 units per second.
    EXPECT_NEAR(level["playerPosition"][2].get<float>(), spawnZ() + 12.5f, 0.2f);
    EXPECT_EQ(level["state"], "Playing");
}

TEST_F(HeadlessRun, InTouchShootModeTheAimStickDoesNotFireButTapsOnTheArenaDo) {
    RunResult run = runTankgame(dir,
                                "hold aim 1 0 from 1 to 1.5\n"
                                "tap 640 300 at 3\n"
                                "tap 700 320 at 5\n");
    ASSERT_EQ(run.exitCode, 0);
    const auto& level = run.report["level"];
    EXPECT_EQ(level["bullets"].get<int>(), level["bulletsTotal"].get<int>() - 2);
    EXPECT_NEAR(level["playerPosition"][2].get<float>(), spawnZ(), 1e-3f);
}

TEST_F(HeadlessRun, AnUnreadableScriptEndsTheRunWithAMessage) {
    RunResult run = runTankgame(dir, "hold nothing at all\n");
    EXPECT_NE(run.exitCode, 0);
    std::ifstream log(dir / "log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("--input"), std::string::npos) << text.str();
}
