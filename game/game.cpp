#include "game/game.h"

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/content/content_library.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics.h"
#include "engine/input/touch_input.h"
#include "engine/physics/physics_system.h"
#include "engine/services/analytics.h"
#include "engine/ui/ui_types.h"
#include "game/arena/collisions.h"
#include "game/arena/navigation.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/menus/level_fail.h"
#include "game/register.h"
#include "game/services/ads/ad_config.h"

namespace game {

void registerGameTypes() {
    eng::registerGraphicsTypes();
    eng::registerInputTypes();
    eng::registerUiTypes();
    eng::registerAudioTypes();
    registerCoreTypes();
    registerLevelTypes();
    registerTankTypes();
    registerArenaTypes();
    registerGarageTypes();
    registerMenuTypes();
    registerAdsTypes();
}

void configureWorld(eng::World& world, const eng::ContentLibrary& content) {
    world.addSystem(arenaNavigation());
    if (auto* physics = eng::PhysicsSystem::of(world)) configureArenaCollisions(*physics);
    VornaPkg::installAdServices(world, content.directory().empty()
                                           ? std::filesystem::path()
                                           : content.directory() / "config" / "ads.json");
}

// Counts from the scene's stored root objects, without loading the scene into a world. The first
// level manager found decides the number.
int levelCount(const eng::ContentLibrary& content, const std::string& scene) {
    for (const eng::GameObject* root : content.sceneRoots(scene))
        if (const auto* gm = root->getComponentInChildren<ZuvTankGameManager>(true))
            return static_cast<int>(gm->levelDatas.size());
    return 0;
}

bool prepareDirectStart(eng::World& world, const std::string& scene, int level, std::string& error) {
    const bool levelScene = scene == "RealGamePlay" || scene == "DailyBonus";
    if (!levelScene && scene != "Menu" && scene != "TankSelection") {
        error = "--scene takes RealGamePlay, DailyBonus, TankSelection or Menu, not '" + scene + "'";
        return false;
    }
    // Both checks run before any load, so a rejected scene name leaves the world as it was.
    if (world.scenes().buildIndex(scene) < 0) {
        error = "the build list has no scene '" + scene + "'";
        return false;
    }
    // The objects the game keeps across loads are made on the way: the ad scene, then the menu
    // scene. Build them, choose the level as level selection (or the daily task button and the
    // garage) would, and move on.
    for (const char* step : {"MyAds", "Menu"}) {
        // A start-up scene absent from the build list is skipped rather than treated as an error;
        // if that leaves no manager, the check after the loop reports it.
        if (world.scenes().buildIndex(step) < 0) continue;
        world.scenes().loadAsync(step);
        // loadAsync only queues the load. Applying it here brings each scene's objects to life
        // before the next step, and sets ZuvScreensManager::Instance for the code below.
        world.scenes().applyPendingLoad();
    }
    ZuvScreensManager* sm = screens();
    if (!sm) {
        error = "the Menu scene has no screen-flow manager";
        return false;
    }
    if (scene == "DailyBonus") {
        sm->LevelToLoad = scene;
        sm->BonusLevelTeller = level;
        ZuvScreensManager::IsChallangeLevelOn = true;
    } else {
        // This branch also serves the garage and the menu. For TankSelection with level 4,
        // LevelTeller becomes 4 and the garage's start button later loads RealGamePlay.
        sm->LevelToLoad = "RealGamePlay";
        sm->LevelTeller = level;
        // A player reaches a later level only through the first, whose start shows the control
        // tutorial: starting there straight, the tutorial counts as seen.
        if (level > 0 && GameConstants::GetContant(keys::GamePlayTut) == 0)
            GameConstants::SetContant(keys::GamePlayTut, 1);
    }
    // The loop has already loaded the menu. Other scenes are only queued here, so the level does
    // not exist yet when this returns.
    if (scene != "Menu") world.scenes().loadAsync(scene);
    return true;
}

std::optional<LevelReport> levelReport() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    if (!gm) return std::nullopt;
    LevelReport r;
    r.index = gm->CurrentLevel;
    if (LevelStats* stats = gm->levelStats()) {
        r.hasStats = true;
        r.enemiesAlive = stats->Alive;
        r.enemiesTotal = stats->TotalAlive;
        r.bullets = stats->CurrentBullets;
        r.bulletsTotal = stats->TotalBullets;
    }
    if (gm->hUDClass && gm->hUDClass->PlayerHealth) r.health = gm->hUDClass->PlayerHealth->fillAmount();
    if (gm->Player) r.playerPosition = gm->Player->transform().position();
    ZuvScreensManager* sm = screens();
    if (sm && sm->IsLevelComplete) r.state = "Won";
    if (sm && sm->IsLevelFail && liveFailScreen()) r.state = "Failed";
    return r;
}

}  // namespace game
