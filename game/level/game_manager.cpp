/*
 * Runs a level from spawning the tank to the win or fail screen. On start it picks the level
 * number by the kind of level being loaded, then builds the player's tank and the arena and
 * charges the special attack. Winning and losing both go through the IsLevelComplete and
 * IsLevelFail flags on the screens manager, which keep one outcome from following the other;
 * reviving or refilling clears the fail flag and resumes play. Coroutines time the recharge, the
 * wait before the fail screen and the steps of the control tutorial.
 */
#include "game/level/game_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "game/arena/health.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/level/level_stats.h"
#include "game/menus/level_fail.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"
#include "game/services/analytics/analytics_events.h"
#include "game/tank/shells.h"
#include "game/tank/weapon_controller.h"

using eng::GameObject;
using eng::Routine;

namespace {

void setActive(const eng::Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void hideHud(const eng::Ref<HUDClass>& hud, bool hidden) {
    if (hud) hud->gameObject().setActive(!hidden);
}

void sendEpisode(std::string_view key, int level) {
    // The name is "Episode" followed by the stored "Episode0", which nothing writes: always "Episode0".
    analytics::custom(analytics::text::EpisodeName(GameConstants::GetContant(keys::Episode0)),
                      {{std::string(key), analytics::text::EpisodeLevel(level)}});
}

VornaPkg::MyPkgManager* ads() {
    return VornaPkg::MyPkgManager::Instance.get();
}

}  // namespace

// The result is within 1 to 5, so a caller may subtract 1 for a table index without a lower bound
// check; the table's length still has to be checked. Both 0 and 6 give 1.
int TankCreator::validPart(int option, std::string_view what) {
    if (option >= 1 && option <= kParts) return option;
    eng::log::warn("saved " + std::string(what) + " option " + std::to_string(option) +
                   " is not 1-5: using 1");
    return 1;
}

int TankCreator::validColor(int option) {
    if (option >= 1 && option <= kColors) return option;
    eng::log::warn("saved colour option " + std::to_string(option) + " is not 1-4: using 1");
    return 1;
}

void ZuvTankGameManager::awake() {
    ZuvTankGameManager* live = Instance.get();
    // The first live manager keeps Instance; a later one removes its own object and leaves
    // Instance alone.
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
}

// Null until GameStart has instantiated the arena, and also when the arena's root carries no
// LevelStats, so callers test the result.
LevelStats* ZuvTankGameManager::levelStats() const {
    return LevelGO ? LevelGO->getComponent<LevelStats>() : nullptr;
}

// Null only when there are no records at all. With 10 records, both -1 and 10 give record 9.
const LevelData* ZuvTankGameManager::record(int index) const {
    if (levelDatas.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(levelDatas.size())) {
        eng::log::warn("level " + std::to_string(index) + " has no record: playing the last one (" +
                       std::to_string(levelDatas.size() - 1) + ")");
        return &levelDatas.back();
    }
    return &levelDatas[static_cast<std::size_t>(index)];
}

bool ZuvTankGameManager::EnemiesHold() const {
    // A level started at game time 12.0 holds its enemies until 14.0; after that only an open
    // tutorial panel does.
    if (world().time().time() - startedAt_ < kOpeningHold) return true;
    const GameplayTutHandler* tut = GameplayTutHandler::Instance.get();
    return tut && tut->IsTutOn;
}

void ZuvTankGameManager::start() {
    // A duplicate turned away in awake must not build a second tank and arena if its start still
    // runs.
    if (Instance.get() != this) return;
    // Game time: a challenge's dialog, which stops it, does not eat into the opening seconds.
    startedAt_ = world().time().time();
    ZuvScreensManager* sm = screens();
    if (sm) sm->IsLevelComplete = false;
    if (!isSoundPlaying("GamePlayBG")) {
        stopSound("MenuBG");
        playSound("GamePlayBG");
    }
    if (sm) sm->IsLevelFail = false;
    if (auto* a = ads()) a->HideAdmobRect();
    if (sm) {
        if (GameObject* hud = ZuvScreensManager::create(sm->HUD)) hUDClass = hud->getComponent<HUDClass>();
    }
    // Without a screens manager the scene plays as a normal level at index 0.
    std::string kind = sm ? sm->LevelToLoad : "RealGamePlay";
    if (kind == "RealGamePlay") {
        if (auto* a = ads()) a->HideAdmobBanner();
        CurrentLevel = sm ? sm->LevelTeller : 0;
        if (hUDClass && hUDClass->Leveltxt)
            hUDClass->Leveltxt->setText("LVL " + std::to_string(CurrentLevel + 1));
    } else if (kind == "DailyBonus") {
        if (auto* a = ads()) {
            a->HideAdmobBanner();
            a->ShowAdmobBanner("top");
        }
        if (hUDClass && hUDClass->Leveltxt) hUDClass->Leveltxt->setText("Challenge Level");
        if (sm) {
            // The dialog picks its extra panel by the pending reward kind: one left from the last
            // level (a doubled reward, a video not earned) is not this dialog's.
            sm->adReward = AdRewardType::None;
            ZuvScreensManager::create(sm->DialogScreen);
        }
        CurrentLevel = sm ? sm->BonusLevelTeller : 0;
    }
    // The HUD and CurrentLevel must be set by now: GameStart gives the player the HUD's health bar
    // and looks up the spawn point and arena by the level number.
    GameStart();
    world().time().setTimeScale(1.f);
    // Has to follow GameStart, because it gathers the tagged auras and those belonging to the
    // arena exist only once it is instantiated.
    SetSpecialAttack();
}

void ZuvTankGameManager::GameStart() {
    world().time().setTimeScale(1.f);
    SpawnTank();
    if (playerCam && Player && Player->child(0)) playerCam->follow = Player->child(0);
    // The tank and the HUD are both created at run time, so the health controller gets its bar
    // image here.
    if (Player)
        if (auto* stats = Player->getComponent<PlayerStats>())
            if (stats->playerHeathController && hUDClass)
                stats->playerHeathController->image = hUDClass->PlayerHealth;
    if (const LevelData* r = record(CurrentLevel); r && r->levelPrefeb) {
        // The template's own local position and rotation are passed on, so the arena stands where
        // it was authored.
        const GameObject& t = *r->levelPrefeb;
        LevelGO = world().instantiate(t, t.transform().localPosition(), t.transform().localRotation());
    }
    gamestate = GameState::Playing;
    // A start has a key of its own: counting "Completed" entries must count wins only.
    sendEpisode(analytics::text::EpisodeStarted, CurrentLevel);
    playSound("ready");
}

void ZuvTankGameManager::SpawnTank() {
    if (!tankCreator) {
        eng::log::error("the level manager has no tank creator");
        return;
    }
    const TankCreator& tc = *tankCreator;
    int h = TankCreator::validPart(GameConstants::GetContant(keys::SelectedTankHull), "hull");
    int t = TankCreator::validPart(GameConstants::GetContant(keys::SelectedTankTurrent), "turret");
    int c = TankCreator::validColor(GameConstants::GetContant(keys::SelectedTankColor));
    // The sizes are tested first, so the indexing after them stays in range. On failure nothing is
    // spawned and Player is not assigned, which is why other methods test Player before using it.
    if (static_cast<int>(tc.Hull.size()) < h || static_cast<int>(tc.Turret.size()) < t || !tc.Hull[h - 1] ||
        !tc.Turret[t - 1]) {
        eng::log::error("the tank creator lacks hull " + std::to_string(h) + " or turret " +
                        std::to_string(t));
        return;
    }
    const LevelData* r = record(CurrentLevel);
    // Without a record or a spawn point the tank stands at the world origin, unrotated.
    eng::vec3 pos(0.f);
    eng::quat rot = eng::kIdentity;
    if (r && r->playerSpawnPoint) {
        pos = r->playerSpawnPoint->transform().position();
        rot = r->playerSpawnPoint->transform().rotation();
    }
    GameObject* hull = world().instantiate(*tc.Hull[h - 1], pos, rot);
    loadedHull = hull;
    Player = hull;
    // The turret hangs on the hull's second child, or on the hull itself if there is none.
    // Reordering the children of a hull template would move its turret.
    GameObject* mount = hull->child(1);
    GameObject* turret = world().instantiate(*tc.Turret[t - 1], mount ? mount : hull);
    loadedTurret = turret;
    // Hull and turret share the colour but use their own part number: part 3 in colour 2 takes
    // entry (3-1)*4 + (2-1) = 9. If the table is too short, the object keeps its template's
    // material.
    auto paint = [&](GameObject* o, int part) {
        auto* mr = o->getComponent<eng::MeshRenderer>();
        std::size_t index = static_cast<std::size_t>(TankCreator::materialIndex(part, c));
        if (mr && index < tc.TankColor.size()) mr->setMaterial(tc.TankColor[index].ptr);
    };
    paint(hull, h);
    paint(turret, t);
    world().time().setTimeScale(1.f);
}

// The list is only gathered in SetSpecialAttack, so an aura may be gone when a recharge ends; each
// reference is tested before use.
void ZuvTankGameManager::playAuras() {
    for (const auto& aura : AllTempEnemyParticles)
        if (aura)
            if (auto* ps = aura->getComponent<eng::ParticleSystem>()) ps->play();
}

void ZuvTankGameManager::SetSpecialAttack() {
    if (hUDClass && hUDClass->SpecialAttackFiller) hUDClass->SpecialAttackFiller->setFillAmount(1.f);
    IsSpecialAttackAvailable = true;
    AllTempEnemyParticles.clear();
    for (GameObject* o : world().findAllWithTag("EnemyAura")) AllTempEnemyParticles.emplace_back(o);
    playAuras();
}

// Empties the meter and blocks the attack at once; Countdown makes it available again.
void ZuvTankGameManager::SetSpecialAttackTimer() {
    if (hUDClass && hUDClass->SpecialAttackFiller) hUDClass->SpecialAttackFiller->setFillAmount(0.f);
    IsSpecialAttackAvailable = false;
    startRoutine(Countdown());
}

Routine ZuvTankGameManager::Countdown() {
    const float duration = 25.f;
    float elapsed = 0.f;
    // The meter is drawn before the frame's time is added, so it starts at 0; after 10 seconds it
    // stands at 10 / 25 = 0.4. The auras play again only when the full duration has passed.
    while (elapsed <= duration) {
        if (hUDClass && hUDClass->SpecialAttackFiller)
            hUDClass->SpecialAttackFiller->setFillAmount(elapsed / duration);
        elapsed += world().time().deltaTime();
        co_await eng::nextFrame();
    }
    IsSpecialAttackAvailable = true;
    playAuras();
}

void ZuvTankGameManager::LevelComplete() {
    ZuvScreensManager* sm = screens();
    // Two win waits can both end (the last kill's, and the one a revive or refill starts): the
    // level is won once, with one screen and one reward.
    if (!sm || sm->IsLevelFail || sm->IsLevelComplete) return;
    if (sm->LevelToLoad == "RealGamePlay") {
        // Set before the screen is created, so a second win wait that ends later returns at the
        // check above.
        sm->IsLevelComplete = true;
        if (LevelStats* stats = levelStats()) EarnedThisRound = stats->LevelReward;
        hideHud(hUDClass, true);
        ZuvScreensManager::create(sm->LevelComplete);
        sendEpisode(analytics::text::EpisodeCompleted, CurrentLevel);
    } else if (sm->LevelToLoad == "DailyBonus") {
        sm->IsLevelComplete = true;
        // Only a won challenge raises the stored bonus count; a lost one leaves it as it was.
        GameConstants::ChangeConstant(keys::BonusLevels, 1);
        if (LevelStats* stats = levelStats()) EarnedThisRound = stats->LevelReward;
        hideHud(hUDClass, true);
        ZuvScreensManager::create(sm->LevelComplete);
    }
}

// Nothing is decided yet: IsLevelFail is set at the end of the coroutine, so a win can still come
// first during the wait.
void ZuvTankGameManager::LevelFailed(FailCause cause) {
    ZuvScreensManager* sm = screens();
    if (sm && sm->IsLevelComplete) return;
    startRoutine(LevelFailAfterDelay(cause));
}

bool ZuvTankGameManager::PlayerShellsInFlight() const {
    // WhoShell marks the player's shells here. One already marked destroyed no longer counts, even
    // if the search still lists it.
    for (const TankProjectile* shell : world().findObjectsOfType<TankProjectile>())
        if (shell->WhoShell && !shell->gameObject().destroyed()) return true;
    return false;
}

Routine ZuvTankGameManager::LevelFailAfterDelay(FailCause cause) {
    hideHud(hUDClass, true);
    if (cause == FailCause::Ammunition) {
        // The last shot's shells leave after the bullet is counted: look from the next frame on.
        co_await eng::nextFrame();
        auto landed = [this] { return !PlayerShellsInFlight(); };
        co_await eng::until(landed);
    }
    // The two seconds start when the last shell is gone, or straight away when the tank was
    // destroyed.
    co_await eng::seconds(2.f);
    ZuvScreensManager* sm = screens();
    if (cause == FailCause::Ammunition) {
        // The last enemy fell to the last shells: the win's own wait brings the complete screen.
        const LevelStats* stats = levelStats();
        // Applies to ammunition only: a destroyed tank goes on to the fail screen even if no enemy
        // is alive.
        if (stats && stats->Alive <= 0) co_return;
    }
    // Both flags are read again after the waits, because another routine may have settled the
    // level meanwhile. Two overlapping fails thus open one screen.
    if (sm && !sm->IsLevelFail && !sm->IsLevelComplete) {
        sm->IsLevelFail = true;
        ZuvScreensManager::create(sm->LevelFailed);
    }
    sendEpisode(analytics::text::EpisodeFailed, CurrentLevel);
}

void ZuvTankGameManager::Revive() {
    world().time().setTimeScale(1.f);
    if (LevelFailScript* fail = liveFailScreen()) {
        setActive(fail->RevivePanel, false);
        world().destroy(&fail->gameObject());
    }
    hideHud(hUDClass, false);
    setActive(Player, true);
    PlayerHeathController* health = nullptr;
    if (Player)
        if (auto* stats = Player->getComponent<PlayerStats>()) health = stats->playerHeathController.get();
    if (health) {
        // The bar and the value both go back to 1, a full tank, before DieLock is released below.
        if (health->image) health->image->setFillAmount(1.f);
        health->currentHealth = 1.f;
    }
    if (auto* weapon = world().findObjectOfType<TankWeaponController>()) weapon->StopShoot = false;
    // Must be cleared before CheckForLevelComplete, since LevelComplete refuses a win while the
    // flag stands.
    if (ZuvScreensManager* sm = screens()) sm->IsLevelFail = false;
    if (health) health->DieLock = false;
    if (LevelStats* stats = levelStats()) stats->CheckForLevelComplete();
    startRoutine(ReadyGo());
}

// The ammunition counterpart of Revive: it refills the shells and clears the out-of-bullets state
// and the DieLock of LevelStats, and leaves the player's health as it is.
void ZuvTankGameManager::AddMoreBullets() {
    world().time().setTimeScale(1.f);
    LevelFailScript* fail = liveFailScreen();
    if (fail) setActive(fail->RevivePanel, false);
    if (LevelStats* stats = levelStats()) stats->ResetBullets();
    if (fail) world().destroy(&fail->gameObject());
    hideHud(hUDClass, false);
    setActive(Player, true);
    if (auto* weapon = world().findObjectOfType<TankWeaponController>()) weapon->StopShoot = false;
    if (ZuvScreensManager* sm = screens()) sm->IsLevelFail = false;
    if (LevelStats* stats = levelStats()) stats->DieLock = false;
    IsOutOfBullets = false;
    // Comes after IsLevelFail is cleared, for the same reason as in Revive: the last enemy may
    // already have fallen.
    if (LevelStats* stats = levelStats()) stats->CheckForLevelComplete();
    startRoutine(ReadyGo());
}

Routine ZuvTankGameManager::ReadyGo() {
    co_await eng::seconds(0.1f);
    world().time().setTimeScale(1.f);
}

void ZuvTankGameManager::GoToNextLevel() {
    // Raised before SpawnTank, which takes the spawn point from this level's record. Past the end
    // the last record repeats while the label goes on: with 10 records, index 10 plays record 9
    // and reads "LVL 11".
    CurrentLevel += 1;
    if (LevelGO) world().destroy(LevelGO.get());
    if (Player) world().destroy(Player.get());
    SpawnTank();
    if (const LevelData* r = record(CurrentLevel); r && r->levelPrefeb) {
        const GameObject& t = *r->levelPrefeb;
        LevelGO = world().instantiate(t, t.transform().localPosition(), t.transform().localRotation());
    }
    if (hUDClass && hUDClass->Leveltxt)
        hUDClass->Leveltxt->setText("LVL " + std::to_string(CurrentLevel + 1));
}

void ZuvTankGameManager::LevelCompleteBE() {
    eng::log::info("LevelComplete");
}

// The tutorial brings in one control at a time: turret, then fire, then base. Each later step is
// started from outside and takes effect a second after its call.
void ZuvTankGameManager::StartTut() {
    if (!hUDClass) return;
    setActive(hUDClass->Fire, false);
    setActive(hUDClass->Base, false);
    setActive(hUDClass->Turrent, true);
    setActive(hUDClass->Turrettut, true);
}

void ZuvTankGameManager::StartTurretTut() {
    startRoutine(EndTurretTut());
}
void ZuvTankGameManager::StartFireTut() {
    startRoutine(EndFireTut());
}
void ZuvTankGameManager::startbasetut() {
    startRoutine(EndBaseTut());
}

Routine ZuvTankGameManager::EndTurretTut() {
    co_await eng::seconds(1.f);
    // Tested after the wait, not before, because the HUD may go away during that second.
    if (!hUDClass) co_return;
    setActive(hUDClass->Base, false);
    setActive(hUDClass->Turrettut, false);
    setActive(hUDClass->Fire, true);
    setActive(hUDClass->Firetut, true);
}

Routine ZuvTankGameManager::EndFireTut() {
    co_await eng::seconds(1.f);
    if (!hUDClass) co_return;
    // The base control, hidden since StartTut, comes back here, so from this step on the player
    // has all three.
    setActive(hUDClass->Base, true);
    setActive(hUDClass->Firetut, false);
    setActive(hUDClass->Basetut, true);
}

// The last step only hides the hint; the controls stay on screen.
Routine ZuvTankGameManager::EndBaseTut() {
    co_await eng::seconds(1.f);
    if (hUDClass) setActive(hUDClass->Basetut, false);
}
