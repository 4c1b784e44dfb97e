// tankgame in a browser: the window's front end (app/desktop.h) on the web platform, with the
// content packed into the page's preloaded file at /content and the save folder at /save (kept in
// the browser's database). The page passes its address's query as options ("?seed=3&autoplay"
// gives --seed 3 --autoplay).
//
// tank_web_state() tells the page what the game shows, as JSON, for tests and for looking into a
// running game from the browser's console: the scene, the saved store, the level's state, and the
// buttons a touch would reach now with the point to touch them (drawable pixels, origin bottom left).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/options.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/store/store_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/game.h"

namespace {

// The button a touch at `point` presses: the nearest one at or above what the touch lands on.
const eng::Button* pressedAt(const eng::EventSystem& events, eng::vec2 point) {
    for (const eng::GameObject* o = events.hitTest(point); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (const auto* b = o->getComponent<eng::Button>()) return b;
    return nullptr;
}

nlohmann::json buttons(eng::World& world) {
    nlohmann::json out = nlohmann::json::array();
    const auto* events = world.system<eng::EventSystem>();
    if (!events) return out;
    for (eng::Button* b : world.findObjectsOfType<eng::Button>()) {
        const eng::GameObject& o = b->gameObject();
        if (!o.activeInHierarchy() || o.destroyed() || !b->isInteractable()) continue;
        const eng::vec2 at = eng::rectOf(o).center();
        if (pressedAt(*events, at) != b) continue;  // covered, or off the screen
        nlohmann::json j = {{"object", o.name()}, {"x", at.x}, {"y", at.y}};
        for (const eng::PersistentCall& c : b->onClick.calls) {
            j["call"] = c.method;
            if (c.arg.kind == eng::CallArg::Kind::Int) j["arg"] = c.arg.i;
            break;
        }
        out.push_back(std::move(j));
    }
    return out;
}

}  // namespace

extern "C" const char* tank_web_state() {
    static std::string text;
    nlohmann::json j;
    if (eng::World* w = eng::World::current()) {
        j["scene"] = w->scenes().activeName();
        if (const auto* s = w->system<eng::Screen>())
            j["screen"] = {{"width", s->width}, {"height", s->height}};
        if (auto* s = w->system<eng::StoreSystem>()) {
            nlohmann::json store = nlohmann::json::object();
            for (const auto& e : s->store().entries()) {
                if (e.isInt) store[e.key] = e.intValue;
                else store[e.key] = e.stringValue;
            }
            j["store"] = std::move(store);
            j["saving"] = s->store().saving();
            j["saveProblem"] = s->store().problem();
        }
        game::addToReport(*w, j);
        j.erase("analytics");
        j["buttons"] = buttons(*w);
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
