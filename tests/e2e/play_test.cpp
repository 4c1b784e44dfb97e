// scripts/play as a player runs it on a machine without a display: the bot's headless demo plays in
// a throwaway save folder, never the player's own, and ends with a line that says how it went.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace fs = std::filesystem;

TEST(Play, WithoutADisplayTheDemoLeavesThePlayersSaveAloneAndEndsWithASummary) {
    const char* build = std::getenv("TANK_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "TANK_BUILD_DIR is not set (run through ctest)";
    const fs::path home = fs::temp_directory_path() / ("tank-play-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // The player's data folder lies under this home; the demo must not touch it.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + home.string() +
                            " XDG_DATA_HOME=" + (home / "data").string() + " TMPDIR=" + home.string() +
                            " TANK_PLAY_SECONDS=4 scripts/play 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    EXPECT_FALSE(fs::exists(home / "data")) << "the demo wrote into the player's data folder";
    EXPECT_FALSE(fs::exists(home / ".local")) << "the demo wrote into the player's data folder";

    const std::size_t lastLine = output.find_last_of('\n', output.size() - 2);
    const std::string summary = output.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    int won = -1, lost = -1, coins = -1;
    char path[1024] = {};
    ASSERT_EQ(std::sscanf(summary.c_str(), "play: levels won %d, lost %d; coins %d; report %1023s", &won,
                          &lost, &coins, path),
              4)
        << summary;
    EXPECT_EQ(summary, "play: levels won " + std::to_string(won) + ", lost " + std::to_string(lost) +
                           "; coins " + std::to_string(coins) + "; report " + path + "\n");
    const fs::path report = path;
    EXPECT_TRUE(report.string().starts_with(home.string())) << "a throwaway folder: " << report;
    std::ifstream in(report);
    ASSERT_TRUE(in) << report;
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["autoplay"]["levelsWon"].get<int>(), won);
    EXPECT_EQ(j["autoplay"]["levelsLost"].get<int>(), lost);
    EXPECT_EQ(j["store"]["Credits"].get<int>(), coins);
    EXPECT_TRUE(fs::exists(report.parent_path() / "save" / "progress.db"));
    fs::remove_all(home);
}
