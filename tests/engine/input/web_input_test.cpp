// The browser's keys and gamepads as the web platform reports them.
#include "engine/platform/web_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::KeyCode;
using eng::platform::Event;
using eng::platform::EventKind;
using eng::platform::PadAxis;
using eng::platform::PadButton;
using eng::platform::web::keyFromCode;
using eng::platform::web::PadSample;
using eng::platform::web::PadTracker;

TEST(WebKeys, PhysicalCodesMapToTheEnginesKeys) {
    struct Case {
        const char* code;
        KeyCode key;
    };
    // Matching is exact: case counts (Keya fails), nothing may follow the letter (KeyAB), and a
    // function key takes no leading zero. Both Enter keys give Return.
    const Case cases[] = {
        {"KeyA", KeyCode::A},
        {"KeyZ", KeyCode::Z},
        {"KeyW", KeyCode::W},
        {"Digit0", KeyCode::Alpha0},
        {"Digit9", KeyCode::Alpha9},
        {"F1", KeyCode::F1},
        {"F3", KeyCode::F3},
        {"F11", KeyCode::F11},
        {"F12", KeyCode::F12},
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"ShiftLeft", KeyCode::LeftShift},
        {"ShiftRight", KeyCode::RightShift},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowDown", KeyCode::DownArrow},
        // Not the engine's: reported as no key, so the browser keeps them (reload, zoom, devtools).
        {"F13", KeyCode::None},
        {"F0", KeyCode::None},
        {"F01", KeyCode::None},
        {"Keya", KeyCode::None},
        {"KeyAB", KeyCode::None},
        {"Digit", KeyCode::None},
        {"Numpad5", KeyCode::None},
        {"MetaLeft", KeyCode::None},
        {"", KeyCode::None},
        {"F", KeyCode::None},
    };
    for (const Case& c : cases) EXPECT_EQ(keyFromCode(c.code), c.key) << '"' << c.code << '"';
}

TEST(WebKeys, OnlyKeysThatWouldMoveThePageAreKeptFromTheBrowser) {
    for (KeyCode k : {KeyCode::LeftArrow, KeyCode::UpArrow, KeyCode::Space, KeyCode::Tab, KeyCode::F3}) {
        EXPECT_TRUE(eng::platform::web::keepFromBrowser(k, false)) << eng::keyCodeName(k);
        // Ctrl hands the same key back to the browser.
        EXPECT_FALSE(eng::platform::web::keepFromBrowser(k, true)) << "with Ctrl: " << eng::keyCodeName(k);
    }
    for (KeyCode k : {KeyCode::F5, KeyCode::F11, KeyCode::F12, KeyCode::W, KeyCode::Escape, KeyCode::Return})
        EXPECT_FALSE(eng::platform::web::keepFromBrowser(k, false)) << eng::keyCodeName(k);
}

// Writes each event as a word, a number where it has one, and a trailing space, so one string
// comparison checks kind, order and count. Kinds not expected here come out as other and make the
// comparison fail.
std::string describe(const std::vector<Event>& events) {
    std::string out;
    for (const Event& e : events) {
        switch (e.kind) {
        case EventKind::PadConnected: out += "connected "; break;
        case EventKind::PadDisconnected: out += "disconnected "; break;
        case EventKind::PadAxis:
            // Hundredths, cut towards zero: -0.25 becomes -25. The values used here are exact in
            // binary, so no rounding creeps in.
            out += "axis" + std::to_string(static_cast<int>(e.axis)) + "=" +
                   std::to_string(static_cast<int>(e.value * 100.f)) + " ";
            break;
        case EventKind::PadButtonDown:
            out += "down" + std::to_string(static_cast<int>(e.button)) + " ";
            break;
        case EventKind::PadButtonUp: out += "up" + std::to_string(static_cast<int>(e.button)) + " "; break;
        default: out += "other "; break;
        }
    }
    return out;
}

// One tracker goes through the whole test and reports changes since the sample before, so the
// steps depend on their order. The list is cleared between checks to leave just the events of one
// update.
TEST(WebPad, ChangesBetweenSamplesBecomeEventsWithStickYUp) {
    PadTracker pad;
    std::vector<Event> out;
    PadSample s;
    pad.update(s, out);
    EXPECT_TRUE(out.empty()) << "no pad, nothing to say";

    s.connected = true;
    pad.update(s, out);
    EXPECT_EQ(describe(out), "connected ");
    out.clear();
    pad.update(s, out);
    EXPECT_TRUE(out.empty()) << "nothing moved: " << describe(out);

    // Y changes sign on the way: -1 comes out as 100 and 0.25 as -25. Right stick X stays at 0 and
    // gives no event.
    s.axes = {0.5, -1.0, 0.0, 0.25};  // left stick right and pushed away; right stick pulled back
    s.buttons[0] = 1.0;
    s.pressed[0] = true;  // A
    // Comes out as an axis; with pressed[7] left false, no button event accompanies it.
    s.buttons[7] = 0.5;   // right trigger, half way
    s.pressed[9] = true;  // start
    pad.update(s, out);
    // Taken from the enums, so the test holds whatever numbers they have.
    const std::string leftX = std::to_string(static_cast<int>(PadAxis::LeftX));
    const std::string leftY = std::to_string(static_cast<int>(PadAxis::LeftY));
    const std::string rightY = std::to_string(static_cast<int>(PadAxis::RightY));
    const std::string rightTrigger = std::to_string(static_cast<int>(PadAxis::RightTrigger));
    EXPECT_EQ(describe(out), "axis" + leftX + "=50 axis" + leftY + "=100 axis" + rightY + "=-25 axis" +
                                 rightTrigger + "=50 down" + std::to_string(static_cast<int>(PadButton::A)) +
                                 " down" + std::to_string(static_cast<int>(PadButton::Start)) + " ");

    out.clear();
    // buttons[0] still holds 1.0, so the release is read from the pressed flag. Start and the
    // trigger are unchanged and stay silent.
    s.pressed[0] = false;
    pad.update(s, out);
    EXPECT_EQ(describe(out), "up" + std::to_string(static_cast<int>(PadButton::A)) + " ");

    out.clear();
    pad.update(PadSample{}, out);
    EXPECT_EQ(describe(out), "disconnected ") << "a pad that goes releases all it held at once";
    EXPECT_FALSE(pad.connected());

    out.clear();
    // Start was held when the pad went, yet no up event for it follows on reconnecting: the
    // tracker begins again from a pad at rest, and a button already down counts as newly pressed.
    s = PadSample{};
    s.connected = true;
    s.pressed[2] = true;  // X, held as the pad comes back
    pad.update(s, out);
    EXPECT_EQ(describe(out), "connected down" + std::to_string(static_cast<int>(PadButton::X)) + " ");
}

}  // namespace
