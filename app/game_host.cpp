/*
 * Turns a run's settings into a world that is ready to step, and turns that world back into a JSON
 * report. hostSettings fills the settings from the command line, and init then works in a fixed
 * order: input script, type registration, content, level check, engine systems, the game's own
 * setup, first scene. Each stage can end the start with a message in `error`, and the checks that
 * need no save folder come before the one that opens it. reportJson reads the finished world
 * through addWorldState, and writeReport puts the text on disk. The world builds its scenes from
 * the content library, so the library has to outlive it.
 */
#include "app/game_host.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/options.h"
#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/graphics/graphics_registry.h"
#include "engine/graphics/virtual_camera.h"
#include "engine/input/input_script.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/battery_saver.h"
#include "engine/services/analytics.h"
#include "engine/services/device.h"
#include "engine/services/device_clock.h"
#include "engine/services/tweens.h"
#include "engine/services/web_requests.h"
#include "engine/store/store_system.h"
#include "engine/ui/event_system.h"
#include "game/game.h"

namespace app {

// The flag is set on the first call, so every init can call this and a process that starts several
// hosts still registers the types once.
void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerPhysicsTypes();
    eng::registerPlatformTypes();
    game::registerGameTypes();
}

HostSettings hostSettings(const Options& options) {
    HostSettings settings;
    settings.contentDir = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
    settings.saveDir = options.saveDir.empty() ? defaultSaveDir() : options.saveDir;
    settings.seed = options.seed;
    settings.startScene = options.scene;
    // A command line without a level means level 0, not the -1 that HostSettings starts with,
    // which startLevelExists would refuse for a scene with levels.
    settings.startLevel = options.level.value_or(0);
    settings.onlyRecordedLevels = true;
    settings.inputScript = options.input;
    return settings;
}

bool writeReport(const std::filesystem::path& file, const std::string& json, std::string& error) {
    // The close flushes: a full disk shows only there, and a cut-off report must fail the run.
    errno = 0;
    std::ofstream out(file);
    out << json << "\n";
    out.close();
    if (out) return true;
    error = "cannot write the report " + file.string();
    // errno was cleared before the open, so a non-zero value here was set during this function;
    // without one the message names only the file.
    if (errno) error += std::string(": ") + std::strerror(errno);
    return false;
}

GameHost::GameHost() = default;

GameHost::~GameHost() {
    world_.reset();  // objects go before the content they were made from
    content_.reset();
}

namespace {

// Before anything touches the save folder: a refused start leaves no trace.
bool startLevelExists(const eng::ContentLibrary& content, const HostSettings& settings, std::string& error) {
    const std::string& scene = settings.startScene;
    // Only these scenes have a level to check; any other name passes here, an empty one included.
    if (scene != "RealGamePlay" && scene != "DailyBonus" && scene != "TankSelection") return true;
    // The garage has no levels of its own: the level given with it is looked up among those of
    // RealGamePlay.
    const std::string played = scene == "TankSelection" ? "RealGamePlay" : scene;
    const int levels = game::levelCount(content, played);
    // Levels count from 0: with 10 levels, 9 passes, while 10 and -1 are refused with "has 10
    // levels (0 to 9)".
    if (settings.startLevel >= 0 && settings.startLevel < levels) return true;
    error = played + " has " + std::to_string(levels) + " levels (0 to " + std::to_string(levels - 1) +
            "), not " + std::to_string(settings.startLevel);
    return false;
}

}  // namespace

bool GameHost::init(const HostSettings& settings, std::string& error) {
    settings_ = settings;
    // Held here until the touch-input service exists, then moved into it.
    std::optional<eng::InputScript> script;
    if (!settings.inputScript.empty()) {
        std::string scriptError;
        script = eng::InputScript::load(settings.inputScript.string(), &scriptError);
        if (!script) {
            error = "--input " + settings.inputScript.string() + ": " + scriptError;
            return false;
        }
    }
    registerAllTypes();
    content_ = std::make_unique<eng::ContentLibrary>();
    // Clips first: templates name them. A run without a sound device needs only their lengths.
    bool ok = eng::loadSoundLibrary(*content_, settings.contentDir / "sounds.json", settings.soundDevice);
    // The directory is loaded even when the sound library failed, because `ok` is tested second;
    // the message then lists all the errors the library has gathered.
    if (!content_->loadDirectory(settings.contentDir) || !ok) {
        error = "the content in " + settings.contentDir.string() + " has errors:";
        for (const std::string& e : content_->errors()) error += "\n  " + e;
        return false;
    }
    // Without a start scene the game loads entry 0 of this list, so an empty list cannot start.
    if (content_->buildList().empty()) {
        error = settings.contentDir.string() + "/build.json lists no scenes";
        return false;
    }
    if (settings.onlyRecordedLevels && !startLevelExists(*content_, settings, error)) return false;

    // world() and reportJson dereference this pointer, so neither may be used before init has come
    // this far.
    world_ = std::make_unique<eng::World>();
    if (!installEngineSystems(error)) return false;
    eng::World& w = *world_;
    game::configureWorld(w, *content_);
    if (script) {
        auto* input = w.system<eng::TouchInput>();
        if (!input) {
            error = "--input " + settings.inputScript.string() + ": no touch-input service";
            return false;
        }
        input->setScript(std::move(*script));
    }

    w.scenes().setBuildList(content_->buildList());
    // The builder keeps `this` and runs whenever a scene is built, so the host must stay at its
    // address while the world lives; the deleted copy operations help to keep it there.
    w.scenes().setBuilder(
        [this](eng::World& world, std::string_view name) { return content_->buildScene(world, name); });
    if (!settings.startScene.empty()) {
        if (!game::prepareDirectStart(w, settings.startScene, settings.startLevel, error)) return false;
    } else {
        w.scenes().loadAsync(0);
    }
    return true;
}

