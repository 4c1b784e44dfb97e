/*
 * Turns shell hits, barrel blasts and healing into changes of health for the player, the enemies
 * and plain bars, and counts the shields that switch the player's damage off. Physics callbacks
 * sort touches by tag and hand the amount to code that lowers the health and, at zero, runs the
 * death. For the player the bar's fill is the health; an enemy keeps a number and draws its bar
 * from it. Shields act through the shared flag GameConstants::NoDamage, which the player's trigger
 * handler reads before each loss.
 */
#include "game/arena/health.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/services/device.h"
#include "game/arena/power_up.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/tank/shells.h"

using eng::GameObject;

namespace {

constexpr std::size_t kShellHitSound = 1;  // the second entry of the sound list
constexpr const char* kTankExplosion = "TankExplosion";

ZuvTankGameManager* gm() {
    return ZuvTankGameManager::Instance.get();
}

void vibrateTwice(eng::World& world) {
    if (auto* device = world.system<eng::Device>()) {
        device->vibrate();
        device->vibrate();
    }
}

// A shell or a blast is one event for a tank, however many of the tank's shapes it overlaps.
bool firstTouch(std::vector<eng::Ref<GameObject>>& taken, GameObject& blast) {
    // Clears references to objects already gone, so the list holds only live ones and stays short.
    std::erase_if(taken, [](const eng::Ref<GameObject>& r) { return !r; });
    for (const auto& r : taken)
        if (r.get() == &blast) return false;
    taken.emplace_back(&blast);
    return true;
}

}  // namespace

// Covers overshoot too: 0.4 - 0.5 gives about -0.1, which becomes 0, so callers may compare the
// result with exactly 0.
float snapToEmpty(float fill) {
    return fill < 1e-4f ? 0.f : fill;
}

float shellDamage(const GameObject& shell) {
    if (auto* p = shell.getComponent<TankProjectile>()) return p->damage;
    eng::log::warn("'" + shell.name() + "' is tagged Shell but carries no TankProjectile");
    return 0.f;
}

// ---- the player ----

void PlayerHeathController::onTriggerEnter(GameObject& other) {
    if (other.compareTag("Shell") && firstTouch(shellsTaken_, other)) {
        const eng::vec3 at = other.transform().position();
        spawnEffect(&VFXmanager::HitExplosion, at);
        ZuvTankGameManager* m = gm();
        // The shell bursts and is removed in every game state, but it sounds and costs health only
        // while the level is being played.
        if (m && m->gamestate == GameState::Playing) {
            playSoundAt(kShellHitSound, at);
            if (!GameConstants::NoDamage) DecreaseHealth(kShellDamage);
        }
        world().destroy(&other);
    }
    if (other.compareTag("Barrel")) {
        if (!firstTouch(blastsTaken_, other)) return;
        spawnEffect(&VFXmanager::HitExplosion, other.transform().position());
        if (!GameConstants::NoDamage) DecreaseHealth(kBlastDamage);
    }
}

void PlayerHeathController::DecreaseHealth(float a) {
    if (!image) return;
    // A level lost for want of shells leaves the tank in the arena while the fail screen offers
    // more shells; nothing may destroy it there (shells still in flight, a triple turret, its own
    // last shell's blast, lava), or the shells would bring back a destroyed tank.
    if (ZuvTankGameManager* m = gm(); m && m->IsOutOfBullets) return;
    image->setFillAmount(snapToEmpty(image->fillAmount() - a));
    currentHealth = image->fillAmount();
    // The exact comparison works because snapToEmpty has turned small rests and negative values
    // into 0. DieLock is set before the calls below, so another hit on the empty bar does not fail
    // the level again.
    if (image->fillAmount() == 0.f && !DieLock) {
        DieLock = true;
        spawnEffect(&VFXmanager::DeathExploision, transform().position());
        playSound(kTankExplosion, transform().position());
        if (ZuvTankGameManager* m = gm()) m->LevelFailed();
        Die();
    }
}

void PlayerHeathController::Heal(float a) {
    if (!image) return;
    // 0.85 + 0.3 would give 1.15; the bar stops at 1.
    image->setFillAmount(std::min(image->fillAmount() + a, 1.f));
    currentHealth = image->fillAmount();
}

void PlayerHeathController::Die() {
    if (!PlayerGO) return;
    vibrateTwice(world());
    PlayerGO->setActive(false);
}

// ---- enemies ----

