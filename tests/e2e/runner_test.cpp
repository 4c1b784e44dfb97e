// The headless runner as a user runs it: options, exit codes, the report, the save folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/battery_saver.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;

namespace {

// Starts the built tankgame binary through a shell and judges it from outside, by its exit code,
// its output and the files it leaves. run() assembles the command line and returns an Outcome,
// whose exitCode stays -1 when the pipe cannot be opened. The Runner fixture gives each test a
// folder of its own, so runs that share a save folder within a test build on what the earlier ones
// stored. report() parses the JSON a run wrote; a missing or empty file makes the parser throw,
// which is why tests look at the exit code first.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Without TANK_BUILD_DIR the path is relative, so the tests must then start from the folder that
// holds build/release.
fs::path tankgame() {
    const char* dir = std::getenv("TANK_BUILD_DIR");
    return fs::path(dir ? dir : "build/release") / "app" / "tankgame";
}

// `env`: variables set for this run only ("NAME=value ..."); `pipedInput` (no single quotes in it)
// reaches the game's standard input through a pipe.
Outcome run(const std::string& args, const std::string& env = "", const std::string& pipedInput = "") {
    // The arguments reach the shell unquoted, and cases below rely on it: '' passes an empty value
    // and "< /dev/zero" redirects standard input. For the same reason a path with spaces would
    // fall apart into several arguments. 2>&1 lets r.output hold error messages too.
    std::string cmd = env + " " + tankgame().string() + " " + args + " 2>&1";
    // The pipe goes in front of the finished command, so the env assignments still apply to the
    // game and not to printf, and the pipeline's status is the game's. The text is printf's
    // format: a backslash-n in it becomes a line break, and a percent sign would start a
    // conversion.
    if (!pipedInput.empty()) cmd = "printf '" + pipedInput + "' | " + cmd;
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    // A game killed by a signal shows up as -1 or as the shell's 128 plus the signal number,
    // depending on whether the shell stays in between. Neither equals a code expected here (0, 2,
    // 3 or 64).
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct Runner : ::testing::Test {
    // Process id and test name together keep tests apart when several test processes run at once.
    fs::path dir =
        fs::temp_directory_path() / ("tank-e2e-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was killed before its
    // destructor is cleared first.
    Runner() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Runner() override { fs::remove_all(dir); }
    nlohmann::json report(const fs::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    }
};

}  // namespace

TEST_F(Runner, ASecondOfHeadlessPlayWritesTheReport) {
    Outcome r =
        run("--headless --seconds 1 --save-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto j = report(dir / "r.json");
    for (const char* key : {"scene", "frames", "simulatedSeconds", "wallSeconds", "store", "analytics"})
        EXPECT_TRUE(j.contains(key)) << key;
    // One second is 60 fixed game frames, however long the run takes on the wall clock.
    EXPECT_EQ(j["frames"], 60);
    EXPECT_DOUBLE_EQ(j["simulatedSeconds"].get<double>(), 1.0);
    EXPECT_TRUE(fs::exists(dir / "progress.db"));
    EXPECT_EQ(fs::status(dir / "progress.db").permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(Runner, AFreshSaveReachesTheMenuWithTheFirstStartSeedAndASecondRunKeepsTheBalance) {
    std::string common =
        "--headless --seconds 5 --save-dir " + dir.string() + " --report " + (dir / "r.json").string();
    ASSERT_EQ(run(common).exitCode, 0);
    auto j = report(dir / "r.json");
    EXPECT_EQ(j["scene"], "Menu");
    EXPECT_EQ(j["store"]["Credits"], 200);
    EXPECT_EQ(j["store"]["FirstTime"], 1);
    ASSERT_EQ(run(common).exitCode, 0);
    // A starting balance granted again on the second start would show here as 400.
    EXPECT_EQ(report(dir / "r.json")["store"]["Credits"], 200);
    EXPECT_TRUE(fs::exists(dir / "analytics.jsonl"));
}

TEST_F(Runner, StartingStraightInALevelReportsItsState) {
    Outcome r = run("--headless --scene RealGamePlay --level 0 --seconds 3 --save-dir " + dir.string() +
                    " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto j = report(dir / "r.json");
    EXPECT_EQ(j["scene"], "RealGamePlay");
    ASSERT_TRUE(j.contains("level"));
    EXPECT_EQ(j["level"]["index"], 0);
    EXPECT_EQ(j["level"]["state"], "Playing");
    EXPECT_DOUBLE_EQ(j["level"]["health"].get<double>(), 1.0);
    EXPECT_EQ(j["level"]["bullets"], j["level"]["bulletsTotal"]);
    bool episode = false;
    // The level index counts from 0 but the event's label from 1, so level 0 is "Level 1". The
    // kind and name are tested before params is touched, because operator[] on a const JSON value
    // needs the key to exist; value() copes with a missing "Started". No "Completed" may be there,
    // as the level is still being played.
    for (const auto& e : j["analytics"])
        if (e["kind"] == "custom" && e["name"] == "Episode0" &&
            e["params"].value("Started", "") == "Level 1" && !e["params"].contains("Completed"))
            episode = true;
    EXPECT_TRUE(episode);
}

TEST_F(Runner, BadOptionsAndBrokenContentEndWithAMessageAndANonZeroCode) {
    // Code 64 answers a command line that is wrong in itself, code 2 one that reads well but asks
    // for something the content does not offer. The message is matched as a substring. Numbers sit
    // just past the limits: 199 and 8193 around 200 to 8192, level 30 after the last, 29.
    struct Case {
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"--headless --frames 1 --bogus", 64, "unknown option '--bogus'"},
        {"--headless --seconds soon", 64, "--seconds needs a number"},
        {"--headless --frames 10 --seconds 1", 64, "cannot be used together"},
        {"--headless --frames 1 --level 3", 64, "--level needs --scene"},
        {"--headless --frames 1 --scene Garage --level 0", 2,
         "--scene takes RealGamePlay, DailyBonus, TankSelection or Menu"},
        {"--headless --frames 1 --save-dir", 64, "--save-dir needs a value"},
        {"--headless --frames 1 --report ''", 64, "--report needs a value"},
        {"--headless --seconds nan", 64, "--seconds needs a number"},
        {"--headless --seconds 1e300", 64, "--seconds needs a number"},
        {"--headless --frames 1 --scene Menu --level 3", 64, "--level needs --scene"},
        {"--headless --frames 1 --screenshot shot.png", 64, "--screenshot needs the desktop window"},
        {"--headless --frames 1 --window 1280", 64, "--window needs a size such as 1280x720"},
        {"--headless --frames 1 --window 199x720", 64, "each side 200 to 8192), got '199x720'"},
        {"--headless --frames 1 --window 1280x8193", 64, "--window needs a size"},
        {"--headless --frames 1 --window x720", 64, "--window needs a size"},
        {"--headless --frames 1 --scene RealGamePlay --level 30", 2,
         "RealGamePlay has 30 levels (0 to 29), not 30"},
        {"--headless --frames 1 --scene TankSelection --level 2147483647", 2, "RealGamePlay has 30 levels"},
        {"--headless --frames 1 --scene DailyBonus --level 2", 2, "DailyBonus has 2 levels (0 to 1), not 2"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // A refused start leaves nothing behind in the save folder (a straight start in a later level
    // would otherwise mark the control tutorial seen).
    Outcome refused =
        run("--headless --frames 1 --scene RealGamePlay --level 30 --save-dir " + (dir / "refused").string());
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    // The check needs a subfolder, since the fixture has already created dir itself.
    EXPECT_FALSE(fs::exists(dir / "refused")) << refused.output;
    // Content with a broken template: the message names the file, the line and column and the JSON path.
    fs::path content = dir / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "templates");
    // The scene and the sound list are as good as empty, so the template's bad field is what the
    // loader has to report.
    std::ofstream(content / "build.json") << R"({"scenes": ["Start"]})";
    std::ofstream(content / "scenes" / "Start.json") << R"({"objects": []})";
    // The expected 1:62 is the opening quote of "wide", counting columns from 1: the key
    // "fieldOfView" fills columns 47 to 59, then come the colon and a space. Any edit to this text
    // before that value moves the number.
    std::ofstream(content / "templates" / "Broken.json")
        << R"({"components": [{"type": "Camera", "fields": {"fieldOfView": "wide"}}]})";
    std::ofstream(content / "sounds.json") << R"({"clips": {}})";
    Outcome r = run("--headless --frames 1 --content " + content.string() + " --save-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(
        r.output.find("templates/Broken.json:1:62: /components/0/fields/fieldOfView: expected a number"),
        std::string::npos)
        << r.output;
}

// A script source that never ends (a device), or never starts (a named pipe with no writer), is
// refused at once, before the game touches the save folder; a pipe on standard input is read to its end.
TEST_F(Runner, AnInputScriptIsAFileOrStandardInput) {
    const fs::path fifo = dir / "script.fifo";
    // Nothing ever opens this pipe for writing, so a game that tried a plain blocking open on it
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string save = " --save-dir " + (dir / "save").string();
    struct Case {
        std::string args;
        std::string message;
    } refused[] = {
        {"--input /dev/zero", "--input /dev/zero: input script: /dev/zero is not a regular file"},
        {"--input " + fifo.string(), "is not a regular file"},
        {"--input - < /dev/zero", "input script: standard input holds more than 4 MB"},
    };
    for (const Case& c : refused) {
        Outcome r = run("--headless --frames 1" + save + " " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        // This holds only while the refused cases run first: the accepted scripts below use the
        // same save folder.
        EXPECT_FALSE(fs::exists(dir / "save")) << c.args;
    }
    // /dev/stdin is a pipe here and no regular file either, yet it must be accepted like "-",
    // unlike the named pipe above.
    for (const char* path : {"-", "/dev/stdin"}) {
        Outcome r = run("--headless --frames 30" + save + " --input " + path, "", "press Space at 0.1\\n");
        EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.output;
        // The misspelt key shows that the piped text is really parsed; the good script alone would
        // also pass if the input were ignored.
        r = run("--headless --frames 30" + save + " --input " + path, "", "press Spacebar at 0.1\\n");
        EXPECT_EQ(r.exitCode, 2) << path << "\n" << r.output;
        EXPECT_NE(r.output.find("line 1: unknown key 'Spacebar'"), std::string::npos) << r.output;
    }
}

TEST_F(Runner, AReportThatCannotBeWrittenWhollyFailsTheRun) {
    // A full device takes the open but not the write; a missing folder not even the open.
    for (const std::string& report : {std::string("/dev/full"), (dir / "no-folder" / "r.json").string()}) {
        Outcome r = run("--headless --frames 2 --save-dir " + dir.string() + " --report " + report);
        // Code 3 keeps a failed report apart from a bad command line (64) and refused content or
        // input (2).
        EXPECT_EQ(r.exitCode, 3) << report << "\n" << r.output;
        EXPECT_NE(r.output.find("cannot write the report " + report), std::string::npos) << r.output;
    }
}

TEST_F(Runner, AnUnreadableStoreIsMovedAsideAndTheGameStartsFresh) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the game starts.
    std::ofstream(dir / "progress.db") << "this is not a database, just some bytes that happen to be here";
    Outcome r =
        run("--headless --seconds 5 --save-dir " + dir.string() + " --report " + (dir / "r.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    bool movedAside = false;
    for (const auto& e : fs::directory_iterator(dir))
        movedAside |= e.path().filename().string().find("progress.db.unreadable-") == 0;
    EXPECT_TRUE(movedAside);
    // The starting balance shows that a new store took the old one's place.
    EXPECT_EQ(report(dir / "r.json")["store"]["Credits"], 200);
}

// The window on SDL's offscreen driver, whose swaps never wait for a display: pictures come no
// faster than the game's frames, and with the battery saver (the option, or the saved switch of the
// settings screen) no faster than 30 a second, while the game still runs every frame.
TEST_F(Runner, TheWindowPacesItsPicturesAndTheBatterySaverHalvesThem) {
    auto level = [&](const std::string& extra) {
        // The last run's report goes first, so a run that writes none cannot be judged by stale
        // numbers.
        fs::remove(dir / "w.json");
        return run("--scene RealGamePlay --level 1 --seconds 1 --save-dir " + dir.string() + " --report " +
                       (dir / "w.json").string() + extra,
                   "SDL_VIDEODRIVER=offscreen");
    };
    auto expectPaced = [&](double rate) {
        auto j = report(dir / "w.json");
        EXPECT_EQ(j["frames"], 60) << "every game frame runs";
        const auto& w = j["window"];
        EXPECT_EQ(w["drawRate"], rate);
        const long long pictures = w["pictures"];
        EXPECT_GT(pictures, 5) << "a level in play is drawn";
        EXPECT_LE(pictures, 61);
        // The limit follows the wall clock, because a slow machine takes longer over the same 60
        // frames and may draw more pictures. At rate 30, a run of 1.0 s may draw 32 and one of 1.5
        // s 47; the 2 leaves room for pictures at either end.
        EXPECT_LE(static_cast<double>(pictures), j["wallSeconds"].get<double>() * rate + 2.0);
        return j;
    };
    // Its output is searched before its exit code is asserted, so a machine without a window skips
    // the test and does not fail it.
    Outcome first = level("");
    if (first.output.find("cannot open a window") != std::string::npos ||
        first.output.find("no desktop front end") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here: " << first.output;
    ASSERT_EQ(first.exitCode, 0) << first.output;
    expectPaced(60.0);
    Outcome saver = level(" --battery-saver");
    ASSERT_EQ(saver.exitCode, 0) << saver.output;
    expectPaced(30.0);
    // The settings screen's saved switch: the window keeps to it.
    eng::Store::open(dir / "progress.db")->setInt(eng::kBatterySaverKey, 1);
    // No --battery-saver this time: the rate of 30 has to come from the value stored in the save
    // folder.
    Outcome saved = level("");
    ASSERT_EQ(saved.exitCode, 0) << saved.output;
    auto j = expectPaced(30.0);
    EXPECT_EQ(j["store"]["BatterySaver"], 1);
    EXPECT_EQ(j["window"]["batterySaver"], true);
}
