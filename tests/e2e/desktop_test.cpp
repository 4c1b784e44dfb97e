// The desktop front end as a player starts it (SDL's offscreen driver stands in for a display): the
// window bears the game's name, and the game's diagnostic lines stay out of the terminal unless
// --verbose asks for them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string runWindow(const fs::path& dir, const std::string& extra) {
    const char* build = std::getenv("TANK_BUILD_DIR");
    const fs::path game = fs::path(build ? build : "build/release") / "app" / "tankgame";
    // Straight into the menu, whose start writes diagnostics of its own.
    const std::string cmd = "env -u TANK_LOG SDL_VIDEODRIVER=offscreen " + game.string() + " " + extra +
                            " --scene Menu --screenshot " + (dir / "shot.png").string() +
                            " --frames 30 --save-dir " + (dir / "save").string() + " 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return output;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    pclose(p);
    return output;
}

}  // namespace

TEST(Desktop, TheWindowIsNamedForTheGameAndDiagnosticsShowOnlyWithVerbose) {
    const fs::path dir = fs::temp_directory_path() / ("tank-desktop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string quiet = runWindow(dir, "");
    if (quiet.find("no desktop front end") != std::string::npos) GTEST_SKIP() << "a build without the window";
    ASSERT_NE(quiet.find("tankgame: wrote"), std::string::npos) << quiet;
    const std::string verbose = runWindow(dir, "--verbose");
    ASSERT_NE(verbose.find("tankgame: wrote"), std::string::npos) << verbose;

    EXPECT_NE(verbose.find("desktop: window \"Tank Battle\""), std::string::npos) << verbose;
    for (const char* line : {"desktop: window", "TimeManager script is Ready.", "==> Enableing button"}) {
        EXPECT_NE(verbose.find(line), std::string::npos) << line;
        EXPECT_EQ(quiet.find(line), std::string::npos) << line << " shown without --verbose";
    }
    fs::remove_all(dir);
}
