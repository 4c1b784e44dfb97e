#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/graphics/camera.h"
#include "engine/input/touch_input.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics_system.h"
#include "engine/services/analytics.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "game/arena/hazards.h"
#include "game/arena/health.h"
#include "game/arena/navigation.h"
#include "game/arena/power_up.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/garage/buy_tank.h"
#include "game/garage/customization_selector.h"
#include "game/garage/garage_tutorial.h"
#include "game/garage/ui_int_selector.h"
#include "game/level/game_manager.h"
#include "game/level/gameplay_tutorial.h"
#include "game/level/level_stats.h"
#include "game/menus/level_complete.h"
#include "game/menus/level_fail.h"
#include "game/menus/level_selection.h"
#include "game/menus/main_menu.h"
#include "game/services/analytics/analytics_catalogue.h"

namespace app {

using eng::vec2;
using eng::vec3;

namespace {

constexpr int kUiTouch = 7;     // the finger that taps buttons
constexpr int kArenaTouch = 8;  // the finger that taps the arena in touch-shoot mode
constexpr int kObstacleLayer = 12;
constexpr double kPressPause = 0.6;   // seconds between two presses: screens need a moment to change
constexpr double kCoveredWait = 3.0;  // a wanted button covered this long is pressed directly
constexpr double kMissingWait = 4.0;  // a screen with no button for its step this long: the handler
constexpr float kEngageRange = 22.f;
constexpr float kPickupDetour = 9.f;
constexpr float kBackOffRange = 8.f;
// How far round a point the mesh is looked for: the boss's armour and a tank's radius are cut out.
constexpr vec3 kAroundAGun{6.f, 4.f, 6.f};
constexpr float kTankMargin = 1.8f;  // half the tank's length and a little: its body must stay off

bool live(const eng::GameObject* o) {
    return o && o->activeInHierarchy() && !o->destroyed();
}

// The object that takes the press of a touch that lands on `hit`: the nearest press handler at or above.
const eng::GameObject* pressTarget(const eng::GameObject* hit) {
    for (const eng::GameObject* o = hit; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->getComponent<eng::Button>() || o->getComponent<eng::PointerEvents>()) return o;
    return nullptr;
}

bool calls(const eng::CallList& list, std::string_view method) {
    return std::any_of(list.calls.begin(), list.calls.end(),
                       [&](const eng::PersistentCall& c) { return c.method == method; });
}

vec2 flat(vec3 v) {
    return {v.x, v.z};
}

struct Box2 {
    vec2 min, max;
    bool contains(vec2 p, float margin) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
               p.y <= max.y + margin;
    }
};

}  // namespace

struct Autoplay::State {
    explicit State(std::uint64_t seed) : rng(seed * 0x9E3779B97F4A7C15ull + 0x5DEECE66Dull) {}

    std::mt19937_64 rng;
    Tally tally;
    std::string phase = "Loading";

    // Presses.
    double now = 0.0;
    double nextPressAt = 0.0;
    std::string wanted;  // the step the bot waits to make
    double wantedSince = 0.0;

    // The screens seen, so each result counts once.
    eng::Ref<levelcompleteScript> wonScreen;
    eng::Ref<LevelFailScript> failScreen;
    bool rewardChosen = false;
    double rewardAt = 0.0;
    bool secondChanceAsked = false;
    bool wantSecondChance = false;
    bool wantDouble = false;
    double screenSince = 0.0;

    // The level being played.
    eng::Ref<ZuvTankGameManager> level;
    double levelStart = 0.0;
    int revivesThisLevel = 0;
    std::size_t eventsSeen = 0;  // analytics events already looked at
    bool resultNoted = false;
    std::vector<vec3> path;
    std::size_t pathIndex = 0;
    double pathAt = -1.0;
    eng::Ref<eng::GameObject> pathTarget;
    int aimFrames = 0;  // frames the aim stick has been held
    double nextShotAt = 0.0;
    // In touch-shoot mode an enemy in sight may still lie off the screen or under the HUD, where no
    // tap reaches it: then the bot closes in instead of waiting for a shot it cannot take.
    bool shotOutOfReach = false;
    vec3 stuckAnchor{0.f};
    float unstickSide = 1.f;
    double stuckSince = 0.0;
    double unstickUntil = 0.0;
    vec2 unstickDirection{0.f};

