/*
 * Contact callbacks drive the hazards: a shell sets off a barrel or wears down a wall, and a touch
 * of lava starts a damage routine on the tank. That routine and the hiss do not wait for an event
 * that ends the contact; they ask touchesLava, which compares world-space boxes around the
 * colliders. Lava and tank may both report the same touch, and the running routine is what keeps a
 * stay from being counted twice.
 */
#include "game/arena/hazards.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "game/arena/health.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"

using eng::GameObject;
using eng::vec3;

// ---- barrels ----

void ExplodingBarrel::onContactBegin(const eng::ContactInfo& contact) {
    if (!contact.other || !contact.other->compareTag("Shell")) return;
    // Every shell of the step counts: the barrel is only gone at the end of the frame.
    spawnEffect(&VFXmanager::BarrelExplosion, transform().position());
    playSound("BarrelExplosion", transform().position());
    Detonate();
    world().destroy(&gameObject());
}

void ExplodingBarrel::Detonate() {
    if (DamagingSphere) world().instantiate(*DamagingSphere, transform().position(), eng::kIdentity);
}

// ---- walls ----

void BreakableWall::start() {
    // Replaces any health set in content: with damage 1 the wall goes 2, 1, 0 and falls to the
    // second shell.
    health = 2.f;
}

void BreakableWall::onContactBegin(const eng::ContactInfo& contact) {
    // The health test ignores further shells that strike after the wall has been given up for
    // destruction.
    if (!contact.other || !contact.other->compareTag("Shell") || health <= 0.f) return;
    health -= damage;
    if (health <= 0.f) world().destroy(&gameObject());
}

// ---- lava ----

namespace {

struct Aabb {
    vec3 min{0.f}, max{0.f};
};

// The smallest world-axis box for a box collider, a roomier cube for a capsule, and nothing for
// other shapes, which callers then skip.
std::optional<Aabb> boundsOf(const eng::Collider& c) {
    const eng::Transform& t = c.transform();
    const vec3 centre = t.transformPoint(c.center);
    const vec3 scale = glm::abs(t.lossyScale());
    vec3 half{0.f};
    if (auto* box = dynamic_cast<const eng::BoxCollider*>(&c)) {
        const glm::mat3 r = glm::mat3_cast(t.rotation());
        const vec3 h = box->size * scale * 0.5f;
        // Column j of r is the box's own axis j in world space, so each world extent sums what the
        // three axes add to it. Half sizes (2, 1, 1) turned 45 degrees about y give x = 0.707 x 2
        // + 0.707 x 1, about 2.12.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) half[i] += std::abs(r[j][i]) * h[j];
    } else if (auto* sphere = dynamic_cast<const eng::SphereCollider*>(&c)) {
        half = vec3(sphere->radius * std::max({scale.x, scale.y, scale.z}));
    } else if (auto* capsule = dynamic_cast<const eng::CapsuleCollider*>(&c)) {
        // Rotation is left out by taking the longer reach in every direction: radius 0.5 and
        // height 2 at scale 1 give 1 each way.
        half =
            vec3(std::max(capsule->radius, capsule->height * 0.5f) * std::max({scale.x, scale.y, scale.z}));
    } else {
        return std::nullopt;
    }
    return Aabb{centre - half, centre + half};
}

// A gap on one axis is enough to part the boxes. With slack 0.05, an edge at 1.00 and another at
// 1.04 still overlap.
bool overlap(const Aabb& a, const Aabb& b, float slack) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] + slack < b.min[i] || b.max[i] + slack < a.min[i]) return false;
    return true;
}

}  // namespace

bool touchesLava(const GameObject& tank) {
    constexpr float kSlack = 0.05f;  // contacts begin a little before shapes meet
    std::vector<Aabb> mine;
    // Only colliders on the tank object itself are gathered; with none enabled the answer is
    // false.
    for (auto* c : tank.getComponents<eng::Collider>())
        if (c->isActiveAndEnabled())
            if (auto b = boundsOf(*c)) mine.push_back(*b);
    for (GameObject* lava : tank.world().findAllWithTag("Lava"))
        for (auto* c : lava->getComponentsInChildren<eng::Collider>())
            if (c->isActiveAndEnabled())
                if (auto b = boundsOf(*c))
                    for (const Aabb& m : mine)
                        if (overlap(m, *b, kSlack)) return true;
    return false;
}

