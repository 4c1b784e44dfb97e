/*
 * Wires the shop's buttons by index to the pack methods, which all credit their coins through
 * pack().
 */
#include "game/menus/shop.h"

#include "engine/core/world.h"
#include "game/menus/coins_fx.h"

void ShopScript::AssignButtonFucntions() {
    void (ShopScript::*const packs[])() = {&ShopScript::WatchToGet100Credits, &ShopScript::Buy100Credits,
                                           &ShopScript::Buy500Credits, &ShopScript::Buy1000Credits};
    // The loop stops at the shorter list. A null entry is skipped but keeps its index, so the
    // later buttons still get their own packs.
    for (std::size_t i = 0; i < ShopButtonOrgin.size() && i < std::size(packs); ++i)
        if (eng::Button* b = ShopButtonOrgin[i].get())
            b->onClick.addListener([this, op = packs[i]] { (this->*op)(); });
}

void ShopScript::pack(std::size_t entry, int coins) {
    // Without a button at this index the shop's own object becomes the source, so the coins are
    // credited all the same.
    eng::GameObject* from = entry < ShopButtonOrgin.size() && ShopButtonOrgin[entry]
                                ? &ShopButtonOrgin[entry]->gameObject()
                                : &gameObject();
    creditCoins(from, coins);
}

void ShopScript::BackFromShop() {
    world().destroy(&gameObject());
}
