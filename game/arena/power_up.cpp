#include "game/arena/power_up.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_system.h"
#include "game/arena/health.h"
#include "game/core/audio_manager.h"
#include "game/level/game_manager.h"
#include "game/tank/weapon_controller.h"

using eng::GameObject;

namespace {

// Raises the weapon's damage and, 5 s of game time later, sets back the value it found: boosts that
// overlap each restore their own starting value. Parameters by value: the routine outlives its caller.
eng::Routine damageBoost(eng::Ref<GameObject> player, float damage) {
    eng::log::info("Damage PowerUp GOTTEN!");
    eng::Ref<TankWeaponController> weapon;
    if (player) weapon = player->getComponentInChildren<TankWeaponController>();
    if (!weapon) co_return;
    const float remembered = weapon->TankDamage;
    weapon->TankDamage = remembered + damage;
    co_await eng::seconds(PowerUp::kDamageBoostSeconds);
    if (weapon) weapon->TankDamage = remembered;
}

}  // namespace

void PowerUp::start() {
    callRan();
}

void PowerUp::callRan() {
    if (powerUps.empty()) {
        eng::log::warn("'" + gameObject().name() + "' has no power-up kinds to draw from");
        world().destroy(&gameObject());
        return;
    }
    // The last entry is never drawn: 0 .. size - 2, or 0 for a list of one.
    const int last = static_cast<int>(powerUps.size()) - 2;
    rand = eng::Random::of(&world()).range(0, std::max(last, 0) + 1);
    powerUpRandom = powerUps[static_cast<std::size_t>(rand)];
    setMat(powerUpRandom);
}

void PowerUp::setMat(const std::string& power) {
    auto* renderer = getComponent<eng::MeshRenderer>();
    if (!renderer) {
        eng::log::info("Null");
        return;
    }
    std::size_t index = 0;
    if (power == "Health") {
        eng::log::info("Helath mat");
        index = 0;
    } else if (power == "Shield") {
        index = 1;
    } else if (power == "Damage") {
        index = 2;
    } else {
        world().destroy(&gameObject());
        return;
    }
    if (index < mats.size() && mats[index]) renderer->setMaterial(mats[index].ptr);
}

void PowerUp::onTriggerEnter(GameObject& other) {
    // The tank has more than one shape; the first one to arrive takes the pick-up.
    if (!other.compareTag("Player") || gameObject().destroyed()) return;
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    Player = gm ? gm->Player.get() : &other;
    ChoosePower();
    const eng::vec3 at = transform().position();
    if (hit) {
        GameObject* fx = world().instantiate(*hit, at, eng::kIdentity);
        if (auto* ps = fx->getComponent<eng::ParticleSystem>()) ps->play();
    }
    playSound("PowerUp", at);
    // Over the common chime, the kind's own: "PickupHealth", "PickupShield", "PickupDamage".
    playSound("Pickup" + powerUpRandom, at);
    world().destroy(&gameObject());
}

void PowerUp::ChoosePower() {
    if (powerUpRandom == "Health") {
        if (Player)
            if (auto* stats = Player->getComponent<PlayerStats>(); stats && stats->playerHeathController)
                stats->playerHeathController->Heal(kHeal);
    } else if (powerUpRandom == "Shield") {
        ShieldPowerUp();
    } else if (powerUpRandom == "Damage") {
        DamagePowerUp(kDamageBoost);
    }
}

void PowerUp::ShieldPowerUp() {
    if (!Player || !shield) return;
    auto* stats = Player->getComponent<PlayerStats>();
    if (!stats) return;
    if (stats->shield) world().destroy(stats->shield.get());
    GameObject* fresh = world().instantiate(*shield, Player->transform().position(), eng::kIdentity);
    stats->shield = fresh;
    fresh->transform().setParent(&Player->transform(), true);
}

void PowerUp::DamagePowerUp(float damage) {
    // The pick-up is gone at the end of this frame; the level manager lives as long as the level.
    eng::Component* owner = ZuvTankGameManager::Instance.get();
    if (!owner && Player) owner = Player->getComponent<PlayerStats>();
    if (!owner) return;
    owner->startRoutine(damageBoost(Player, damage));
}
