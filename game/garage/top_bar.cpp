/*
 * Keeps one credit display alive across scene loads, filling it from the stored balance at start
 * and from the callers' numbers afterwards.
 */
#include "game/garage/top_bar.h"

#include <string>

#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"

void TopBarScript::awake() {
    TopBarScript* live = Instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
    world().keepAcrossLoads(&gameObject());
}

void TopBarScript::start() {
    // A duplicate turned away in awake must leave the label alone.
    if (Instance.get() != this) return;
    UpdateCredits(GameConstants::GetContant(keys::Credits));
}

void TopBarScript::UpdateCredits(int a) {
    if (CreditsText) CreditsText->setText(std::to_string(a) + "$");
}
