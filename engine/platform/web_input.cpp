/*
 * Translates browser key codes and gamepad samples into the engine's own keys and pad events. Key
 * codes are matched without any state: regular names by arithmetic, the rest through a table, and
 * KeyCode::None for whatever matches neither. Pads work by difference: PadTracker compares each
 * sample with the last one, appends an event for what changed and then stores the new sample.
 * Connection comes first in the output, then sticks, triggers and buttons, so a reader hears of a
 * pad before its input.
 */
#include "engine/platform/web_input.h"

#include <cstddef>
#include <string>

namespace eng::platform::web {

KeyCode keyFromCode(std::string_view code) {
    // Needs the letters and the digits to be consecutive in KeyCode: "KeyD" is KeyCode::A plus 3.
    auto offset = [](KeyCode first, char c, char base) {
        return static_cast<KeyCode>(static_cast<int>(first) + (c - base));
    };
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return offset(KeyCode::A, code[3], 'A');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return offset(KeyCode::Alpha0, code[5], '0');
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        const std::string digits(code.substr(1));
        // Checked before std::stoi, which throws when it finds no number; the size limit leaves at
        // most two digits, so it can't overflow. "F12" gives F1 + 11, while "F0", "F05" and "F13"
        // all end as None.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
        }
        return KeyCode::None;
    }
    struct Named {
        std::string_view code;
        KeyCode key;
    };
    static constexpr Named kNamed[] = {
        {"Space", KeyCode::Space},
        {"Enter", KeyCode::Return},
        {"NumpadEnter", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"BrowserBack", KeyCode::Escape},  // a phone's back key, where the browser passes it on
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"ShiftLeft", KeyCode::LeftShift},
        {"ShiftRight", KeyCode::RightShift},
        {"ControlLeft", KeyCode::LeftControl},
        {"ControlRight", KeyCode::RightControl},
        {"AltLeft", KeyCode::LeftAlt},
        {"AltRight", KeyCode::RightAlt},
        {"ArrowLeft", KeyCode::LeftArrow},
        {"ArrowRight", KeyCode::RightArrow},
        {"ArrowUp", KeyCode::UpArrow},
        {"ArrowDown", KeyCode::DownArrow},
    };
    for (const Named& n : kNamed)
        if (n.code == code) return n.key;
    return KeyCode::None;
}

bool keepFromBrowser(KeyCode key, bool withModifier) {
    if (withModifier) return false;
    switch (key) {
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::UpArrow:
    case KeyCode::DownArrow:
    case KeyCode::Space:
    case KeyCode::Tab:
    case KeyCode::F3: return true;
    default: return false;
    }
}

namespace {

constexpr PadAxis kAxes[4] = {PadAxis::LeftX, PadAxis::LeftY, PadAxis::RightX, PadAxis::RightY};
// Indexed by the sampled button number. Entries 6 and 7 only keep the later ones in place;
// update() skips them in its button loop.
constexpr PadButton kButtons[10] = {PadButton::A,
                                    PadButton::B,
                                    PadButton::X,
                                    PadButton::Y,
                                    PadButton::LeftShoulder,
                                    PadButton::RightShoulder,
                                    PadButton::A,
                                    PadButton::A,  // 6, 7: the triggers, as axes
                                    PadButton::Back,
                                    PadButton::Start};
constexpr std::size_t kLeftTrigger = 6, kRightTrigger = 7;

Event kindOnly(EventKind kind) {
    Event e;
    e.kind = kind;
    return e;
}

}  // namespace

void PadTracker::update(const PadSample& s, std::vector<Event>& out) {
    if (!s.connected) {
        if (last_.connected) out.push_back(kindOnly(EventKind::PadDisconnected));
        // A pad that comes back is compared with this empty sample, so a button already held is
        // reported again right after PadConnected.
        last_ = PadSample{};
        return;
    }
    if (!last_.connected) out.push_back(kindOnly(EventKind::PadConnected));
    // The comparison is exact, with no dead zone, so even a tiny movement makes an event.
    auto axis = [&](PadAxis a, double value, double before) {
        if (value == before) return;
        Event e = kindOnly(EventKind::PadAxis);
        e.axis = a;
        e.value = static_cast<float>(value);
        out.push_back(e);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const bool y = i % 2 == 1;  // the platform's sticks have y up
        // Both samples are negated, so the comparison stays like with like: a sampled y of -1 goes
        // out as 1.
        axis(kAxes[i], y ? -s.axes[i] : s.axes[i], y ? -last_.axes[i] : last_.axes[i]);
    }
    axis(PadAxis::LeftTrigger, s.buttons[kLeftTrigger], last_.buttons[kLeftTrigger]);
    axis(PadAxis::RightTrigger, s.buttons[kRightTrigger], last_.buttons[kRightTrigger]);
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == kLeftTrigger || i == kRightTrigger || s.pressed[i] == last_.pressed[i]) continue;
        Event e = kindOnly(s.pressed[i] ? EventKind::PadButtonDown : EventKind::PadButtonUp);
        e.button = kButtons[i];
        out.push_back(e);
    }
    // Must come last, as every comparison above needs the previous sample.
    last_ = s;
}

}  // namespace eng::platform::web
