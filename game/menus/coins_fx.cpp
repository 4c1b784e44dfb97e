#include "game/menus/coins_fx.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/services/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/garage/top_bar.h"

using eng::GameObject;
using eng::vec2;
using eng::vec3;

namespace {

eng::Canvas* canvasOf(const GameObject& o) {
    if (auto* rt = o.getComponent<eng::RectTransform>())
        if (eng::Canvas* c = rt->canvas()) return c;
    return o.getComponentInParent<eng::Canvas>();
}

// Where `target` shows on screen, in pixels: the middle of a UI element, or, for a plain scene
// object, its x and y read as pixels of the coin layer's reference screen.
vec2 screenPoint(const GameObject& target, const GameObject& layer) {
    if (canvasOf(target) && target.getComponent<eng::RectTransform>()) return eng::rectOf(target).center();
    eng::Canvas* c = canvasOf(layer);
    float scale = c ? c->scaleFactor() : 1.f;
    return vec2(target.transform().position()) * scale;
}

// The world position under `layer` (centre-anchored coins) that shows at `target`'s screen point.
vec3 flightPoint(const GameObject& target, const GameObject& layer) {
    eng::RectLayout l = eng::layoutOf(layer);
    vec2 s = screenPoint(target, layer);
    vec2 local((s.x - l.offset.x) / (l.scale.x != 0.f ? l.scale.x : 1.f),
               (s.y - l.offset.y) / (l.scale.y != 0.f ? l.scale.y : 1.f));
    return layer.transform().transformPoint(vec3(local, 0.f));
}

}  // namespace

GameObject* headCoins() {
    TopBarScript* bar = TopBarScript::Instance.get();
    return bar ? bar->HeadCoins.get() : nullptr;
}

void creditCoins(GameObject* from, int num) {
    if (CoinsCollectFx* fx = CoinsCollectFx::Instance.get()) {
        fx->addmoregems(from, headCoins(), num);
        return;
    }
    GameConstants::ChangeConstant(keys::Credits, num);
    if (TopBarScript* bar = TopBarScript::Instance.get())
        bar->UpdateCredits(GameConstants::GetContant(keys::Credits));
}

void CoinsCollectFx::awake() {
    CoinsCollectFx* live = Instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
    world().keepAcrossLoads(&gameObject());
}

void CoinsCollectFx::start() {
    if (Instance.get() != this) return;
    if (HeadGems) showGems();
}

void CoinsCollectFx::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void CoinsCollectFx::showGems() {
    if (HeadGems) HeadGems->setText(std::to_string(gemsNow) + "$");
}

void CoinsCollectFx::addmoregems(GameObject* temporigin, GameObject* tempdes, int num) {
    const int before = GameConstants::GetContant(keys::Credits);
    GameConstants::ChangeConstant(keys::Credits, num);  // saturates: a balance near the limit stays whole
    amount = num;
    // A credit that starts while another one still counts carries on from what the counter shows,
    // so the counter never jumps back; each routine counts only its own coins.
    if (running_ == 0) gemsNow = before;
    origin = temporigin;
    destination = tempdes;
    if (TopBarScript* bar = TopBarScript::Instance.get()) HeadGems = bar->CreditsText;
    startRoutine(SpawnCoins());
}

void CoinsCollectFx::ButtonPressed() {
    startRoutine(SpawnCoins());
}
void CoinsCollectFx::ButtonPressed25() {
    startRoutine(SpawnCoins5());
}
void CoinsCollectFx::SpawnShopCOins() {
    startRoutine(SpawnCoinsMenu());
}

void CoinsCollectFx::spawnSpins(int i) {
    origin = &gameObject();
    startRoutine(spawnSpins1(i + 1));
}

void CoinsCollectFx::addGems2() {
    // The stored balance stops at the limit, and so does the counter that shows it.
    if (gemsNow < std::numeric_limits<int>::max()) gemsNow += 1;
    showGems();
}

void CoinsCollectFx::flyCoin(const GameObject& original, GameObject* from, GameObject* to, float scale,
                             float removeAfter) {
    GameObject* layer = parent.get();
    if (!from || !to || !layer) return;
    GameObject* c = world().instantiate(original, from->transform().position(), eng::kIdentity);
    c->transform().setParent(&layer->transform(), true);
    if (scale > 0.f) c->transform().setLocalScale(vec3(scale));
    c->transform().setPosition(flightPoint(*from, *layer) + offsetOrigin);
    if (auto* tweens = world().system<eng::Tweens>())
        tweens->moveTo(*c, flightPoint(*to, *layer) + offsetDestination, time, Easetype);
    world().destroy(c, removeAfter);
}

eng::Routine CoinsCollectFx::SpawnCoins() {
    // The credit this routine counts, taken when it starts: a later credit changes the shared
    // fields but not how many units this one still owes.
    const int owed = amount;
    eng::Ref<GameObject> from = origin, to = destination;
    ++running_;
    for (int i = 0; i < owed && i < 10; ++i) {
        if (coin) flyCoin(*coin, from.get(), to.get(), 1.f, time + 0.3f);
        co_await eng::seconds(rate);
        playSound("moneybag");
        addGems2();
    }
    // Past the tenth coin the rest counts up in even shares over a moment instead of in one
    // frame, so the counter never jumps; the effect outlives scene loads, so a count still going
    // when the next level loads carries on over it.
    const int rest = std::max(0, owed - 10);
    for (int done = 0, frame = 1; done < rest; ++frame) {
        co_await eng::nextFrame();
        const int due = static_cast<int>(static_cast<long long>(rest) * frame / kRestFrames);
        for (; done < std::min(due, rest); ++done) addGems2();
    }
    --running_;
    // The last credit to finish shows the stored balance, whatever overlapped meanwhile.
    if (running_ == 0 && owed > 0) {
        gemsNow = GameConstants::GetContant(keys::Credits);
        showGems();
    }
}

eng::Routine CoinsCollectFx::SpawnCoins5() {
    const int n = amount;
    for (int i = 0; i <= n; ++i) {
        if (coin) flyCoin(*coin, origin.get(), destination.get(), 0.f, time + 0.3f);
        co_await eng::seconds(rate);
    }
}

eng::Routine CoinsCollectFx::SpawnCoinsMenu() {
    const int n = amount;
    for (int i = 0; i <= n; ++i) {
        if (coin) flyCoin(*coin, origin.get(), destination.get(), 0.87f, time + 0.3f);
        co_await eng::seconds(rate);
    }
}

eng::Routine CoinsCollectFx::spawnSpins1(int j) {
    eng::Ref<GameObject> end = destination;
    for (int k = 0; k < j; ++k) {
        GameObject* source = origin.get();
        GameObject* layer = parent.get();
        if (!source || !end || !layer) co_return;
        GameObject* copy =
            world().instantiate(*source, source->transform().position(), eng::kIdentity, source);
        copy->transform().setPosition(source->transform().position() + offsetOrigin);
        copy->transform().setParent(&layer->transform(), true);
        if (auto* tweens = world().system<eng::Tweens>())
            tweens->moveTo(*copy, flightPoint(*end, *layer) + offsetDestination, time, Easetype);
        world().destroy(copy, time + 0.5f);
        co_await eng::seconds(rate);
    }
}
