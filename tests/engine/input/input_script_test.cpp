/*
 * Checks input scripts from their source to the signals a game reads. Parsing turns text or JSON
 * into a list of actions, compared here with one made by the builder calls, or fails with a
 * message about the mistake. Loading does the same from a path or standard input. The last test
 * hands a parsed script to a TouchInput inside a World, steps frames and reads the results back
 * from that service.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>

#include "engine/input/input_script.h"
#include "engine/input/touch_input.h"

using eng::InputScript;
using eng::KeyCode;
using eng::ScriptMoment;
using eng::TouchInput;
using eng::vec2;
namespace fs = std::filesystem;

TEST(InputScriptParse, TextAndJsonFormsDescribeTheSameActions) {
    struct Case {
        const char* text;
        const char* json;
        InputScript expected;
    };
    // Each row gives one script in three forms. Text takes a pair bare or in parentheses with a
    // comma and drops what follows #. A hold without an end equals the builder call without its
    // last argument.
    const Case cases[] = {
        {"hold move 0 1 from 0 to 3", R"([{"stick":"move","value":[0,1],"from":0,"to":3}])",
         InputScript().holdStick("move", vec2(0, 1), 0.0, 3.0)},
        {"hold aim (1, -0.5) from 1.5   # until the end",
         R"({"actions":[{"stick":"aim","value":[1,-0.5],"from":1.5}]})",
         InputScript().holdStick("aim", vec2(1, -0.5f), 1.5)},
        {"press Space at 4", R"([{"key":"Space","at":4}])", InputScript().press(KeyCode::Space, 4.0)},
        {"hold key leftarrow from frame 3 to frame 9", R"([{"key":"LeftArrow","fromFrame":3,"toFrame":9}])",
         InputScript().holdKey(KeyCode::LeftArrow, ScriptMoment::frame(3), ScriptMoment::frame(9))},
        {"\n# taps\ntap 640 360 at 2\ntap 1 2 at frame 7 id 9",
         R"([{"tap":[640,360],"at":2},{"tap":[1,2],"atFrame":7,"id":9}])",
         InputScript().tap(vec2(640, 360), 2.0).tap(vec2(1, 2), ScriptMoment::frame(7), 9)},
        {"drag 100 100 to 300 100 from 2 to 2.5", R"([{"drag":[[100,100],[300,100]],"from":2,"to":2.5}])",
         InputScript().drag(vec2(100, 100), vec2(300, 100), 2.0, 2.5)},
    };
    // The same parse call gets both forms with nothing to tell them apart, so it has to find out
    // from the content.
    for (const Case& c : cases) {
        std::string error;
        auto fromText = InputScript::parse(c.text, &error);
        ASSERT_TRUE(fromText) << c.text << ": " << error;
        auto fromJson = InputScript::parse(c.json, &error);
        ASSERT_TRUE(fromJson) << c.json << ": " << error;
        EXPECT_EQ(fromText->actions(), c.expected.actions()) << c.text;
        EXPECT_EQ(fromJson->actions(), c.expected.actions()) << c.json;
    }
}

TEST(InputScriptParse, MistakesAreReportedWithTheirPlace) {
    struct Case {
        std::string text;
        const char* where;  // must appear in the message
    };
    // JSON errors give line, column counted from 1, and path. In the atFrame row, -1 starts at
    // character 25, hence 1:25; an unknown field is reported at its name instead. The id
    // 4294967297 is 2^32 + 1, which would become 1 in 32 bits. In the last row the first bracket
    // stands in column 13, so column 268 is the 256th bracket.
    const Case cases[] = {
        {"hold move 0 1 from 0 to 3\nhold move 0 x from 0", "line 2: 'x' is not a number"},
        {"press Spacebar at 1", "unknown key 'Spacebar'"},
        {"tap 1 2 at 3 extra", "unexpected 'extra'"},
        {"jump at 1", "unknown action 'jump'"},
        {"tap 1", "line 1: the line ends early"},
        {"hold move 0 1 from 3 to 1", "the end comes before the start"},
        {"hold move 0 1 from 1 to frame 90", "must both be seconds or both frames"},
        {"drag 1 1 to 2 2 from 1", "line 1: expected 'to'"},
        {R"([{"key":"Space","at":1},{"tap":[1,2],"at":1,"when":3}])", "1:45: /1/when: unknown field 'when'"},
        {"{\"actions\": [\n  {\"key\": \"Spacebar\", \"at\": 1}]}",
         "2:11: /actions/0/key: unknown key \"Spacebar\""},
        {R"([{"tap":[1,2],"atFrame":-1}])", "1:25: /0/atFrame: 'atFrame' must be a frame number"},
        {R"([{"tap":[1,2],"at":1,"id":4294967297}])", "1:27: /0/id: 'id' is an integer"},  // no wrapping to 1
        {R"([{"key":"Space"}])", "either 'at' or 'from'"},
        {R"([{"drag":[[0,0],[1,1]],"from":1}])", "a drag needs 'from' and 'to'"},
        {R"([{"stick":"move","value":[1],"from":0}])", "needs a name and a 'value'"},
        {R"([{"key":"Space","at":1)", "1:23: /0: not valid JSON (expected ',' or '}' after a member"},
        {"tap 1 2 at nan", "'nan' is not a number"},
        {"hold aim inf 0 from 1 to 2", "'inf' is not a number"},
        {"tap 1 2 at frame 1e30", "a moment is seconds or a frame number"},
        {"tap 1 2 at 1 id 1e20", "a touch id is a whole number"},
        {"tap 1 2 at 1 id 2.5", "a touch id is a whole number"},
        // A million levels deep once ran the reader out of stack.
        {"{\"actions\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}",
         "1:268: /actions/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Only the first 80 characters are printed, or a failure in the last row would dump two
        // million brackets.
        EXPECT_FALSE(InputScript::parse(c.text, &error)) << c.text.substr(0, 80);
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text.substr(0, 80) << " gave: " << error;
    }
}

// Sources that are no script are refused at once, with the path: a folder, a missing file, a device
// that never ends, a named pipe nobody writes to (opening it for reading would wait forever), and a
// file over the size limit (not read at all).
TEST(InputScriptLoad, OnlyARegularFileOfBoundedSizeIsAScript) {
    const fs::path dir = fs::temp_directory_path() / ("input-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = dir / "big.txt";
    // The temporary stream closes at the end of this statement, so the line is written before the
    // resize. Growing the file then pads it with zero bytes to one byte past the limit.
    std::ofstream(big) << "press Space at 1\n";
    fs::resize_file(big, InputScript::kMaxBytes + 1);
    struct Case {
        fs::path path;
        const char* message;
    } cases[] = {
        {dir, "is a folder"},
        {dir / "missing.txt", "cannot read"},
        {"/dev/zero", "is not a regular file"},
        {fifo, "is not a regular file"},
        {big, "holds more than 4 MB"},
    };
    for (const Case& c : cases) {
        // Loading runs on its own thread so that a blocked open shows up as a timeout, not a hung
        // test. It needs launch::async: a deferred task would not start until get. Capturing c by
        // reference works because get below waits within the same iteration.
        auto pending = std::async(std::launch::async, [&] {
            std::string error;
            return std::pair(InputScript::load(c.path.string(), &error).has_value(), error);
        });
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.path << " held the reader";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // a writer that leaves: the read ends
        }
        auto [loaded, error] = pending.get();
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

// Standard input is read to its end, whether named "-" or by a path that is this process's own
// standard input; a pipe there works as a file does.
TEST(InputScriptLoad, StandardInputIsAScript) {
    const int saved = ::dup(STDIN_FILENO);
    for (const char* path : {"-", "/dev/stdin"}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const std::string text = "press Space at 4\ntap 1 2 at 3\n";
        // The text is short enough for the pipe's buffer, so the write finishes although nobody
        // reads yet. Closing the write end next matters: load reads to the end, which comes only
        // when no writer is left.
        ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fds[1]);
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        std::string error;
        auto script = InputScript::load(path, &error);
        ::dup2(saved, STDIN_FILENO);
        // Standard input is back in place by now, so a failed ASSERT does not leave the pipe
        // standing in for it.
        ASSERT_TRUE(script) << path << ": " << error;
        EXPECT_EQ(script->actions(), InputScript().press(KeyCode::Space, 4.0).tap(vec2(1, 2), 3.0).actions());
    }
    ::close(saved);
}

TEST(InputScriptRun, TimelineDrivesTheServiceInRealTimeEvenWhenTheGameIsPaused) {
    auto script = InputScript::parse(
        "hold move 0 1 from 0 to 3\n"
        "hold aim 1 0 from 1 to 1.5\n"
        "tap 640 360 at 2 id 7\n"
        "press Space at 4\n"
        "drag 100 100 to 300 100 from frame 10 to frame 20 id 8\n");
    ASSERT_TRUE(script);
    eng::World world;
    world.time().setTimeScale(0.f);  // scripts follow real time
    auto* in = world.addSystem(std::make_unique<TouchInput>());
    in->setScript(std::move(*script));

    // First and last frame on which each signal was seen.
    std::map<std::string, std::pair<int, int>> seen;
    // The first sighting stores the frame twice, as first and last; later ones move only the last.
    auto mark = [&seen](const std::string& what, int frame) {
        auto [it, fresh] = seen.try_emplace(what, frame, frame);
        if (!fresh) it->second.second = frame;
    };
    std::map<int, vec2> dragAt;
    // 300 frames of 1/60 s cover 5 s, past the last action at 4 s, so the script can be finished
    // at the end.
    for (int frame = 1; frame <= 300; ++frame) {
        world.step(1.f / 60);
        if (in->axisRaw("Vertical") == 1.f) mark("move", frame);
        if (in->axisRaw("Horizontal") != 0.f) mark("move x", frame);
        if (in->axisRaw("Mouse X") == 1.f && in->stick("aim").held) mark("aim", frame);
        if (in->keyDown(KeyCode::Space)) mark("space down", frame);
        if (in->key(KeyCode::Space)) mark("space held", frame);
        if (const eng::Touch* t = in->findTouch(7)) {
            if (t->phase == eng::TouchPhase::Began && t->position == vec2(640, 360)) mark("tap began", frame);
            if (t->phase == eng::TouchPhase::Ended) mark("tap ended", frame);
        }
        if (const eng::Touch* t = in->findTouch(8)) {
            dragAt[frame] = t->position;
            if (t->phase == eng::TouchPhase::Ended) mark("drag ended", frame);
        }
    }
    using Span = std::pair<int, int>;
    // Frame n reaches n/60 s. Aim, from 1 to 1.5 s, thus starts in frame 60 and is let go in frame
    // 90, leaving 89 as its last. A signal never seen would fail here, as operator[] inserts the
    // pair (0, 0) for it.
    EXPECT_EQ(seen["move"], Span(1, 179));  // released in the frame that reaches 3 s
    EXPECT_EQ(seen.count("move x"), 0u);
    EXPECT_EQ(seen["aim"], Span(60, 89));
    EXPECT_EQ(seen["tap began"], Span(120, 120));
    EXPECT_EQ(seen["tap ended"], Span(121, 121));
    EXPECT_EQ(seen["space down"], Span(240, 240));
    EXPECT_EQ(seen["space held"], Span(240, 240));
    EXPECT_EQ(seen["drag ended"], Span(20, 20));
    EXPECT_EQ(dragAt.begin()->first, 10);
    EXPECT_EQ(dragAt[10], vec2(100, 100));
    // Half way, 5 frames of 10, so x is 100 + 200 * 5/10 = 200.
    EXPECT_EQ(dragAt[15], vec2(200, 100));
    EXPECT_EQ(dragAt[20], vec2(300, 100));
    EXPECT_EQ(dragAt.rbegin()->first, 20);
    EXPECT_TRUE(in->script()->finished());
}
