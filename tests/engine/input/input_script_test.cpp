/*
 * Checks input scripts from their source to their effect on the touch input service. Parsing is
 * tested by comparing the text and JSON forms with actions built in code, and by matching error
 * messages for malformed input. The last test attaches a parsed script to the service, steps a
 * world for 300 frames and records when each stick, key and touch signal appears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/input/input_script.h"
#include "engine/input/touch_input.h"

using eng::InputScript;
using eng::KeyCode;
using eng::ScriptMoment;
using eng::TouchInput;
using eng::vec2;

TEST(InputScriptParse, TextAndJsonFormsDescribeTheSameActions) {
    struct Case {
        const char* text;
        const char* json;
        InputScript expected;
    };
    // Both forms go through the same parse call, which has to tell them apart by itself. The rows
    // also cover optional parts: brackets and commas around a vector, comments, blank lines, key
    // names in any case, an open end, frame moments and explicit touch ids.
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
        const char* text;
        const char* where;  // must appear in the message
    };
    // Text errors count lines from 1, while JSON errors count actions from 0: the bad second entry
    // is "action 1". Non-finite numbers, fractional ids and values too large for a frame or id are
    // refused as well.
    const Case cases[] = {
        {"hold move 0 1 from 0 to 3\nhold move 0 x from 0", "line 2: 'x' is not a number"},
        {"press Spacebar at 1", "unknown key 'Spacebar'"},
        {"tap 1 2 at 3 extra", "unexpected 'extra'"},
        {"jump at 1", "unknown action 'jump'"},
        {"tap 1", "line 1: the line ends early"},
        {"hold move 0 1 from 3 to 1", "the end comes before the start"},
        {"hold move 0 1 from 1 to frame 90", "must both be seconds or both frames"},
        {"drag 1 1 to 2 2 from 1", "line 1: expected 'to'"},
        {R"([{"key":"Space","at":1},{"tap":[1,2],"at":1,"when":3}])", "action 1: unknown field 'when'"},
        {R"([{"key":"Space"}])", "either 'at' or 'from'"},
        {R"([{"drag":[[0,0],[1,1]],"from":1}])", "a drag needs 'from' and 'to'"},
        {R"([{"stick":"move","value":[1],"from":0}])", "needs a name and a 'value'"},
        {R"([{"key":"Space","at":1)", "not valid JSON"},
        {"tap 1 2 at nan", "'nan' is not a number"},
        {"hold aim inf 0 from 1 to 2", "'inf' is not a number"},
        {"tap 1 2 at frame 1e30", "a moment is seconds or a frame number"},
        {"tap 1 2 at 1 id 1e20", "a touch id is a whole number"},
        {"tap 1 2 at 1 id 2.5", "a touch id is a whole number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, &error)) << c.text;
        // Only a fragment has to match, so the rest of the message can change without breaking the
        // test.
        EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(InputScriptLoad, AFolderOrAMissingFileIsNoScript) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The folder exists but is not a readable script, the other path does not exist; both must
    // fail with the path named in the message.
    for (const std::filesystem::path& p : {folder, folder / "no-such-input-script.txt"}) {
        std::string error;
        EXPECT_FALSE(InputScript::load(p.string(), &error)) << p;
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
    }
}

TEST(InputScriptRun, TimelineDrivesTheServiceInRealTimeEvenWhenTheGameIsPaused) {
    auto script = InputScript::parse(
        "hold move 0 1 from 0 to 3\n"
        "hold aim 1 0 from 1 to 1.5\n"
        "tap 640 360 at 2 id 7\n"
        "press Space at 4\n"
        "drag 100 100 to 300 100 from frame 10 to frame 20 id 8\n");
    // The script is dereferenced below, so a failed parse has to end the test here.
    ASSERT_TRUE(script);
    eng::World world;
    world.time().setTimeScale(0.f);  // scripts follow real time
    auto* in = world.addSystem(std::make_unique<TouchInput>());
    in->setScript(std::move(*script));

    // First and last frame on which each signal was seen.
    std::map<std::string, std::pair<int, int>> seen;
    // The first sighting stores the frame as both ends of the span; later ones move only the end.
    // Gaps do not show, since only the first and last frames are kept.
    auto mark = [&seen](const std::string& what, int frame) {
        auto [it, fresh] = seen.try_emplace(what, frame, frame);
        if (!fresh) it->second.second = frame;
    };
    std::map<int, vec2> dragAt;
    // Frames count from 1 and are read after their step, so frame n stands for n/60 seconds of
    // real time: 2 s is frame 120.
    for (int frame = 1; frame <= 300; ++frame) {
        world.step(1.f / 60);
        if (in->axisRaw("Vertical") == 1.f) mark("move", frame);
        if (in->axisRaw("Horizontal") != 0.f) mark("move x", frame);
        if (in->axisRaw("Mouse X") == 1.f && in->stick("aim").held) mark("aim", frame);
        if (in->keyDown(KeyCode::Space)) mark("space down", frame);
        if (in->key(KeyCode::Space)) mark("space held", frame);
        // The ids given in the script, 7 and 8, tell the tap and the drag apart; findTouch returns
        // null while no such touch exists.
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
    EXPECT_EQ(seen["move"], Span(1, 179));  // released in the frame that reaches 3 s
    // Uses count because operator[] would insert an entry. For the spans around it, a signal that
    // was never seen reads as (0, 0) and fails the comparison.
    EXPECT_EQ(seen.count("move x"), 0u);
    // Starts at 1 s, frame 60, and is let go at 1.5 s, frame 90, so 89 is the last frame held.
    EXPECT_EQ(seen["aim"], Span(60, 89));
    EXPECT_EQ(seen["tap began"], Span(120, 120));
    EXPECT_EQ(seen["tap ended"], Span(121, 121));
    EXPECT_EQ(seen["space down"], Span(240, 240));
    // A press without an end lasts a single frame: down and held coincide.
    EXPECT_EQ(seen["space held"], Span(240, 240));
    EXPECT_EQ(seen["drag ended"], Span(20, 20));
    EXPECT_EQ(dragAt.begin()->first, 10);
    EXPECT_EQ(dragAt[10], vec2(100, 100));
    // Halfway through frames 10 to 20, x is 100 + 200 * 0.5 = 200.
    EXPECT_EQ(dragAt[15], vec2(200, 100));
    EXPECT_EQ(dragAt[20], vec2(300, 100));
    EXPECT_EQ(dragAt.rbegin()->first, 20);
    EXPECT_TRUE(in->script()->finished());
}