void DecreaseHealth::start() {
    if (!lvlstats)
        if (ZuvTankGameManager* m = gm(); m && m->LevelGO) lvlstats = m->LevelGO->getComponent<LevelStats>();
    // A bosslevel of 0 overrides whatever MaxHealth was set to; any other value keeps it.
    if (bosslevel == 0) MaxHealth = 1.f;
    currentHealth = MaxHealth;
    if (image) image->setFillAmount(1.f);
}

void DecreaseHealth::onContactBegin(const eng::ContactInfo& contact) {
    if (contact.other) struck(*contact.other, true);
}

void DecreaseHealth::onTriggerEnter(GameObject& other) {
    struck(other, false);
}

void DecreaseHealth::struck(GameObject& other, bool solid) {
    // Touches that still arrive after death are ignored, so no second reward or drop comes from
    // one enemy.
    if (dielock) return;
    // Shells count only by solid contact, blasts by either route; firstTouch keeps a blast that
    // arrives both ways from hurting twice.
    if (solid && other.compareTag("Shell")) {
        if (const auto* shell = other.getComponent<TankProjectile>(); shell && shell->WhoShell && lvlstats)
            lvlstats->ShellHit();  // the player's shells count for the level's accuracy
        CurrentDamage = shellDamage(other);
        world().destroy(&other);
        DecreaseEnemyHealth();
    }
    if (other.compareTag("Barrel") && firstTouch(blastsTaken_, other)) {
        CurrentDamage = kBlastDamage;
        DecreaseEnemyHealth();
    }
}

// Takes its amount from CurrentDamage, which struck sets just before the call. With MaxHealth 2
// and full health, a hit of 0.5 leaves 1.5 and the bar shows 0.75.
void DecreaseHealth::DecreaseEnemyHealth() {
    currentHealth -= CurrentDamage;
    if (std::abs(currentHealth) < 1e-4f) currentHealth = 0.f;
    if (image) image->setFillAmount(MaxHealth > 0.f ? currentHealth / MaxHealth : 0.f);
    if (currentHealth <= 0.f && !dielock) {
        dielock = true;
        spawnEffect(&VFXmanager::DeathExploision, transform().position());
        playSound(kTankExplosion, transform().position());
        Die();
    }
}

void DecreaseHealth::Die() {
    vibrateTwice(world());
    if (ZuvTankGameManager* m = gm()) m->EarnedThisRound += 10;
    SpawnPowerup();
    if (lvlstats) lvlstats->EnemyDown1();
    world().destroy(enemy ? enemy.get() : &gameObject());
}

void DecreaseHealth::SpawnPowerup() {
    if (!powerUp) return;
    GameObject* drop = world().instantiate(*powerUp, transform().position() + dropOffset, eng::kIdentity);
    if (auto* p = drop->getComponent<PowerUp>()) p->callRan();
    if (auto* body = drop->getComponent<eng::Rigidbody>()) body->addForce({0.f, upwardsForce, 0.f});
}

// ---- the simple bar ----

void DecreasePlayerHealth::onTriggerEnter(GameObject& other) {
    if (!other.compareTag("Shell") || !firstTouch(shellsTaken_, other)) return;
    spawnEffect(&VFXmanager::HitExplosion, other.transform().position());
    if (image) {
        // A shell costs the player's fixed 0.1 here, whatever damage it carries.
        image->setFillAmount(snapToEmpty(image->fillAmount() - PlayerHeathController::kShellDamage));
        currentHealth = image->fillAmount();
        if (image->fillAmount() <= 0.f) {
            spawnEffect(&VFXmanager::DeathExploision, transform().position());
            playSound(kTankExplosion, transform().position());
            if (PlayerGO) world().destroy(PlayerGO.get());
        }
    }
    world().destroy(&other);
}

// ---- shields ----

void shieldeffect::awake() {
    // counted_ ties each shield to one increment and one decrement. When a second shield awakes
    // before the first is destroyed, live_ goes 1, 2, 1 and NoDamage stays true throughout.
    if (counted_) return;
    counted_ = true;
    ++live_;
    GameConstants::NoDamage = true;
}

void shieldeffect::start() {
    GameConstants::NoDamage = true;
    if (lifetime > 0.f) world().destroy(&gameObject(), lifetime);
}

void shieldeffect::onDestroy() {
    if (!counted_) return;
    counted_ = false;
    --live_;
    GameConstants::NoDamage = live_ > 0;
}
