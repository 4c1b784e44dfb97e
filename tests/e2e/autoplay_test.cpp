// The bot through the tankgame binary, from a fresh save folder: it walks the menus, the garage and
// the levels, its report says how far it got, and the same seed gives the same run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

fs::path tankgame() {
    const char* dir = std::getenv("TANK_BUILD_DIR");
    return fs::path(dir ? dir : "build/release") / "app" / "tankgame";
}

struct Autoplay : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("tank-autoplay-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Autoplay() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Autoplay() override { fs::remove_all(dir); }

    // A run in a fresh save folder of its own; the report, or null when the run failed.
    nlohmann::json run(const std::string& name, const std::string& args) {
        fs::path save = dir / name;
        fs::create_directories(save);
        std::string cmd = tankgame().string() + " --headless --autoplay " + args + " --save-dir " +
                          save.string() + " --report " + (save / "r.json").string() + " > " +
                          (save / "out.txt").string() + " 2>&1";
        int status = std::system(cmd.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << cmd << " ended with status " << status;
            return nullptr;
        }
        std::ifstream in(save / "r.json");
        return nlohmann::json::parse(in);
    }
};

}  // namespace

TEST_F(Autoplay, FromAFreshSaveTheBotWinsTheFirstLevelThroughTheMenusAndTheGarage) {
    nlohmann::json r = run("fresh", "--seconds 180 --seed 1");
    ASSERT_TRUE(r.is_object());
    const auto& bot = r["autoplay"];
    ASSERT_GE(bot["levelsWon"].get<int>(), 1) << bot.dump(2);
    const auto& first = bot["results"][0];
    EXPECT_EQ(first["level"], 0);
    EXPECT_EQ(first["won"], true);
    EXPECT_LT(first["seconds"].get<double>(), 180.0);
    EXPECT_GE(r["store"]["LEVEL_LOCK"].get<int>(), 1);
    // The garage was passed through its start button: the chosen tank is saved.
    EXPECT_TRUE(r["store"].contains("SelectedTankHull"));
    // Every press was a touch that reached its button: nothing on the way was covered or missing.
    EXPECT_EQ(bot["directPresses"], 0) << bot.dump(2);
}

TEST_F(Autoplay, TheSameSeedGivesTheSameRunOverThreeLevelsAndAnotherSeedAnotherRun) {
    nlohmann::json a = run("a", "--seconds 150 --seed 5");
    nlohmann::json b = run("b", "--seconds 150 --seed 5");
    nlohmann::json c = run("c", "--seconds 150 --seed 6");
    ASSERT_TRUE(a.is_object() && b.is_object() && c.is_object());
    ASSERT_GE(a["autoplay"]["levelsWon"].get<int>(), 3) << a["autoplay"].dump(2);
    for (nlohmann::json* r : {&a, &b, &c}) r->erase("wallSeconds");
    EXPECT_EQ(a, b) << "first:\n" << a.dump(1) << "\nsecond:\n" << b.dump(1);
    EXPECT_NE(a, c);
}
