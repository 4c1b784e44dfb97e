/*
 * Turns the argument list into an Options value and picks the default folders. Two tables tie
 * flags and path options to their fields, and setValue converts the options that take a number or
 * a name. The combination check runs only after the whole list is read, so the order of the
 * options does not matter to it. The first problem found ends the parse with a message and no
 * Options.
 */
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
    // The whole text must be used up: "1.5s" stops at the s and is refused. Empty text needs its
    // own test, because there strtod stops at the terminator as well. "1e999" overflows to
    // infinity and fails the last test.
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

// Longer runs than this are asked for by mistake; the frame count must fit in a long long.
constexpr double kMaxSeconds = 1e9;
// Window sides: big enough for the screens' controls, small enough for any GL's framebuffer.
constexpr int kMinWindow = 200;
constexpr int kMaxWindow = 8192;

template <class Int>
bool parseInt(const std::string& s, Int& out) {
    // from_chars skips no spaces, takes no plus sign, and reports a number too big for Int as an
    // error instead of wrapping it. It accepts a leading number, so "12x" gives 12 with p at the
    // x; comparing p with the end refuses that.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

struct Flag {
    const char* name;
    // A pointer to member names the field without an Options object; parseOptions applies it to
    // the one it is filling.
    bool Options::*field;
};
constexpr Flag kFlags[] = {
    {"--headless", &Options::headless},
    {"--autoplay", &Options::autoplay},
    {"--fullscreen", &Options::fullscreen},
    {"--battery-saver", &Options::batterySaver},
    {"--progress", &Options::progress},
    {"--verbose", &Options::verbose},
    {"--help", &Options::help},
    {"-h", &Options::help},
};

struct PathOption {
    const char* name;
    std::filesystem::path Options::*field;
};
constexpr PathOption kPaths[] = {
    {"--save-dir", &Options::saveDir}, {"--content", &Options::contentDir},    {"--report", &Options::report},
    {"--input", &Options::input},      {"--screenshot", &Options::screenshot},
};

// An option that takes a number or a name; false with a message when the value does not fit.
bool setValue(Options& o, const std::string& name, const std::string& v, std::string& error) {
    if (name == "--scene") {
        o.scene = v;
    } else if (name == "--seconds") {
        double s = 0;
        // Zero is allowed and means no frames. At the upper limit the headless run gets 1e9 * 60 =
        // 6e10 frames, well within a long long.
        if (!parseNumber(v, s) || s < 0 || s > kMaxSeconds) {
            error = "--seconds needs a number of seconds (at most 1e9), got '" + v + "'";
            return false;
        }
        o.seconds = s;
    } else if (name == "--frames") {
        long long n = 0;
        if (!parseInt(v, n) || n < 0) {
            error = "--frames needs a whole number of frames, got '" + v + "'";
            return false;
        }
        o.frames = n;
    } else if (name == "--seed") {
        std::uint64_t n = 0;
        // The type is unsigned, so from_chars refuses a minus sign and "-1" is an error, not a
        // huge seed.
        if (!parseInt(v, n)) {
            error = "--seed needs a whole number, got '" + v + "'";
            return false;
        }
        o.seed = n;
    } else if (name == "--window") {
        const std::size_t x = v.find('x');
        int w = 0, h = 0;
        // For "1280x720" the x is at 4, so the sides are read from "1280" and "720". The npos test
        // must come first, since x + 1 would wrap to 0 without it. "1280x" leaves an empty second
        // side, which parseInt refuses.
        if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
            w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow) {
            error = "--window needs a size such as 1280x720 (each side " + std::to_string(kMinWindow) +
                    " to " + std::to_string(kMaxWindow) + "), got '" + v + "'";
            return false;
        }
        o.windowWidth = w;
        o.windowHeight = h;
    } else {  // --level
        // This branch takes whatever name the tests above did not, so a new name added to
        // takesValue needs its own branch before it, or its value ends up as the level.
        int n = 0;
        if (!parseInt(v, n) || n < 0) {
            error = "--level needs a level index (0 or more), got '" + v + "'";
            return false;
        }
        o.level = n;
    }
    return true;
}

