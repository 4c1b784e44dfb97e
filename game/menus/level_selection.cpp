/*
 * Sets up the level cards from the stored progress and moves the map between its zones. The arrows
 * and the end of a drag only choose a zone: they set ZonesCovered and the direction in `down` and
 * clear `stop`, and update then glides the scroll view there frame by frame. Because the glide
 * runs one way, `down` must match the side on which the target lies. A pressed level is recorded
 * in the screens manager before the garage scene loads.
 */
#include "game/menus/level_selection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/menus/screen_helpers.h"
#include "game/services/analytics/analytics_catalogue.h"

using analytics::Status;
namespace text = analytics::text;

void LevelSelection::awake() {
    menus::registerIfNone(Instance, this);
}

void LevelSelection::start() {
    analytics::progression(Status::Start, text::OnLevelSelection);
    LoadAllLevels();
    for (std::size_t k = 0; k < ArenaImages.size() && k < Maps.size(); ++k)
        if (ArenaImages[k]) ArenaImages[k]->sprite = Maps[k];
}

// L is the newest open level: lower ones are finished and higher ones are skipped, keeping the
// look the template gave them.
void LevelSelection::LoadAllLevels() {
    // A tampered negative value opens level 0 all the same: level 0 is always open.
    const int L = std::max(0, GameConstants::GetContant(keys::LevelLock));
    for (std::size_t j = 0; j < LevelNumbertexts.size(); ++j) {
        const int level = static_cast<int>(j);
        if (level > L) continue;
        // The card's button is reached through the padlock's parent, so a level without a
        // LockButtons entry gets no picture and does not become pressable here.
        eng::GameObject* lock = j < LockButtons.size() ? LockButtons[j].get() : nullptr;
        eng::Transform* parent = lock ? lock->transform().parent() : nullptr;
        eng::GameObject* button = parent ? &parent->gameObject() : nullptr;
        eng::Image* picture = button ? button->getComponent<eng::Image>() : nullptr;
        if (button)
            if (auto* b = button->getComponent<eng::Button>()) b->interactable = true;
        if (lock) lock->setActive(false);  // the padlock shows on closed levels only
        if (picture) picture->sprite = PlayedLevelsImage;
        if (level != L && LevelNumbertexts[j])
            if (eng::GameObject* mark = LevelNumbertexts[j]->gameObject().child(0)) mark->setActive(true);
        // Must come after the played picture is set above, since it replaces it for the newest
        // level.
        if (level == L && picture) picture->sprite = CurrentLevelImage;
        // The newest open level is the likely choice: its card shows the focused look.
        if (level == L && button)
            if (auto* events = world().system<eng::EventSystem>()) events->setSelectedGameObject(button);
    }
    // One zone per ten levels from the template's start; past the last level the count would name
    // a zone the map does not have, so it stays on the last one.
    ZonesCovered += L / 10;
    // With three zones and 30 levels finished, 30 / 10 = 3 is brought back to 2, the last index.
    // An empty Max gives 0.
    const int lastZone = std::max(0, static_cast<int>(Max.size()) - 1);
    ZonesCovered = std::clamp(ZonesCovered, 0, lastZone);
    eng::log::info("ZonesCovered " + std::to_string(ZonesCovered));
}

// Relies on update having checked that scrollRect is set and Max is not empty.
void LevelSelection::settleAfterDrag() {
    eng::ScrollRect& map = *scrollRect;
    const float position = map.horizontalNormalizedPosition();
    // The content moving left shows what lies to the right: the map's position grows.
    const float fling = -map.velocity().x;
    int zone = 0;
    // The strict comparison leaves a tie with the lower zone.
    for (int k = 1; k < static_cast<int>(Max.size()); ++k)
        if (std::abs(Max[static_cast<std::size_t>(k)] - position) <
            std::abs(Max[static_cast<std::size_t>(zone)] - position))
            zone = k;
    const float nearest = Max[static_cast<std::size_t>(zone)];
    // A fling adds a zone only if the nearest one lies behind the movement. With zones at 0, 0.5
    // and 1, letting go at 0.6 with a fling of 1200 goes on to zone 2; at 0.4 the nearest zone,
    // 0.5, is already ahead and stays the target.
    if (fling > kFling && nearest < position && zone + 1 < static_cast<int>(Max.size())) ++zone;
    if (fling < -kFling && nearest > position && zone > 0) --zone;
    // Ends the scroll view's own movement, which would otherwise work against the glide.
    map.stopMovement();
    ZonesCovered = zone;
    down = Max[static_cast<std::size_t>(zone)] < position;
    stop = false;
}

void LevelSelection::update() {
    if (!scrollRect || Max.empty()) return;
    eng::ScrollRect& map = *scrollRect;
    const int lastZone = static_cast<int>(Max.size()) - 1;
    if (LeftArrow) LeftArrow->setLooksDisabled(ZonesCovered < 1);
    // Uses the same limits as Right, so that the arrow looks disabled exactly when a press would
    // not move the map.
    if (RightArrow) RightArrow->setLooksDisabled(!(ZonesCovered <= 1 && ZonesCovered < lastZone));
    if (map.dragging()) {  // the finger has the map
        dragging_ = true;
        return;
    }
    // dragging_ is still set on the first frame after the finger lifts, so the target zone is
    // chosen once per drag.
    if (dragging_) {
        dragging_ = false;
        settleAfterDrag();
    }
    const float target =
        Max[static_cast<std::size_t>(std::clamp(ZonesCovered, 0, static_cast<int>(Max.size()) - 1))];
    const float position = map.horizontalNormalizedPosition();
    float stepSize;
    if (down) {
        // The difference is signed on purpose: a position already past the target is negative and
        // counts as arrived. At 60 frames a second one step is about 0.4 / 60 = 0.0067, more than
        // kArrival, so the glide can step over the narrow window.
        if (position - target <= kArrival) {
            stop = true;
            map.setHorizontalNormalizedPosition(target);
        }
        stepSize = -kGlideSpeed;
    } else {
        if (target - position <= kArrival) {
            stop = true;
            map.setHorizontalNormalizedPosition(target);
        }
        stepSize = kGlideSpeed;
    }
    // A map that has arrived was already set exactly on its target above; another step would push
    // it off again.
    if (!stop) map.setHorizontalNormalizedPosition(position + stepSize * world().time().deltaTime());
}

void LevelSelection::Left() {
    playSound("ButtonClick");
    // In zone 0 the press only clicks; ZonesCovered stays a valid index into Max.
    if (ZonesCovered >= 1) {
        stop = false;
        ZonesCovered -= 1;
        down = true;
    }
}

void LevelSelection::Right() {
    playSound("ButtonClick");
    if (ZonesCovered <= 1 && ZonesCovered + 1 < static_cast<int>(Max.size())) {
        stop = false;
        ZonesCovered += 1;
        down = false;
    }
}

void LevelSelection::LevelButtonPressed(int num) {
    playSound("ButtonClick");
    menus::createScreen(&ZuvScreensManager::Loading);
    analytics::progression(Status::Start, text::LevelLoaded(num));
    // LevelToLoad marks this as a regular level, as opposed to the menu's "DailyBonus"; both
    // values are set before the load starts, ready for the next scene.
    if (ZuvScreensManager* sm = screens()) {
        sm->LevelTeller = num;
        sm->LevelToLoad = "RealGamePlay";
    }
    world().scenes().loadAsync("TankSelection");
    world().destroy(&gameObject());
}

void LevelSelection::GoBackToEpisodeSelection() {
    playSound("ButtonClick");
    menus::createScreen(&ZuvScreensManager::MainMenu);
    world().destroy(&gameObject());
}
