// Health on the struck tank: the player's health controller drives the HUD's bar (its fill is the
// health), reached through the tank's PlayerStats.
#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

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
};
