// Pick-ups: each draws its kind from its list of names ("Health", "Shield" or "Damage"; never the
// list's last entry), shows that kind's material and gives the boost when the player's tank drives
// into it. The damage boost outlives the pick-up: it runs on the level manager for 5 s of game time.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/material.h"

class PowerUp final : public eng::Component {
    ENG_COMPONENT(PowerUp)
public:
    int rand = 0;
    std::vector<eng::AssetRef<eng::Material>> mats;
    eng::Ref<eng::GameObject> hit;
    eng::Ref<eng::GameObject> Player;
    eng::Ref<eng::GameObject> shield;
    std::vector<std::string> powerUps;
    std::string powerUpRandom;
    template <class V>
    void fields(V& v) {
        v("rand", rand);
        v("mats", mats);
        v("hit", hit);
        v("Player", Player);
        v("shield", shield);
        v("powerUps", powerUps);
        v("powerUpRandom", powerUpRandom);
    }

    static constexpr float kHeal = 0.3f;
    static constexpr float kDamageBoost = 0.1f;
    static constexpr float kDamageBoostSeconds = 5.f;

    void start() override;
    void onTriggerEnter(eng::GameObject& other) override;

    void callRan();
    void setMat(const std::string& power);
    void ChoosePower();
    void ShieldPowerUp();
    void DamagePowerUp(float damage);
};
