/*
 * Runs the control tutorial as a small state machine whose state is TutNumber, the index of the
 * panel on show. start() begins it when RealGamePlay is the level to load; overlay taps and
 * HUDClass::SetTouchDown then feed ShiftToNextTut, which swaps panels and moves hint hands and
 * controls under TutFadeImage. previousParent holds one parent at a time, so a new lift overwrites
 * what putBack would use. finish() returns the controls to the HUD and clears IsTutOn.
 */
#include "game/level/gameplay_tutorial.h"

#include "engine/core/world.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"

using eng::GameObject;

namespace {

void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}

GameObject* parentOf(const GameObject* o) {
    eng::Transform* p = o ? o->transform().parent() : nullptr;
    return p ? &p->gameObject() : nullptr;
}

HUDClass* hud() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    return gm ? gm->hUDClass.get() : nullptr;
}

}  // namespace

void GameplayTutHandler::awake() {
    if (!Instance) Instance = this;
}

void GameplayTutHandler::start() {
    wireHud();
    ZuvScreensManager* sm = screens();
    if (sm && sm->LevelToLoad == "RealGamePlay") StartTut();
}

void GameplayTutHandler::wireHud() {
    HUDClass* h = hud();
    if (!h) return;
    // Fills only empty references, so a value already set is kept and StartTut can call this again
    // in case the HUD did not exist yet in start().
    if (!JoyStick) JoyStick = h->Base;
    if (!TouchControl) TouchControl = h->gameObject().findChild("TouchControl");
}

GameObject* GameplayTutHandler::panel(int index) const {
    if (index < 0 || index >= static_cast<int>(AllTuts.size())) return nullptr;
    return AllTuts[static_cast<std::size_t>(index)].get();
}

GameObject* GameplayTutHandler::hand(int index) const {
    if (index < 0 || index >= static_cast<int>(ShootHand.size())) return nullptr;
    return ShootHand[static_cast<std::size_t>(index)].get();
}

void GameplayTutHandler::lift(GameObject* object) {
    if (!object || !TutFadeImage) return;
    // The old parent has to be read before the move; afterwards it would be the overlay itself.
    previousParent = parentOf(object);
    object->transform().setParent(&TutFadeImage->transform(), false);
    object->transform().setAsFirstSibling();
}

void GameplayTutHandler::putBack(GameObject* object) {
    if (!object) return;
    object->transform().setParent(previousParent ? &previousParent->transform() : nullptr, false);
}

void GameplayTutHandler::intoOverlay(GameObject* object) {
    // Leaves previousParent alone, so the hand lifted just before can still be put back.
    if (object && TutFadeImage) object->transform().setParent(&TutFadeImage->transform(), false);
}

void GameplayTutHandler::StartTut() {
    if (GameConstants::GetContant(keys::GamePlayTut) != 0) return;
    wireHud();
    setActive(TouchControl.get(), false);
    IsTutOn = true;
    setActive(JoyStick.get(), false);
    // Parent and sibling index are recorded while the stick still sits in the HUD, for finish() to
    // restore; -1 means there was no stick.
    joyStickHome_ = parentOf(JoyStick.get());
    joyStickIndex_ = JoyStick ? JoyStick->transform().siblingIndex() : -1;
    GameConstants::SetContant(keys::GamePlayTut, 1);
    // The panel count lives for the whole run; a second start (only after the store was wiped
    // mid-run) begins at the first panel rather than past the last one.
    TutNumber = 0;
    setActive(TutFadeImage.get(), true);
    setActive(panel(TutNumber), true);
}

void GameplayTutHandler::ShiftToNextTut() {
    // SetTouchDown calls this whether or not a tutorial is running, so outside one it must do
    // nothing.
    if (!IsTutOn) return;
    TutNumber += 1;
    setActive(panel(TutNumber - 1), false);
    // With five panels, indexes 0 to 4, the fifth advance makes TutNumber 5 and ends the tutorial;
    // an empty list ends it on the first.
    if (TutNumber >= static_cast<int>(AllTuts.size())) {
        finish();
        return;
    }
    setActive(panel(TutNumber), true);
    switch (TutNumber) {
    case 1:
        playSound("ButtonClick");
        setActive(ControlsInfo.get(), false);
        lift(hand(0));
        TouchPrevParent = parentOf(TouchControl.get());
        intoOverlay(TouchControl.get());
        break;
    case 2:
    case 3:
        // Panel 2 swaps hand 0 for hand 1 and panel 3 swaps hand 1 for hand 2; putBack must come
        // before lift, which overwrites previousParent.
        putBack(hand(TutNumber - 2));
        setActive(hand(TutNumber - 2), false);
        lift(hand(TutNumber - 1));
        intoOverlay(TouchControl.get());
        break;
    case 4:
        setActive(hand(2), false);
        if (TouchControl && TouchPrevParent) {
            TouchControl->transform().setParent(&TouchPrevParent->transform(), false);
            TouchControl->transform().setAsFirstSibling();
        }
        setActive(JoyStick.get(), true);
        lift(JoyStick.get());
        break;
    default: break;
    }
}

void GameplayTutHandler::finish() {
    // With the five panels the drive stick was lifted last, so its old parent is the one remembered;
    // the home kept at the start also covers content with fewer panels.
    if (GameObject* stick = JoyStick.get()) {
        GameObject* home = joyStickHome_ ? joyStickHome_.get() : previousParent.get();
        if (home) stick->transform().setParent(&home->transform(), false);
        if (home && home == joyStickHome_.get() && joyStickIndex_ >= 0)
            stick->transform().setSiblingIndex(joyStickIndex_);
        stick->setActive(true);
    }
    setActive(JoyStickHandImage.get(), false);
    setActive(TutFadeImage.get(), false);
    IsTutOn = false;
    if (GameObject* area = TouchControl.get()) {
        // Panel 4 has already returned the touch area; this move serves a tutorial with fewer
        // panels, which can end while the area is still in the overlay.
        if (TouchPrevParent && parentOf(area) != TouchPrevParent.get()) {
            area->transform().setParent(&TouchPrevParent->transform(), false);
            area->transform().setAsFirstSibling();
        }
        area->setActive(true);
    }
}

void GameplayTutHandler::OverlayPressed() {
    ShiftToNextTut();
}

void GameplayTutHandler::OverlayReleased() {
    if (HUDClass* h = hud()) h->UnSetTouchUp();
}