// The systems run in the order they are added here.
bool GameHost::installEngineSystems(std::string& error) {
    eng::World& w = *world_;
    w.addSystem(std::make_unique<eng::Screen>());
    w.addSystem(std::make_unique<eng::Random>(settings_.seed));
    std::unique_ptr<eng::Store> store;
    if (settings_.saveDir.empty()) {
        store = eng::Store::memory();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(settings_.saveDir, ec);
        if (ec) {
            error = "cannot create the save folder " + settings_.saveDir.string() + ": " + ec.message();
            return false;
        }
        store = eng::Store::open(settings_.saveDir / "progress.db");
        // Checked before the store is handed to the world: on refusal the local pointer closes it
        // again and no system has seen it.
        if (store->inUse()) {
            error =
                "another game is using the save folder " + settings_.saveDir.string() + "; close it first";
            return false;
        }
    }
    w.addSystem(std::make_unique<eng::StoreSystem>(std::move(store)));
    w.addSystem(std::make_unique<eng::PhysicsSystem>());
    w.addSystem(std::make_unique<eng::TouchInput>());
    w.addSystem(std::make_unique<eng::EventSystem>());
    w.addSystem(std::make_unique<eng::Tweens>());
    eng::GraphicsRegistry::install(w);
    w.addSystem(std::make_unique<eng::CameraBrain>());
    w.addSystem(std::make_unique<eng::Device>());
    w.addSystem(std::make_unique<eng::DeviceClock>());
    w.addSystem(std::make_unique<eng::WebRequests>());
    auto* analytics = w.addSystem(std::make_unique<eng::Analytics>());
    // The analytics service is installed either way; without a save folder it just gets no file,
    // and the report can still include its data.
    if (!settings_.saveDir.empty()) analytics->openFile((settings_.saveDir / "analytics.jsonl").string());
    w.addSystem(std::make_unique<eng::AudioService>(
        settings_.soundDevice ? eng::audio::AudioSystem::openDevice() : eng::audio::AudioSystem::headless()));
    return true;
}

void addWorldState(eng::World& world, nlohmann::json& r) {
    using nlohmann::json;
    r["scene"] = world.scenes().activeName();
    json store = json::object();
    if (auto* s = world.system<eng::StoreSystem>()) {
        for (const auto& e : s->store().entries()) {
            // Integers stay JSON numbers and everything else is written as text.
            if (e.isInt) store[e.key] = e.intValue;
            else store[e.key] = e.stringValue;
        }
        r["saving"] = s->store().saving();
        if (!s->store().problem().empty())
            r["saveProblem"] = "progress cannot be saved: " + s->store().problem();
    }
    // Written even without a store system, as an empty object, whereas "saving" and "saveProblem"
    // are then absent.
    r["store"] = store;
    if (std::optional<game::LevelReport> level = game::levelReport()) {
        json l;
        l["index"] = level->index;
        // The enemy and bullet counts are left out when the level has no stats, so a reader of the
        // report must not take a missing key for zero.
        if (level->hasStats) {
            l["enemiesAlive"] = level->enemiesAlive;
            l["enemiesTotal"] = level->enemiesTotal;
            l["bullets"] = level->bullets;
            l["bulletsTotal"] = level->bulletsTotal;
        }
        l["health"] = level->health;
        if (const std::optional<eng::vec3>& p = level->playerPosition)
            l["playerPosition"] = {p->x, p->y, p->z};
        l["state"] = level->state;
        r["level"] = l;
    }
}

std::string GameHost::reportJson(double simulatedSeconds, double wallSeconds,
                                 const std::function<void(nlohmann::json&)>& addMore) const {
    using nlohmann::json;
    json r;
    addWorldState(*world_, r);
    // Counts countFrame calls, not steps: frame() leaves the number alone, so a front end has to
    // call both. At 1/60 s a frame, 600 counted frames go with 10 simulated seconds.
    r["frames"] = frames_;
    r["simulatedSeconds"] = simulatedSeconds;
    r["wallSeconds"] = wallSeconds;
    // Parsed back from text so that it nests as JSON instead of appearing as one quoted string.
    if (auto* a = world_->system<eng::Analytics>()) r["analytics"] = json::parse(a->toJson());
    // Runs last, so a front end sees the finished report and a key it sets again replaces the
    // host's value.
    if (addMore) addMore(r);
    // A damaged save may hold bytes that are no UTF-8 text: they show as U+FFFD.
    return r.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace app