namespace {
// Like enemy shells, lava hurts only while the level is being played: not once it is won. Once it
// is lost for want of shells, the tank's health takes no harm at all.
bool levelInPlay() {
    // A missing manager counts as playing, and missing screens as not complete.
    const ZuvTankGameManager* m = ZuvTankGameManager::Instance.get();
    const ZuvScreensManager* sm = screens();
    return (!m || m->gamestate == GameState::Playing) && !(sm && sm->IsLevelComplete);
}
}  // namespace

eng::Routine LavaDamage::ApplyDamage(eng::Ref<PlayerHeathController> health, eng::Ref<GameObject> tank) {
    // The floor keeps a zero or negative setting from hurting every frame. It is worked out once
    // per stay.
    const float interval = std::max(lavaDamageInBetweenTime, 0.02f);
    while (health && tank && health->health() > 0.f) {
        // Damage held back here does not end the stay; the routine goes on and hurts again once
        // allowed.
        if (!GameConstants::NoDamage && levelInPlay()) health->DecreaseHealth(kDamage);
        co_await eng::seconds(interval);
        // Contact is tested only after each wait: with a 1 s interval, a tank leaving at 2.5 s was
        // hurt at 0, 1 and 2 s, 0.3 in all.
        if (!tank || !touchesLava(*tank)) co_return;  // left the lava: the stay is over
    }
}

namespace {
void handOver(GameObject& lava, GameObject& other) {
    if (!other.compareTag("Player") || !other.getComponent<PlayerHeathController>()) return;
    auto* controller = other.getComponent<LavaDamageController>();
    if (!controller) controller = other.addComponent<LavaDamageController>();
    // Called directly because a controller added just now has not received this contact itself.
    controller->touched(lava);
}
}  // namespace

void LavaDamage::onContactBegin(const eng::ContactInfo& contact) {
    if (contact.other) handOver(gameObject(), *contact.other);
}

void LavaDamage::onTriggerEnter(GameObject& other) {
    handOver(gameObject(), other);
}

void LavaDamageController::onContactBegin(const eng::ContactInfo& contact) {
    if (contact.other) touched(*contact.other);
}

void LavaDamageController::onTriggerEnter(GameObject& other) {
    touched(other);
}

namespace {
constexpr const char* kLavaHiss = "LavaHiss";
}

void LavaDamageController::update() {
    // The lava scan comes last, so it is skipped unless a routine runs and time moves.
    const bool wanted = burning() && world().time().timeScale() > 0.f && touchesLava(gameObject());
    // hissing_ holds last frame's state: the sound starts on the change to wanted, then is only
    // moved, and stops on the change back.
    if (wanted && !hissing_) playSound(kLavaHiss, transform().position());
    else if (wanted) placeSound(kLavaHiss, transform().position());
    else if (hissing_) stopSound(kLavaHiss);
    hissing_ = wanted;
}

void LavaDamageController::onDisable() {
    burning_ = {};
    // No update follows to end the looping sound, so it is stopped here.
    if (hissing_) stopSound(kLavaHiss);
    hissing_ = false;
}

void LavaDamageController::touched(GameObject& other) {
    if (!other.compareTag("Lava") || burning()) return;
    // The tagged object may sit above or below the one carrying LavaDamage, so both directions are
    // searched.
    LavaDamage* lava = other.getComponentInChildren<LavaDamage>();
    if (!lava) lava = other.getComponentInParent<LavaDamage>();
    auto* health = gameObject().getComponentInChildren<PlayerHeathController>();
    if (!lava || !health) return;
    burning_ = startRoutine(lava->ApplyDamage(health, &gameObject()));
}

// ---- short-lived objects ----

void DestroyObject::start() {
    world().destroy(&gameObject(), kDelay);
}
