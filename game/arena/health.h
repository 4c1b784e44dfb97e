// Health lives on the struck tank, never in the shell. The player's controller drives the HUD's bar
// (its fill is the health), reached through the tank's PlayerStats; each enemy's DecreaseHealth has
// its own bar. Enemy shells cost the player a fixed 0.1, a barrel blast 0.5 (enemies: 0.5 too, and
// the shell's own damage); a blast hurts a tank once however many of its shapes it touches.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/level/level_stats.h"

class PlayerHeathController;

class PlayerStats final : public eng::Component {
    ENG_COMPONENT(PlayerStats)
public:
    eng::Ref<eng::GameObject> shield;
    eng::Ref<PlayerHeathController> playerHeathController;
    template <class V>
    void fields(V& v) {
        v("shield", shield);
        v("playerHeathController", playerHeathController);
    }
};

class PlayerHeathController final : public eng::Component {
    ENG_COMPONENT(PlayerHeathController)
public:
    float currentHealth = 1.f;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::GameObject> PlayerGO;
    bool DieLock = false;
    template <class V>
    void fields(V& v) {
        v("currentHealth", currentHealth);
        v("image", image);
        v("PlayerGO", PlayerGO);
        v("DieLock", DieLock);
    }

    static constexpr float kShellDamage = 0.1f;
    static constexpr float kBlastDamage = 0.5f;

    void onTriggerEnter(eng::GameObject& other) override;
    // Nothing happens without a bar: the bar is the health.
    void DecreaseHealth(float a);
    void Heal(float a);
    void Die();
    float health() const { return image ? image->fillAmount() : 0.f; }

private:
    std::vector<eng::Ref<eng::GameObject>> shellsTaken_, blastsTaken_;
};

class DecreaseHealth final : public eng::Component {
    ENG_COMPONENT(DecreaseHealth)
public:
    float MaxHealth = 1.f;
    int bosslevel = 0;
    bool dielock = false;
    eng::Ref<eng::GameObject> powerUp;
    float upwardsForce = 0.f;
    // Where the drop appears, from the enemy's position: a static gun stands on the floor, where a
    // pick-up centred on its position would sink half into it.
    eng::vec3 dropOffset{0.f};
    eng::Ref<LevelStats> lvlstats;
    float currentHealth = 1.f;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::GameObject> enemy;
    float CurrentDamage = 0.f;
    template <class V>
    void fields(V& v) {
        v("MaxHealth", MaxHealth);
        v("bosslevel", bosslevel);
        v("dielock", dielock);
        v("powerUp", powerUp);
        v("upwardsForce", upwardsForce);
        v("dropOffset", dropOffset);
        v("lvlstats", lvlstats);
        v("currentHealth", currentHealth);
        v("image", image);
        v("enemy", enemy);
        v("CurrentDamage", CurrentDamage);
    }

    static constexpr float kBlastDamage = 0.5f;

    void start() override;
    void onContactBegin(const eng::ContactInfo& contact) override;
    // Blasts are trigger volumes: they reach an enemy here as well as by solid contact.
    void onTriggerEnter(eng::GameObject& other) override;
    void DecreaseEnemyHealth();
    void Die();
    void SpawnPowerup();

private:
    void struck(eng::GameObject& other, bool solid);
    std::vector<eng::Ref<eng::GameObject>> blastsTaken_;
};

// A plain health bar for objects that only count enemy shells: no shield, no barrels, no level.
class DecreasePlayerHealth final : public eng::Component {
    ENG_COMPONENT(DecreasePlayerHealth)
public:
    float currentHealth = 1.f;
    eng::Ref<eng::Image> image;
    eng::Ref<eng::GameObject> PlayerGO;
    template <class V>
    void fields(V& v) {
        v("currentHealth", currentHealth);
        v("image", image);
        v("PlayerGO", PlayerGO);
    }
    void onTriggerEnter(eng::GameObject& other) override;

private:
    std::vector<eng::Ref<eng::GameObject>> shellsTaken_;
};

// On the shield template: the player takes no damage while any shield exists. A shield counts from
// its creation to its destruction, so one shield replacing another leaves no gap.
class shieldeffect final : public eng::Component {
    ENG_COMPONENT(shieldeffect)
public:
    float lifetime = 0.f;  // seconds of game time before the shield removes itself; 0 = until replaced
    template <class V>
    void fields(V& v) {
        v("lifetime", lifetime);
    }
    static int liveShields() { return live_; }

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static inline int live_ = 0;
    bool counted_ = false;
};

// The `damage` a shell carries (0, with a log line, when it carries none).
float shellDamage(const eng::GameObject& shell);
// Bars read exactly 0 once a run of fractional hits has used them up (ten hits of 0.1 leave a
// rounding rest of about 1e-7 in float arithmetic).
float snapToEmpty(float fill);