    // The garage visit.
    eng::Ref<BuyTank> garage;
    double garageSince = 0.0;
    int browsed = 0;  // presses of "next" on the hull selector this visit
    bool browseTried = false;
    bool buyPending = false;
    int creditsBeforeBuy = 0;
    double dialogSince = -1.0;
    bool takeCash = false;
    bool shopAfterWin = false;

    double unit() { return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0); }

    // ---- buttons ----

    // Taps the centre of `object` when a touch there reaches it; true when the tap was given.
    bool tap(eng::World& w, const eng::GameObject& object) {
        return tapAt(w, eng::rectOf(object).center(), object);
    }

    // Whether a touch on the screen point reaches `target` (nothing covers it there).
    static bool reaches(eng::World& w, vec2 point, const eng::GameObject& target) {
        auto* events = w.system<eng::EventSystem>();
        if (!events) return false;
        auto* screen = w.system<eng::Screen>();
        float width = screen ? static_cast<float>(screen->width) : 1280.f;
        float height = screen ? static_cast<float>(screen->height) : 720.f;
        if (point.x < 0.f || point.y < 0.f || point.x > width || point.y > height) return false;
        return pressTarget(events->hitTest(point)) == &target;
    }

    // Taps the screen point when a touch there reaches `target`; true when the tap was given.
    bool tapAt(eng::World& w, vec2 point, const eng::GameObject& target) {
        auto* input = w.system<eng::TouchInput>();
        if (!input || !reaches(w, point, target)) return false;
        input->touchDown(kUiTouch, point);
        input->touchUp(kUiTouch);
        return true;
    }

    static bool adShowing(eng::World& w) {
        const auto* primary = w.system<eng::PrimaryAdNetwork>();
        const auto* secondary = w.system<eng::SecondaryAdNetwork>();
        return (primary && primary->currentlyShowing()) || (secondary && secondary->currentlyShowing());
    }

    // A doubled reward counts once its video has paid it, not when its button was pressed.
    void countGrants(eng::World& w) {
        const auto* analytics = w.system<eng::Analytics>();
        if (!analytics) return;
        // Counted by event number in the run: the sink keeps only the latest events.
        const auto& events = analytics->events();
        const std::size_t first = analytics->droppedCount();
        if (eventsSeen < first) eventsSeen = first;
        for (; eventsSeen < first + events.size(); ++eventsSeen)
            if (events[eventsSeen - first].text == analytics::text::DoubleCashRewardGranted)
                ++tally.doubledRewards;
    }

    // Presses the shown, interactable button whose click calls `method` (with the largest int
    // argument when several do, `argOut` receiving it; of equals, one that a touch reaches). When no
    // such button is on screen for a while, `fallback` stands in for it, as the handler the button
    // would have called.
    bool press(eng::World& w, std::string_view method, const std::function<void()>& fallback = {},
               int* argOut = nullptr) {
        if (now < nextPressAt) return false;
        std::string step(method);
        if (wanted != step) {
            wanted = step;
            wantedSince = now;
        }
        eng::Button* best = nullptr;
        int bestArg = std::numeric_limits<int>::min();
        bool bestReached = false;
        for (eng::Button* b : w.findObjectsOfType<eng::Button>()) {
            if (!b->isInteractable()) continue;
            for (const eng::PersistentCall& c : b->onClick.calls) {
                if (c.method != method) continue;
                int arg = c.arg.kind == eng::CallArg::Kind::Int ? c.arg.i : 0;
                if (best && arg < bestArg) continue;
                const bool reached = reaches(w, eng::rectOf(b->gameObject()).center(), b->gameObject());
                if (!best || arg > bestArg || (reached && !bestReached)) {
                    best = b;
                    bestArg = arg;
                    bestReached = reached;
                }
            }
        }
        if (best) {
            if (argOut) *argOut = bestArg;
            if (tap(w, best->gameObject())) return done();
            if (now - wantedSince > kCoveredWait) {
                eng::log::warn("autoplay: the button for " + step + " stays covered; pressing it directly");
                best->onClick.invoke();
                ++tally.directPresses;
                return done();
            }
            return false;
        }
        if (fallback && now - wantedSince > kMissingWait) {
            eng::log::warn("autoplay: no button on screen calls " + step + "; calling it directly");
            fallback();
            ++tally.directPresses;
            return done();
        }
        return false;
    }

    // Presses a button known by its object (the garage's selector arrows wire their clicks in code).
    bool pressObject(eng::World& w, eng::Button* b, std::string_view step) {
        if (now < nextPressAt || !b || !live(&b->gameObject()) || !b->isInteractable()) return false;
        if (wanted != step) {
            wanted = std::string(step);
            wantedSince = now;
        }
        if (tap(w, b->gameObject())) return done();
        if (now - wantedSince > kCoveredWait) {
            b->onClick.invoke();
            ++tally.directPresses;
            return done();
        }
        return false;
    }

    bool done() {
        wanted.clear();
        nextPressAt = now + kPressPause;
        return true;
    }

    // ---- menus and garage ----

    void menu(eng::World& w) {
        if (LevelSelection* map = LevelSelection::Instance.get(); map && live(&map->gameObject())) {
            phase = "LevelSelection";
            if (now - screenSince < 1.5) return;  // the map glides to the newest open level first
            eng::Ref<LevelSelection> handle(map);
            press(w, "LevelButtonPressed", [handle] {
                LevelSelection* m = handle.get();
                if (!m) return;
                int last =
                    m->LevelNumbertexts.empty() ? 29 : static_cast<int>(m->LevelNumbertexts.size()) - 1;
                m->LevelButtonPressed(std::clamp(GameConstants::GetContant(keys::LevelLock), 0, last));
            });
            return;
        }
        if (MainMenu* home = MainMenu::Instance.get(); home && live(&home->gameObject())) {
            phase = "Menu";
            eng::Ref<MainMenu> handle(home);
            press(w, "PressPlayButton", [handle] {
                if (MainMenu* m = handle.get()) m->PressPlayButton();
            });
            return;
        }
        phase = "Other";
    }

    static float priceShown(const BuyTank& shop) {
        if (!shop.Price) return shop.TotalTankPrice;
        const std::string& label = shop.Price->text;
        char* end = nullptr;
        float v = std::strtof(label.c_str(), &end);
        return end == label.c_str() ? shop.TotalTankPrice : v;
    }

    void garageVisit(eng::World& w, BuyTank& shop) {
        phase = "Garage";
        if (garage.get() != &shop) {
            garage = &shop;
            garageSince = now;
            browsed = 0;
            browseTried = false;
        }
        const int credits = GameConstants::GetContant(keys::Credits);
        if (buyPending && credits < creditsBeforeBuy) {
            ++tally.partsBought;
            buyPending = false;
            browsed = 0;
        }
        if (now - garageSince < 1.0 || now < nextPressAt) return;
        // The first visit's tutorial: tap what it lifts above its fade, as its hand shows.
        if (TankSelectioTutHandler* tut = TankSelectioTutHandler::Instance.get(); tut && shop.IsToutorialOn) {
            for (const eng::Ref<eng::GameObject>& fade : {tut->Tut2FadeImage, tut->Tut1FadeImage}) {
                if (!live(fade.get())) continue;
                for (eng::Button* b : fade->getComponentsInChildren<eng::Button>()) {
                    if (!b->isInteractable()) continue;
                    bool buying = shop.PriceButton && &b->gameObject() == shop.PriceButton.get();
                    if (buying) noteBuy(credits);
                    pressObject(w, b, "garage tutorial step");
                    return;
                }
            }
        }
        const float price = priceShown(shop);
        eng::Ref<BuyTank> handle(&shop);
        if (price > 0.f && static_cast<float>(credits) >= price) {
            noteBuy(credits);
            press(w, "BuyTankButton", [handle] {
                if (BuyTank* b = handle.get()) b->BuyTankButton();
            });
            return;
        }
        UIIntSelector* hull = nullptr;
        if (CustomizationSelector* tabs = CustomizationSelector::Instance.get()) {
            hull = tabs->Hull.get();
            if (tabs->SelectedPartName != "hull") hull = nullptr;  // shop only in the hull tab
        }
        if (price > 0.f) {
            // Too dear: back to the hull the bot came from, which it owns.
            if (hull && browsed > 0 && pressObject(w, hull->previousOptionButton.get(), "previous hull"))
                --browsed;
            else if (!hull || browsed <= 0) startLevel(w, shop);
            return;
        }
        // An owned part on show: now and then look at the next hull, if the balance might cover one.
        if (!browseTried && hull && credits >= 100) {
            browseTried = true;
            if (unit() < 0.7) {
                if (pressObject(w, hull->nextOptionButton.get(), "next hull")) ++browsed;
                return;
            }
        }
        startLevel(w, shop);
    }

    void noteBuy(int credits) {
        buyPending = true;
        creditsBeforeBuy = credits;
    }

    // A dialog on top (not enough coins, an info box): take the coins video now and then, else close.
    bool dialog(eng::World& w) {
        bool cashOffer = false, closable = false, challenge = false;
        for (eng::Button* b : w.findObjectsOfType<eng::Button>()) {
            if (!b->isInteractable()) continue;
            cashOffer |= calls(b->onClick, "OnGetCashButtonClick");
            closable |= calls(b->onClick, "BackFromDialog");
            challenge |= calls(b->onClick, "StartChallangeLevel");
        }
        if (!cashOffer && !closable && !challenge) {
            dialogSince = -1.0;
            return false;
        }
        phase = "Dialog";
        if (dialogSince < 0.0) {
            dialogSince = now;
            takeCash = unit() < 0.6;
        }
        if (now - dialogSince < 0.8) return true;
        if (challenge) press(w, "StartChallangeLevel");
        else if (cashOffer && takeCash) press(w, "OnGetCashButtonClick");
        else press(w, "BackFromDialog");
        if (now - dialogSince > 8.0) takeCash = false;  // the video never came: close it
        return true;
    }

    void startLevel(eng::World& w, BuyTank& shop) {
        eng::Ref<BuyTank> handle(&shop);
        press(w, "StartGame", [handle] {
            if (BuyTank* b = handle.get()) b->StartGame();
        });
    }

    // ---- result screens ----

    void won(eng::World& w, levelcompleteScript& screen) {
        if (wonScreen.get() != &screen) {
            wonScreen = &screen;
            rewardChosen = false;
            screenSince = now;
            wantDouble = unit() < 0.35;
        }
        eng::Ref<levelcompleteScript> handle(&screen);
        if (!rewardChosen && screen.RewardSection && !live(screen.RewardSection.get())) {
            // A challenge's screen pays at once and offers only the way on: nothing to choose.
            rewardChosen = true;
            rewardAt = now;
            shopAfterWin = false;
        }
        if (!rewardChosen) {
            if (now - screenSince < 1.0) return;
            bool twice = wantDouble;
            bool pressed = twice ? press(w, "DoubleRewardCall",
                                         [handle] {
                                             if (auto* s = handle.get()) s->DoubleRewardCall();
                                         })
                                 : press(w, "GetSimpleReward", [handle] {
                                       if (auto* s = handle.get()) s->GetSimpleReward();
                                   });
            if (pressed) {
                rewardChosen = true;
                rewardAt = now;
                shopAfterWin = unit() < 0.5;
            }
            return;
        }
        // With coins to spend, now and then through the garage to the next level.
        if (shopAfterWin && now - rewardAt > 0.7 && GameConstants::GetContant(keys::Credits) >= 300) {
            if (press(w, "ShopButton", [handle] {
                    if (auto* s = handle.get()) s->ShopButton();
                }))
                shopAfterWin = false;
            return;
        }
        // The screen moves on by itself after the reward; if it waits, the next-level button.
        if (now - screenSince > 12.0)
            press(w, "NextLevelButton", [handle] {
                if (auto* s = handle.get()) s->NextLevelButton();
            });
    }

    void failed(eng::World& w, LevelFailScript& screen) {
        if (failScreen.get() != &screen) {
            failScreen = &screen;
            secondChanceAsked = false;
            screenSince = now;
        }
        if (now - screenSince < 1.0) return;
        eng::Ref<LevelFailScript> handle(&screen);
        bool reviveOffer = screen.RevivePanel && live(screen.RevivePanel.get());
        bool bulletOffer = screen.BulletPanel && live(screen.BulletPanel.get());
        if (!secondChanceAsked && (reviveOffer || bulletOffer)) {
            secondChanceAsked = true;  // decided once a screen, then pressed until the press is made
            wantSecondChance = revivesThisLevel < 2 && unit() < 0.5;
        }
        if (wantSecondChance && (reviveOffer || bulletOffer)) {
            bool pressed = reviveOffer ? press(w, "OnReviveButtonClick",
                                               [handle] {
                                                   if (auto* s = handle.get()) s->OnReviveButtonClick();
                                               })
                                       : press(w, "OnMoreBulletsButtonClick", [handle] {
                                             if (auto* s = handle.get()) s->OnMoreBulletsButtonClick();
                                         });
            if (pressed) wantSecondChance = false;
            return;
        }
        bool plainPanel = screen.FailPanel && live(screen.FailPanel.get());
        if (plainPanel || now - screenSince > 15.0) {
            // A lost challenge offers no retry, only the way back to the menu (the screen's own rule:
            // its retry button may still be hidden under an offer when the wait runs out).
            const bool retryOffered = regularLevel();
            const bool pressed = retryOffered ? press(w, "Retry",
                                                      [handle] {
                                                          if (auto* s = handle.get()) s->Retry();
                                                      })
                                              : press(w, "Menu", [handle] {
                                                    if (auto* s = handle.get()) s->Menu();
                                                });
            if (pressed) ++tally.levelsLost;
        }
    }

    // ---- the level ----

    void startOfLevel(ZuvTankGameManager& gm) {
        level = &gm;
        levelStart = now;
        revivesThisLevel = 0;
        resultNoted = false;
        path.clear();
        pathTarget.reset();
        stuckSince = now;
        nextShotAt = now + 0.5;
        shotOutOfReach = false;
    }

    void note(bool won) {
        resultNoted = true;
        if (won) ++tally.levelsWon;
        tally.results.push_back({level ? level->CurrentLevel : 0, won, now - levelStart});
    }

    // The first level's control tutorial: each panel waits for a fire press on the darkening, with
    // the drive stick hidden (no drive reaches the tank) until the last panel, which the first drive
    // ends. A player taps where the panel's lifted hand points, or anywhere while none is lifted.
    // False once the drive stick is back on screen: the bot plays (and drives) on.
    bool controlTutorial(eng::World& w) {
        GameplayTutHandler* tut = GameplayTutHandler::Instance.get();
        if (!tut || !tut->IsTutOn || live(tut->JoyStick.get())) return false;
        eng::GameObject* fade = tut->TutFadeImage.get();
        if (!live(fade)) return false;
        phase = "Tutorial";
        release(w);
        if (now - levelStart < kPressPause || now < nextPressAt) return true;  // reading the panel
        if (wanted != "control tutorial step") {
            wanted = "control tutorial step";
            wantedSince = now;
        }
        vec2 at = eng::rectOf(*fade).center();
        for (const eng::Ref<eng::GameObject>& hand : tut->ShootHand)
            if (live(hand.get()) && hand->transform().isChildOf(fade->transform()))
                at = eng::rectOf(*hand).center();
        if (tapAt(w, at, *fade)) {
            done();
        } else if (now - wantedSince > kCoveredWait) {
            eng::log::warn("autoplay: the tutorial's darkening stays covered; pressing it directly");
            tut->OverlayPressed();
            tut->OverlayReleased();
            ++tally.directPresses;
            done();
        }
        return true;
    }

    void release(eng::World& w) {
        if (auto* input = w.system<eng::TouchInput>()) {
            input->setStick(eng::TouchInput::kMoveStick, vec2(0.f), false);
            input->setStick(eng::TouchInput::kAimStick, vec2(0.f), false);
        }
        aimFrames = 0;
    }

    static std::vector<Box2> lavaBoxes(eng::World& w) {
        std::vector<Box2> boxes;
        for (LavaDamage* lava : w.findObjectsOfType<LavaDamage>()) {
            const eng::Transform& t = lava->transform();
            vec3 half(0.5f);
            vec3 centre(0.f);
            if (auto* box = lava->getComponent<eng::BoxCollider>()) {
                half = box->size * 0.5f;
                centre = box->center;
            }
            vec3 scale = t.lossyScale();
            half *= vec3(std::abs(scale.x), std::abs(scale.y), std::abs(scale.z));
            eng::quat r = t.rotation();
            vec3 ax = r * vec3(half.x, 0, 0), ay = r * vec3(0, half.y, 0), az = r * vec3(0, 0, half.z);
            vec3 extent(std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x), 0.f,
                        std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z));
            vec3 c = t.position() + r * (centre * scale);
            boxes.push_back({{c.x - extent.x, c.z - extent.z}, {c.x + extent.x, c.z + extent.z}});
        }
        return boxes;
    }

    static bool inLava(const std::vector<Box2>& lava, vec2 p, float margin) {
        return std::any_of(lava.begin(), lava.end(), [&](const Box2& b) { return b.contains(p, margin); });
    }

    struct Target {
        eng::GameObject* object = nullptr;
        vec3 position{0.f};
        float distance = std::numeric_limits<float>::max();
    };

    static Target nearestEnemy(eng::World& w, vec3 from) {
        Target best;
        for (DecreaseHealth* h : w.findObjectsOfType<DecreaseHealth>()) {
            if (h->dielock || h->currentHealth <= 0.f) continue;
            eng::GameObject* o = h->enemy ? h->enemy.get() : &h->gameObject();
            if (!live(o)) continue;
            vec3 p = h->transform().position();
            float d = glm::length(flat(p - from));
            if (d < best.distance) best = {o, p, d};
        }
        return best;
    }

    static Target nearestPickup(eng::World& w, vec3 from, const std::vector<Box2>& lava) {
        Target best;
        for (PowerUp* p : w.findObjectsOfType<PowerUp>()) {
            vec3 at = p->transform().position();
            if (inLava(lava, flat(at), kTankMargin)) continue;
            float d = glm::length(flat(at - from));
            if (d < best.distance) best = {&p->gameObject(), at, d};
        }
        return best;
    }

    bool lineOfSight(eng::World& w, vec3 from, vec3 to) {
        auto* physics = eng::PhysicsSystem::of(w);
        if (!physics) return true;
        vec3 d = to - from;
        d.y = 0.f;
        float length = glm::length(d);
        if (length < 1e-3f) return true;
        d /= length;
        // A shell is thicker than a ray: the middle and both sides of its flight must be clear.
        vec3 side(-d.z, 0.f, d.x);
        for (float offset : {0.f, -0.6f, 0.6f}) {
            vec3 a = from + vec3(0.f, 0.8f, 0.f) + side * offset;
            if (physics->raycast(a, d, length - 1.f, eng::LayerMask::of(kObstacleLayer), false)) return false;
        }
        return true;
    }

    void planPath(eng::World& w, vec3 from, const Target& target) {
        path.clear();
        pathIndex = 0;
        pathAt = now;
        pathTarget = target.object;
        auto* navigation = eng::NavigationSystem::of(w);
        eng::nav::NavMesh* mesh = navigation ? navigation->mesh(w) : nullptr;
        if (!mesh) return;
        // The player pays far more for lava than the enemies do: only when there is no other way.
        float lavaCost = mesh->areaCost(game::kLavaArea);
        mesh->setAreaCost(game::kLavaArea, 1000.f);
        std::vector<vec3> corners;
        // A static gun is cut out of the mesh: make for the nearest point of the mesh round it.
        vec3 goal = target.position;
        if (auto near = mesh->nearestPoint(goal, kAroundAGun)) goal = *near;
        if (mesh->findPath(from, goal, corners)) path = std::move(corners);
        mesh->setAreaCost(game::kLavaArea, lavaCost);
    }

    // A direction near `want` that keeps the tank out of lava over the next stretch, or `want`.
    static vec2 steerClear(const std::vector<Box2>& lava, vec2 at, vec2 want) {
        if (lava.empty()) return want;
        if (inLava(lava, at, kTankMargin - 0.4f)) {
            // Already in: the shortest way out.
            vec2 best = want;
            float bestDistance = std::numeric_limits<float>::max();
            for (int i = 0; i < 16; ++i) {
                float a = static_cast<float>(i) * 3.1415927f / 8.f;
                vec2 d(std::cos(a), std::sin(a));
                for (float s = 0.5f; s < 12.f; s += 0.5f)
                    if (!inLava(lava, at + d * s, kTankMargin)) {
                        if (s < bestDistance) {
                            bestDistance = s;
                            best = d;
                        }
                        break;
                    }
            }
            return best;
        }
        auto clear = [&](vec2 d) {
            for (float s = 0.5f; s <= 3.f; s += 0.5f)
                if (inLava(lava, at + d * s, kTankMargin)) return false;
            return true;
        };
        if (clear(want)) return want;
        for (int k = 1; k <= 6; ++k)
            for (int side : {1, -1}) {
                float a = static_cast<float>(side * k) * 3.1415927f / 12.f;
                vec2 d(want.x * std::cos(a) - want.y * std::sin(a),
                       want.x * std::sin(a) + want.y * std::cos(a));
                if (clear(d)) return d;
            }
        return want;
    }

    void play(eng::World& w, ZuvTankGameManager& gm) {
        phase = "Playing";
        auto* input = w.system<eng::TouchInput>();
        if (!input) return;
        eng::GameObject* player = gm.Player.get();
        if (!live(player) || gm.gamestate != GameState::Playing || w.time().timeScale() == 0.f) {
            release(w);
            return;
        }
        vec3 at = player->transform().position();
        std::vector<Box2> lava = lavaBoxes(w);
        Target enemy = nearestEnemy(w, at);
        Target pickup = nearestPickup(w, at, lava);
        bool seen = enemy.object && enemy.distance < kEngageRange && lineOfSight(w, at, enemy.position);

        // Where to go: a close pick-up first, then the enemy until it is in sight and in range.
        Target goal;
        // Hurt: a pick-up is worth a longer way (most of them mend or shield).
        float health =
            gm.hUDClass && gm.hUDClass->PlayerHealth ? gm.hUDClass->PlayerHealth->fillAmount() : 1.f;
        float detour = health < 0.45f ? kPickupDetour * 1.8f : kPickupDetour;
        if (pickup.object && pickup.distance < detour) goal = pickup;
        else if (enemy.object && !(seen && enemy.distance < kEngageRange * 0.6f && !shotOutOfReach))
            goal = enemy;
        vec2 drive(0.f);
        if (goal.object) {
            if (goal.object != pathTarget.get() || now - pathAt > 0.75 || pathIndex >= path.size())
                planPath(w, at, goal);
            while (pathIndex < path.size() && glm::length(flat(path[pathIndex] - at)) < 0.9f) ++pathIndex;
            vec2 next = pathIndex < path.size() ? flat(path[pathIndex]) : flat(goal.position);
            vec2 d = next - flat(at);
            if (glm::length(d) > 0.3f) drive = glm::normalize(d);
        }
        // Too close: back away while firing, a little to the side, rather than trade shots at arm's length.
        if (enemy.object && seen && enemy.distance < kBackOffRange) {
            vec2 away = flat(at - enemy.position);
            if (glm::length(away) > 1e-3f) {
                away = glm::normalize(away);
                drive = glm::normalize(away + vec2(-away.y, away.x) * 0.5f * unstickSide);
            }
        }
        // Stuck against something (physics pushes the tank back, so it jitters in place): back off
        // to one side, the other side the next time.
        if (glm::length(drive) > 0.f && now >= unstickUntil) {
            if (glm::length(flat(at - stuckAnchor)) > 0.75f) {
                stuckAnchor = at;
                stuckSince = now;
            } else if (now - stuckSince > 1.2) {
                unstickSide = -unstickSide;
                unstickDirection = glm::normalize(vec2(-drive.y, drive.x) * unstickSide - drive * 0.6f);
                unstickUntil = now + 0.9 + 0.4 * unit();
                path.clear();
            }
        } else if (glm::length(drive) == 0.f) {
            stuckAnchor = at;
            stuckSince = now;
        }
        if (now < unstickUntil) {
            drive = unstickDirection;
            stuckAnchor = at;
            stuckSince = now;
        }
        if (glm::length(drive) > 0.f || inLava(lava, flat(at), kTankMargin - 0.4f))
            drive = steerClear(lava, flat(at), drive);
        if (glm::length(drive) > 0.f) input->setStick(eng::TouchInput::kMoveStick, drive, true);
        else input->setStick(eng::TouchInput::kMoveStick, vec2(0.f), false);

        aim(w, *input, at, enemy, seen);
    }

    void aim(eng::World& w, eng::TouchInput& input, vec3 at, const Target& enemy, bool seen) {
        if (joystickShootMode()) {
            if (aimFrames > 0) {
                vec2 d = enemy.object ? flat(enemy.position - at) : vec2(0.f, 1.f);
                if (glm::length(d) > 1e-3f) d = glm::normalize(d);
                if (++aimFrames > 8) {  // held long enough for the turret to face it: let go to fire
                    input.setStick(eng::TouchInput::kAimStick, vec2(0.f), false);
                    aimFrames = 0;
                    ++tally.shots;
                    nextShotAt = now + 0.55 + 0.2 * unit();
                } else {
                    input.setStick(eng::TouchInput::kAimStick, d, true);
                }
                return;
            }
            if (seen && now >= nextShotAt) {
                vec2 d = glm::normalize(flat(enemy.position - at) + vec2(1e-4f, 0.f));
                input.setStick(eng::TouchInput::kAimStick, d, true);
                aimFrames = 1;
            }
            return;
        }
        if (!seen) shotOutOfReach = false;
        if (!seen || now < nextShotAt) return;
        eng::Camera* cam = eng::Camera::main(w);
        auto* events = w.system<eng::EventSystem>();
        if (!cam || !events) return;
        vec3 p = cam->worldToScreenPoint(enemy.position);
        vec2 screen = eng::Camera::screenSize(w);
        shotOutOfReach = true;
        if (p.z <= 0.f || p.x < 0.f || p.y < 0.f || p.x > screen.x || p.y > screen.y) return;
        // Only where the arena takes the touch: never a HUD button or the drive stick.
        const eng::GameObject* target = pressTarget(events->hitTest(vec2(p.x, p.y)));
        const auto* area = target ? target->getComponent<eng::PointerEvents>() : nullptr;
        if (!area || !calls(area->onPointerDown, "SetTouchDown")) {
            nextShotAt = now + 0.2;
            return;
        }
        shotOutOfReach = false;
        input.touchDown(kArenaTouch, vec2(p.x, p.y));
        input.touchUp(kArenaTouch);
        ++tally.shots;
        nextShotAt = now + 0.55 + 0.2 * unit();
    }

    void frame(eng::World& w) {
        now = w.time().realTime();
        countGrants(w);
        if (adShowing(w)) {
            // A full-screen ad covers the game: nothing under it can be touched until it closes.
            phase = "Ad";
            release(w);
            return;
        }
        if (w.scenes().loading()) {
            phase = "Loading";
            release(w);
            return;
        }
        const std::string& scene = w.scenes().activeName();
        if (dialog(w)) {
            release(w);
            return;
        }
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        if (gm && live(&gm->gameObject())) {
            if (level.get() != gm) startOfLevel(*gm);
            ZuvScreensManager* sm = screens();
            if (sm && sm->IsLevelComplete) {
                // The level is won from the moment the last enemy falls; the screen follows.
                if (!resultNoted) note(true);
                phase = "Won";
                release(w);
                if (levelcompleteScript* s = levelcompleteScript::Instance.get(); s && live(&s->gameObject()))
                    won(w, *s);
                return;
            }
            if (sm && sm->IsLevelFail) {
                if (!resultNoted) note(false);
                phase = "Failed";
                release(w);
                if (LevelFailScript* s = liveFailScreen(); s && live(&s->gameObject())) failed(w, *s);
                return;
            }
            if (resultNoted && !tally.results.empty() && !tally.results.back().won) {
                // Playing on after a fail screen: a second chance was paid; the attempt goes on.
                tally.results.pop_back();
                ++revivesThisLevel;
                ++tally.revives;
            }
            resultNoted = false;
            if (!controlTutorial(w)) play(w, *gm);
            return;
        }
        release(w);
        if (BuyTank* shop = BuyTank::Instance.get();
            shop && live(&shop->gameObject()) && scene == "TankSelection") {
            garageVisit(w, *shop);
            return;
        }
        if (scene == "Menu") {
            std::string before = phase;
            menu(w);
            if (phase != before) screenSince = now;
            return;
        }
        phase = "Other";
    }
};

Autoplay::Autoplay(std::uint64_t seed) : s_(std::make_unique<State>(seed)) {}
Autoplay::~Autoplay() = default;

void Autoplay::beforeFrame(eng::World& world) {
    s_->frame(world);
}
const Autoplay::Tally& Autoplay::tally() const {
    return s_->tally;
}
const std::string& Autoplay::phase() const {
    return s_->phase;
}

void Autoplay::addToReport(nlohmann::json& report) const {
    const Tally& t = s_->tally;
    nlohmann::json results = nlohmann::json::array();
    for (const LevelResult& r : t.results)
        results.push_back({{"level", r.level}, {"won", r.won}, {"seconds", r.seconds}});
    report["autoplay"] = {
        {"phase", s_->phase},   {"levelsWon", t.levelsWon},           {"levelsLost", t.levelsLost},
        {"revives", t.revives}, {"doubledRewards", t.doubledRewards}, {"partsBought", t.partsBought},
        {"shots", t.shots},     {"directPresses", t.directPresses},   {"results", results},
    };
}

}  // namespace app