bool takesValue(const std::string& a) {
    return a == "--scene" || a == "--seconds" || a == "--frames" || a == "--seed" || a == "--level" ||
           a == "--window";
}

// Options that each make sense alone but not together. (--fullscreen and --battery-saver are
// harmless headless: there is just no window for them.)
bool checkCombination(const Options& o, std::string& error) {
    const char* clash = nullptr;
    // These test whether an option was given, not its value: --frames 0 still clashes with
    // --seconds, and --level 0 still needs a scene. Only the first clash that matches is reported.
    if (o.seconds && o.frames) clash = "--seconds and --frames cannot be used together";
    else if (o.level && (o.scene.empty() || o.scene == "Menu"))
        clash = "--level needs --scene (RealGamePlay, DailyBonus or TankSelection)";
    else if (o.headless && !o.screenshot.empty())
        clash = "--screenshot needs the desktop window, not --headless";
    else if (!o.headless && o.progress) clash = "--progress is for --headless runs";
    if (clash) error = clash;
    return clash == nullptr;
}

}  // namespace

std::string usage() {
    return "usage: tankgame [--headless] [options]\n"
           "  --headless            run without a window (fixed 1/60 s frames)\n"
           "  --autoplay            the built-in bot plays\n"
           "  --save-dir DIR        save folder (progress.db, analytics.jsonl)\n"
           "  --content DIR         content folder\n"
           "  --seconds S | --frames N   how long to run (the window: game time, then it closes)\n"
           "  --seed N              seed of every random draw\n"
           "  --report FILE         write a JSON report at the end (the window adds its drawing figures)\n"
           "  --scene NAME --level N    start straight in a scene: RealGamePlay or DailyBonus (that level),\n"
           "                        TankSelection (the garage for that level) or Menu\n"
           "  --input FILE          scripted input (a file of at most 4 MB, or - for standard input)\n"
           "  --progress            headless: print a progress line while running\n"
           "  --verbose             show the game's diagnostic log lines (warnings and errors always show)\n"
           "  --screenshot FILE     desktop: render --frames frames and write a PNG\n"
           "  --fullscreen          desktop: start in full screen\n"
           "  --battery-saver       desktop: draw 30 pictures a second for this run (the game still\n"
           "                        steps every 1/60 s); the settings screen has a saved switch for it\n"
           "  --window WxH          the window's size in pixels (headless: the screen's), e.g. 720x1280\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool known = false;
        for (const Flag& f : kFlags)
            if (a == f.name) {
                // A repeated flag changes nothing, while a repeated option with a value keeps the
                // last one.
                o.*f.field = true;
                known = true;
            }
        if (known) continue;
        const PathOption* path = nullptr;
        for (const PathOption& p : kPaths)
            if (a == p.name) path = &p;
        if (!path && !takesValue(a)) {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
        // An empty value counts as a missing one, so --report "" is an error and not a silent way
        // to turn the report off.
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // Moving i on here keeps the value from being read as an option in the next turn. It is
        // taken as it stands, even with a leading dash, which is what lets "--input -" through.
        const std::string& v = args[++i];
        if (path) o.*path->field = v;
        else if (!setValue(o, a, v, error)) return std::nullopt;
    }
    if (!checkCombination(o, error)) return std::nullopt;
    return o;
}

std::filesystem::path defaultSaveDir() {
    // A variable that is set but empty is treated as unset, here and for HOME; otherwise the save
    // folder would become a path relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tankgame";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tankgame";
    return std::filesystem::current_path() / "save";
}

std::filesystem::path defaultContentDir() {
    if (const char* env = std::getenv("TANK_CONTENT"); env && *env) return env;
#ifdef TANK_SOURCE_CONTENT_DIR
    // The path is fixed when the program is built, so it is checked at run time: the program may
    // run where that folder does not exist. The last resort is relative to the working directory.
    if (std::filesystem::exists(TANK_SOURCE_CONTENT_DIR)) return TANK_SOURCE_CONTENT_DIR;
#endif
    return "content";
}

}  // namespace app
