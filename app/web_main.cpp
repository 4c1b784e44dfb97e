// tankgame in a browser: the window's front end (app/desktop.h) on the web platform, with the
// content packed into the page's preloaded file at /content and the save folder at /save (kept in
// the browser's database). The page passes its address's query as options ("?seed=3&autoplay"
// gives --seed 3 --autoplay).
//
// tank_web_state() tells the page what the game shows, as JSON, for tests and for looking into a
// running game from the browser's console: the scene, the saved store, the level's state, the
// sticks of the touch-input service, whether the sound is paused, and what a touch would reach now with the
// point to touch it: buttons, other press targets (a tutorial's darkening) and the on-screen sticks. Points
// are in drawable pixels with the origin at the bottom left, as the touch-input service takes them.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/game_host.h"
#include "app/options.h"
#include "engine/audio/audio_source.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/virtual_controls.h"

namespace {

// The object that takes a touch at `point`: the nearest press handler at or above what it lands on.
const eng::GameObject* pressedAt(const eng::EventSystem& events, eng::vec2 point) {
    for (const eng::GameObject* o = events.hitTest(point); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->getComponent<eng::Button>() || o->getComponent<eng::PointerEvents>()) return o;
    return nullptr;
}

bool live(const eng::GameObject& o) {
    return o.activeInHierarchy() && !o.destroyed();
}

// Each object a touch at its centre would press now: buttons (with what their click calls) and
// other press targets.
nlohmann::json pressTargets(eng::World& world, const eng::EventSystem& events) {
    nlohmann::json out = nlohmann::json::array();
    auto add = [&](const eng::GameObject& o, const eng::CallList* clicks) {
        const eng::vec2 at = eng::rectOf(o).center();
        if (!live(o) || pressedAt(events, at) != &o) return;  // covered, or off the screen
        nlohmann::json j = {{"object", o.name()}, {"x", at.x}, {"y", at.y}};
        if (clicks && !clicks->calls.empty()) {
            j["call"] = clicks->calls.front().method;
            if (clicks->calls.front().arg.kind == eng::CallArg::Kind::Int)
                j["arg"] = clicks->calls.front().arg.i;
        }
        out.push_back(std::move(j));
    };
    for (eng::Button* b : world.findObjectsOfType<eng::Button>())
        if (b->isInteractable()) add(b->gameObject(), &b->onClick);
    for (eng::PointerEvents* p : world.findObjectsOfType<eng::PointerEvents>())
        if (!p->gameObject().getComponent<eng::Button>()) add(p->gameObject(), nullptr);
    return out;
}

nlohmann::json sticks(eng::World& world) {
    nlohmann::json out = nlohmann::json::object();
    const auto* input = world.system<eng::TouchInput>();
    for (eng::VirtualJoystick* j : eng::VirtualJoystick::enabledJoysticks(world)) {
        const eng::RectLayout l = eng::layoutOf(j->gameObject());
        out[j->stickName] = {{"x", l.offset.x}, {"y", l.offset.y}, {"radius", j->radius * l.scale.x}};
    }
    for (std::string_view name : {eng::TouchInput::kMoveStick, eng::TouchInput::kAimStick}) {
        if (!input) break;
        const eng::StickState s = input->stick(name);
        out[std::string(name)]["value"] = {s.value.x, s.value.y};
        out[std::string(name)]["held"] = s.held;
    }
    return out;
}

}  // namespace

extern "C" const char* tank_web_state() {
    static std::string text;
    nlohmann::json j;
    if (eng::World* w = eng::World::current()) {
        app::addWorldState(*w, j);
        if (const auto* s = w->system<eng::Screen>())
            j["screen"] = {{"width", s->width}, {"height", s->height}};
        if (const auto* events = w->system<eng::EventSystem>()) j["targets"] = pressTargets(*w, *events);
        j["sticks"] = sticks(*w);
        if (auto* audio = eng::AudioService::of(*w)) j["soundPaused"] = audio->system().paused();
    }
    text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.c_str();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "tankgame: %s\n", error.c_str());
        return 64;
    }
    if (options->contentDir.empty()) options->contentDir = "/content";
    if (options->saveDir.empty()) options->saveDir = "/save";
    return app::runDesktop(*options);
}
