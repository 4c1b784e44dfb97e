// The coin effect: every coin credit of the game goes through addmoregems, which stores the new
// balance at once and then flies up to ten coin sprites to the top bar's coin icon while the
// top bar's counter counts up. Kept across scene loads; later copies remove themselves.
#pragma once

#include "engine/core/game_object.h"
#include "engine/services/ease.h"
#include "engine/ui/graphic.h"

class CoinsCollectFx final : public eng::Component {
    ENG_COMPONENT(CoinsCollectFx)
public:
    static inline eng::Ref<CoinsCollectFx> Instance;
    eng::Ref<eng::Text> HeadGems;
    int gemsNow = 0;
    eng::Ref<eng::GameObject> origin, destination;
    eng::Ref<eng::GameObject> coin;  // template
    eng::Ref<eng::GameObject> parent;
    eng::Ease Easetype = eng::Ease::OutQuad;
    eng::vec3 offsetOrigin{0.f}, offsetDestination{0.f};
    int amount = 10;
    float time = 0.5f;
    float rate = 0.2f;

    template <class V>
    void fields(V& v) {
        v("HeadGems", HeadGems);
        v("gemsNow", gemsNow);
        v("origin", origin);
        v("destination", destination);
        v("coin", coin);
        v("parent", parent);
        v("Easetype", Easetype);
        v("offsetOrigin", offsetOrigin);
        v("offsetDestination", offsetDestination);
        v("amount", amount);
        v("time", time);
        v("rate", rate);
    }
    template <class V>
    static void methods(V& v) {
        v("ButtonPressed", &CoinsCollectFx::ButtonPressed);
        v("ButtonPressed25", &CoinsCollectFx::ButtonPressed25);
        v("SpawnShopCOins", &CoinsCollectFx::SpawnShopCOins);
        v("spawnSpins", &CoinsCollectFx::spawnSpins);
        v("addGems2", &CoinsCollectFx::addGems2);
        v("GoToEpisode2", &CoinsCollectFx::GoToEpisode2);
    }

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Stores "Credits" + num before anything moves, then flies min(num, 10) coins from temporigin
    // to tempdes, one every `rate` seconds of game time, counting HeadGems up by one with each and
    // by the rest over the kRestFrames frames after the tenth.
    void addmoregems(eng::GameObject* temporigin, eng::GameObject* tempdes, int num);
    void ButtonPressed();
    void ButtonPressed25();
    void SpawnShopCOins();
    void spawnSpins(int i);
    void addGems2();
    void GoToEpisode2() {}

    // Frames over which the units past the tenth coin count up.
    static constexpr int kRestFrames = 30;

    // Coin-fly routines still running.
    int runningCredits() const { return running_; }

private:
    eng::Routine SpawnCoins();
    eng::Routine SpawnCoins5();
    eng::Routine SpawnCoinsMenu();
    eng::Routine spawnSpins1(int j);
    // One coin from `from` to `to`, removed `removeAfter` seconds later; `scale` 0 keeps the template's.
    void flyCoin(const eng::GameObject& original, eng::GameObject* from, eng::GameObject* to, float scale,
                 float removeAfter);
    void showGems();
    int running_ = 0;
};

// The top bar's coin icon, where every credit's coins fly to (null without a top bar).
eng::GameObject* headCoins();
// Credits `num` coins through the live coin effect, or straight into the store when there is none.
void creditCoins(eng::GameObject* from, int num);
