// The one-time control tutorial of the first level played: a darkening overlay with instruction
// panels shown one at a time, where the hints and controls being taught are lifted above the
// darkening. Taps on it (and driving, on the last panel) advance it. The stored "GamePlayTut" is
// written as soon as it starts, so it never shows twice on one installation.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

class GameplayTutHandler final : public eng::Component {
    ENG_COMPONENT(GameplayTutHandler)
public:
    static inline eng::Ref<GameplayTutHandler> Instance;

    std::vector<eng::Ref<eng::GameObject>> AllTuts;
    eng::Ref<eng::GameObject> JoyStick;  // the HUD's drive stick ("Base")
    eng::Ref<eng::GameObject> JoyStickHandImage;
    std::vector<eng::Ref<eng::GameObject>> ShootHand;
    eng::Ref<eng::GameObject> TouchControl;  // the HUD's touch-shooting area
    eng::Ref<eng::GameObject> TouchPrevParent;
    eng::Ref<eng::GameObject> previousParent;
    eng::Ref<eng::GameObject> TutFadeImage;
    static inline int TutNumber = 0;
    bool IsTutOn = false;
    eng::Ref<eng::GameObject> ControlsInfo;

    template <class V>
    void fields(V& v) {
        v("AllTuts", AllTuts);
        v("JoyStick", JoyStick);
        v("JoyStickHandImage", JoyStickHandImage);
        v("ShootHand", ShootHand);
        v("TouchControl", TouchControl);
        v("TouchPrevParent", TouchPrevParent);
        v("previousParent", previousParent);
        v("TutFadeImage", TutFadeImage);
        v("IsTutOn", IsTutOn);
        v("ControlsInfo", ControlsInfo);
    }
    template <class V>
    static void methods(V& v) {
        v("StartTut", &GameplayTutHandler::StartTut);
        v("ShiftToNextTut", &GameplayTutHandler::ShiftToNextTut);
        v("OverlayPressed", &GameplayTutHandler::OverlayPressed);
        v("OverlayReleased", &GameplayTutHandler::OverlayReleased);
    }

    void awake() override;
    void start() override;

    void StartTut();
    void ShiftToNextTut();

    // The darkening covers the HUD's touch area while the tutorial runs: a press on it advances the
    // tutorial and does nothing else (no shell, no special attack spent on a panel), a release lets
    // go of anything still held.
    void OverlayPressed();
    void OverlayReleased();

private:
    // The drive stick and the touch area live in the HUD, which the level manager creates.
    void wireHud();
    void lift(eng::GameObject* object);
    void putBack(eng::GameObject* object);
    void intoOverlay(eng::GameObject* object);
    void finish();
    eng::GameObject* panel(int index) const;
    eng::GameObject* hand(int index) const;

    eng::Ref<eng::GameObject> joyStickHome_;  // the drive stick's place before the tutorial
    int joyStickIndex_ = -1;
};
