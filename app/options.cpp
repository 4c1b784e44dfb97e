#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// A finite decimal number ("nan", "inf" and their kin are no lengths of time).
bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// Longer runs than this are asked for by mistake; the frame count must fit in a long long.
constexpr double kMaxSeconds = 1e9;
// Window sides: big enough for the screens' controls, small enough for any GL's framebuffer.
constexpr int kMinWindow = 200;
constexpr int kMaxWindow = 8192;

template <class Int>
bool parseInt(const std::string& s, Int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string usage() {
    return "usage: tankgame [--headless] [options]\n"
           "  --headless            run without a window (fixed 1/60 s frames)\n"
           "  --autoplay            the built-in bot plays\n"
           "  --save-dir DIR        save folder (progress.db, analytics.jsonl)\n"
           "  --content DIR         content folder\n"
           "  --seconds S | --frames N   how long to run (headless; desktop screenshots use --frames)\n"
           "  --seed N              seed of every random draw\n"
           "  --report FILE         headless: write a JSON report at the end\n"
           "  --scene NAME --level N    start straight in a scene: RealGamePlay or DailyBonus (that level),\n"
           "                        TankSelection (the garage for that level) or Menu\n"
           "  --input FILE          scripted input\n"
           "  --progress            headless: print a progress line while running\n"
           "  --verbose             show the game's diagnostic log lines (warnings and errors always show)\n"
           "  --screenshot FILE     desktop: render --frames frames and write a PNG\n"
           "  --fullscreen          desktop: start in full screen\n"
           "  --window WxH          the window's size in pixels (headless: the screen's), e.g. 720x1280\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--progress") o.progress = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--save-dir") {
            if (!value(v)) return std::nullopt;
            o.saveDir = v;
        } else if (a == "--content") {
            if (!value(v)) return std::nullopt;
            o.contentDir = v;
        } else if (a == "--report") {
            if (!value(v)) return std::nullopt;
            o.report = v;
        } else if (a == "--input") {
            if (!value(v)) return std::nullopt;
            o.input = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            const std::size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow) {
                error = "--window needs a size such as 1280x720 (each side " + std::to_string(kMinWindow) +
                        " to " + std::to_string(kMaxWindow) + "), got '" + v + "'";
                return std::nullopt;
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, s) || s < 0 || s > kMaxSeconds) {
                error = "--seconds needs a number of seconds (at most 1e9), got '" + v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seed") {
            std::uint64_t n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, n)) {
                error = "--seed needs a whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = n;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, n) || n < 0) {
                error = "--level needs a level index (0 or more), got '" + v + "'";
                return std::nullopt;
            }
            o.level = n;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.seconds && o.frames) {
        error = "--seconds and --frames cannot be used together";
        return std::nullopt;
    }
    if (o.level && (o.scene.empty() || o.scene == "Menu")) {
        error = "--level needs --scene (RealGamePlay, DailyBonus or TankSelection)";
        return std::nullopt;
    }
    if (o.headless && !o.screenshot.empty()) {
        error = "--screenshot needs the desktop window, not --headless";
        return std::nullopt;
    }
    if (!o.headless && (!o.report.empty() || o.progress)) {
        error = std::string(o.progress ? "--progress" : "--report") + " is for --headless runs";
        return std::nullopt;
    }
    return o;
}

std::filesystem::path defaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tankgame";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tankgame";
    return std::filesystem::current_path() / "save";
}

std::filesystem::path defaultContentDir() {
    if (const char* env = std::getenv("TANK_CONTENT"); env && *env) return env;
#ifdef TANK_SOURCE_CONTENT_DIR
    if (std::filesystem::exists(TANK_SOURCE_CONTENT_DIR)) return TANK_SOURCE_CONTENT_DIR;
#endif
    return "content";
}

}  // namespace app
