#include "app/game_host.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/physics/physics_system.h"
#include "engine/services/analytics.h"
#include "engine/store/store_system.h"
#include "game/game.h"

namespace app {

void registerAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerPhysicsTypes();
    game::registerGameTypes();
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
    if (scene != "RealGamePlay" && scene != "DailyBonus" && scene != "TankSelection") return true;
    const std::string played = scene == "TankSelection" ? "RealGamePlay" : scene;
    const int levels = game::levelCount(content, played);
    if (settings.startLevel >= 0 && settings.startLevel < levels) return true;
    error = played + " has " + std::to_string(levels) + " levels (0 to " + std::to_string(levels - 1) +
            "), not " + std::to_string(settings.startLevel);
    return false;
}

}  // namespace

bool GameHost::init(const HostSettings& settings, std::string& error) {
    settings_ = settings;
    registerAllTypes();
    content_ = std::make_unique<eng::ContentLibrary>();
    // Clips first: templates name them.
    bool ok = eng::loadSoundLibrary(*content_, settings.contentDir / "sounds.json");
    if (!content_->loadDirectory(settings.contentDir) || !ok) {
        error = "the content in " + settings.contentDir.string() + " has errors:";
        for (const std::string& e : content_->errors()) error += "\n  " + e;
        return false;
    }
    if (content_->buildList().empty()) {
        error = settings.contentDir.string() + "/build.json lists no scenes";
        return false;
    }
    if (settings.onlyRecordedLevels && !startLevelExists(*content_, settings, error)) return false;

    world_ = std::make_unique<eng::World>();
    eng::World& w = *world_;
    w.addSystem(std::make_unique<eng::Screen>());
    w.addSystem(std::make_unique<eng::Random>(settings.seed));
    std::unique_ptr<eng::Store> store;
    if (settings.saveDir.empty()) {
        store = eng::Store::memory();
    } else {
        std::error_code ec;
        std::filesystem::create_directories(settings.saveDir, ec);
        if (ec) {
            error = "cannot create the save folder " + settings.saveDir.string() + ": " + ec.message();
            return false;
        }
        store = eng::Store::open(settings.saveDir / "progress.db");
    }
    w.addSystem(std::make_unique<eng::StoreSystem>(std::move(store)));
    w.addSystem(std::make_unique<eng::PhysicsSystem>());
    game::installGameSystems(w, *content_, settings.saveDir, settings.headless);

    w.scenes().setBuildList(content_->buildList());
    w.scenes().setBuilder(
        [this](eng::World& world, std::string_view name) { return content_->buildScene(world, name); });
    if (!settings.startScene.empty()) {
        if (!game::prepareDirectStart(w, settings.startScene, settings.startLevel, error)) return false;
    } else {
        w.scenes().loadAsync(0);
    }
    return true;
}

std::string GameHost::reportJson(double simulatedSeconds, double wallSeconds) const {
    using nlohmann::json;
    json r;
    r["scene"] = world_->scenes().activeName();
    r["frames"] = frames_;
    r["simulatedSeconds"] = simulatedSeconds;
    r["wallSeconds"] = wallSeconds;
    json store = json::object();
    if (auto* s = world_->system<eng::StoreSystem>())
        for (const auto& e : s->store().entries()) {
            if (e.isInt) store[e.key] = e.intValue;
            else store[e.key] = e.stringValue;
        }
    r["store"] = store;
    if (auto* a = world_->system<eng::Analytics>()) r["analytics"] = json::parse(a->toJson());
    if (std::optional<game::LevelReport> level = game::levelReport()) {
        json l;
        l["index"] = level->index;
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
    // A damaged save may hold bytes that are no UTF-8 text: they show as U+FFFD.
    return r.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace app
