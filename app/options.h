// Command-line options of tankgame, shared by the headless runner and the desktop app.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    std::filesystem::path saveDir;  // empty: the platform's data folder
    std::filesystem::path contentDir;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::uint64_t seed = 1;
    std::filesystem::path report;  // the window's report adds its drawing figures
    std::string scene;             // start straight in this level scene
    std::optional<int> level;
    std::filesystem::path input;       // scripted input (headless)
    std::filesystem::path screenshot;  // desktop: write a PNG after --frames
    bool fullscreen = false;
    int windowWidth = 0, windowHeight = 0;  // --window WxH; 0: the default 1280 x 720
    bool batterySaver = false;  // desktop: 30 pictures a second for this run, whatever the setting
    bool progress = false;      // print a progress line while running headless
    bool verbose = false;       // show the game's diagnostic log lines
    bool help = false;
};

// Parses argv; on a bad option returns nullopt and sets `error` to a message that names it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

// The platform's data folder for the game ($XDG_DATA_HOME/tankgame or ~/.local/share/tankgame).
std::filesystem::path defaultSaveDir();
// content/ next to the executable's source tree, or $TANK_CONTENT.
std::filesystem::path defaultContentDir();

}  // namespace app
