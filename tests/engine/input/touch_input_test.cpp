#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/touch_input.h"

using eng::KeyCode;
using eng::TouchInput;
using eng::TouchPhase;
using eng::vec2;

namespace {

// Per frame: what the source does before the sampling ('P' press, 'R' release, in order), and what a
// reader sees after it ('D' down, 'H' held, 'U' up).
struct KeyCase {
    const char* name;
    std::vector<std::string> sourcePerFrame;
    std::vector<std::string> seenPerFrame;
};

std::string seen(const TouchInput& in, KeyCode k) {
    std::string s;
    if (in.keyDown(k)) s += 'D';
    if (in.key(k)) s += 'H';
    if (in.keyUp(k)) s += 'U';
    return s;
}

}  // namespace

TEST(TouchInputKeys, EveryPressAndReleaseIsSeenForExactlyOneFrame) {
    const KeyCase cases[] = {
        {"held over frames", {"P", "", "R", ""}, {"DH", "H", "U", ""}},
        {"press and release between two samplings", {"PR", "", ""}, {"DH", "U", ""}},
        {"release and press again while held", {"P", "RP", "", "R"}, {"DH", "U", "DH", "U"}},
        {"repeated press from a source", {"PP", "P", "R"}, {"DH", "H", "U"}},
        {"release without a press", {"R", ""}, {"", ""}},
    };
    for (const KeyCase& c : cases) {
        TouchInput in;
        std::vector<std::string> got;
        for (const std::string& actions : c.sourcePerFrame) {
            for (char a : actions) a == 'P' ? in.pressKey(KeyCode::Space) : in.releaseKey(KeyCode::Space);
            in.sample();
            got.push_back(seen(in, KeyCode::Space));
        }
        EXPECT_EQ(got, c.seenPerFrame) << c.name;
        EXPECT_EQ(seen(in, KeyCode::Return), "") << c.name;  // other keys untouched
    }
}

TEST(TouchInputKeys, KeyNamesRoundTripIgnoringCase) {
    for (KeyCode k : {KeyCode::Space, KeyCode::LeftArrow, KeyCode::F12, KeyCode::P, KeyCode::Alpha0})
        EXPECT_EQ(eng::keyCodeFromName(eng::keyCodeName(k)), k);
    EXPECT_EQ(eng::keyCodeFromName("leftarrow"), KeyCode::LeftArrow);
    EXPECT_EQ(eng::keyCodeFromName("Spacebar"), KeyCode::None);
}

TEST(TouchInputSticks, AxesAreTheRawStickValuesFromTheNextSampling) {
    TouchInput in;
    in.setStick("move", vec2(0.3f, -0.7f), true);
    in.setStick("aim", vec2(1e-7f, 2.f), true);  // tiny values stay non-zero; out of range clamps
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.f);    // not before the sampling
    in.sample();
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.3f);
    EXPECT_EQ(in.axisRaw("Vertical"), -0.7f);
    EXPECT_EQ(in.axisRaw("Mouse X"), 1e-7f);
    EXPECT_EQ(in.axisRaw("Mouse Y"), 1.f);
    EXPECT_EQ(in.axisRaw("Jump"), 0.f);
    EXPECT_TRUE(in.stick("move").held);

    in.setStick("move", vec2(0.f), false);
    in.sample();
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.f);
    EXPECT_FALSE(in.stick("move").held);
    EXPECT_EQ(in.axisRaw("Mouse X"), 1e-7f);  // a stick keeps its state until a source changes it
}

namespace {

struct TouchEvent {
    char kind;  // 'd' down, 'm' move, 'u' up, 'c' cancel
    int id;
    vec2 pos{0.f};
};
// Per frame: the events before the sampling, then the touches seen as "id:phase" in order.
struct TouchCase {
    const char* name;
    std::vector<std::vector<TouchEvent>> events;
    std::vector<std::vector<std::string>> seen;
};

const char* phaseName(TouchPhase p) {
    switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "still";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "canceled";
    }
    return "?";
}

}  // namespace

TEST(TouchInputTouches, EachTouchBeginsForOneFrameAndIsReportedEndedForOneFrame) {
    const vec2 a(10, 20), b(15, 20);
    const TouchCase cases[] = {
        {"drag",
         {{{'d', 0, a}}, {{'m', 0, b}}, {}, {{'u', 0}}, {}},
         {{"0:began"}, {"0:moved"}, {"0:still"}, {"0:ended"}, {}}},
        {"tap between two samplings", {{{'d', 3, a}, {'u', 3}}, {}, {}}, {{"3:began"}, {"3:ended"}, {}}},
        {"lift and touch again at once",
         {{{'d', 1, a}}, {{'u', 1}, {'d', 1, b}}, {}},
         {{"1:began"}, {"1:ended"}, {"1:began"}}},
        {"two fingers in order of touching",
         {{{'d', 5, a}}, {{'d', 2, b}, {'c', 5}}, {}},
         {{"5:began"}, {"5:canceled", "2:began"}, {"2:still"}}},
        {"move without a touch is ignored", {{{'m', 4, a}, {'u', 4}}}, {{}}},
        {"moved before its first sampling still begins",
         {{{'d', 6, a}, {'m', 6, b}}, {}},
         {{"6:began"}, {"6:still"}}},
        {"move to the same place is not a move", {{{'d', 0, a}}, {{'m', 0, a}}}, {{"0:began"}, {"0:still"}}},
    };
    for (const TouchCase& c : cases) {
        TouchInput in;
        for (std::size_t f = 0; f < c.events.size(); ++f) {
            for (const TouchEvent& e : c.events[f]) {
                if (e.kind == 'd') in.touchDown(e.id, e.pos);
                if (e.kind == 'm') in.touchMove(e.id, e.pos);
                if (e.kind == 'u') in.touchUp(e.id);
                if (e.kind == 'c') in.touchCancel(e.id);
            }
            in.sample();
            std::vector<std::string> got;
            for (int i = 0; i < in.touchCount(); ++i)
                got.push_back(std::to_string(in.touch(i).id) + ":" + phaseName(in.touch(i).phase));
            EXPECT_EQ(got, c.seen[f]) << c.name << ", frame " << f;
        }
    }
}

