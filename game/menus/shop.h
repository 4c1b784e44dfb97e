// The coin shop: four packs, each credited at once through the coin effect from its own button to
// the top bar's coin icon. It opens over the screen that asked for it and leaves it as it was.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"

class ShopScript final : public eng::Component {
    ENG_COMPONENT(ShopScript)
public:
    std::vector<eng::Ref<eng::Button>> ShopButtonOrgin;  // in pack order: 100 (video), 100, 500, 1000
    template <class V>
    void fields(V& v) {
        v("ShopButtonOrgin", ShopButtonOrgin);
    }
    template <class V>
    static void methods(V& v) {
        v("WatchToGet100Credits", &ShopScript::WatchToGet100Credits);
        v("Buy100Credits", &ShopScript::Buy100Credits);
        v("Buy500Credits", &ShopScript::Buy500Credits);
        v("Buy1000Credits", &ShopScript::Buy1000Credits);
        v("BackFromShop", &ShopScript::BackFromShop);
    }

    void awake() override { AssignButtonFucntions(); }

    void AssignButtonFucntions();
    void WatchToGet100Credits() { pack(0, 100); }
    void Buy100Credits() { pack(1, 100); }
    void Buy500Credits() { pack(2, 500); }
    void Buy1000Credits() { pack(3, 1000); }
    void BackFromShop();

private:
    void pack(std::size_t entry, int coins);
};