TEST(TouchInputTouches, PositionsAndDeltasFollowTheSource) {
    TouchInput in;
    in.touchDown(0, vec2(100, 50));
    in.sample();
    in.touchMove(0, vec2(110, 50));
    in.touchMove(0, vec2(130, 40));
    in.sample();
    const eng::Touch* t = in.findTouch(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->position, vec2(130, 40));
    EXPECT_EQ(t->deltaPosition, vec2(30, -10));
    in.touchUp(0);
    in.sample();
    EXPECT_EQ(in.findTouch(0)->position, vec2(130, 40));  // an ended touch keeps its last place
}

namespace {
// A system that runs its onInput before the service's and samples from there, as the UI does.
struct EarlyReader : eng::System {
    TouchInput* input = nullptr;
    bool sawDown = false;
    void onInput(eng::World& w) override {
        input->sampleFrame(w);
        sawDown = input->keyDown(KeyCode::Space);
    }
};
}  // namespace

TEST(TouchInputFrame, SamplesOncePerFrameWhoeverAsksFirst) {
    eng::World world;
    auto* early = world.addSystem(std::make_unique<EarlyReader>());
    auto* in = world.addSystem(std::make_unique<TouchInput>());
    early->input = in;
    in->pressKey(KeyCode::Space);
    in->touchDown(0, vec2(5, 5));
    in->touchUp(0);
    world.step(1.f / 60);
    // The service's own onInput came second in the frame and must not have sampled again.
    EXPECT_TRUE(early->sawDown);
    EXPECT_TRUE(in->keyDown(KeyCode::Space));
    ASSERT_EQ(in->touchCount(), 1);
    EXPECT_EQ(in->touch(0).phase, TouchPhase::Began);
    in->releaseKey(KeyCode::Space);
    world.step(1.f / 60);
    EXPECT_FALSE(in->keyDown(KeyCode::Space));
    EXPECT_TRUE(in->keyUp(KeyCode::Space));
    EXPECT_EQ(in->touch(0).phase, TouchPhase::Ended);
}

TEST(TouchInputSticks, AStickWhoseOnScreenControlsAreAllHiddenRestsAndIgnoresEverySource) {
    // What the on-screen controls of "move" go through, in order: 'A' one comes into being (hidden),
    // 'S' one is shown, 'H' one is hidden, 'R' a hidden one goes away.
    struct Case {
        const char* what;
        const char* controls;
        bool takesInput;
    } cases[] = {
        {"no on-screen control", "", true},      {"a control that was never shown", "A", false},
        {"a shown control", "AS", true},         {"a control hidden again", "ASH", false},
        {"shown again", "ASHS", true},           {"one of two shown", "AASHAS", true},
        {"both of two hidden", "AASSHH", false}, {"the hidden control gone", "ASHR", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TouchInput in;
        in.setStick("move", vec2(0.5f, 1.f), true);  // a key held before
        in.setStick("aim", vec2(-1.f, 0.f), true);
        in.sample();
        for (const char* a = c.controls; *a; ++a) {
            if (*a == 'A') in.addStickControl("move");
            if (*a == 'S' || *a == 'H') in.showStickControl("move", *a == 'S');
            if (*a == 'R') in.removeStickControl("move");
        }
        EXPECT_EQ(in.stickTakesInput("move"), c.takesInput);
        in.sample();
        if (!c.takesInput) {  // let go, though the key was never released
            EXPECT_FALSE(in.stick("move").held);
            EXPECT_EQ(in.axisRaw("Vertical"), 0.f);
        }

        in.setStick("move", vec2(-0.25f, 0.f), true);  // a key, a gamepad or a script
        in.sample();
        EXPECT_EQ(in.stick("move").held, c.takesInput);
        EXPECT_EQ(in.axisRaw("Horizontal"), c.takesInput ? -0.25f : 0.f);
        EXPECT_EQ(in.axisRaw("Mouse X"), -1.f);  // the other stick goes on as before
        EXPECT_TRUE(in.stickTakesInput("aim"));
    }
}

TEST(TouchInputSticks, AShownStickTakesInputAgainOnlyFromTheNextWrite) {
    TouchInput in;
    in.addStickControl("move");
    in.setStick("move", vec2(0.f, 1.f), true);  // held while hidden: dropped, not kept for later
    in.sample();
    in.showStickControl("move", true);
    in.sample();
    EXPECT_FALSE(in.stick("move").held);
    in.setStick("move", vec2(0.f, 1.f), true);
    in.sample();
    EXPECT_TRUE(in.stick("move").held);
    EXPECT_EQ(in.axisRaw("Vertical"), 1.f);
}

TEST(TouchInputFrame, ReleaseAllLetsGoOfEverything) {
    TouchInput in;
    in.pressKey(KeyCode::W);
    in.touchDown(0, vec2(1, 1));
    in.setStick("aim", vec2(0.5f, 0.5f), true);
    in.sample();
    in.releaseAll();
    in.sample();
    EXPECT_TRUE(in.keyUp(KeyCode::W));
    EXPECT_FALSE(in.key(KeyCode::W));
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(in.axisRaw("Mouse X"), 0.f);
    EXPECT_FALSE(in.stick("aim").held);
}
