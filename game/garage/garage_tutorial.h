// The first-visit garage tutorial: a dark overlay covers the garage and, step by step, the one
// control the player is to press is lifted above it (turret tab, turret next, colour tab, colour
// next, buy). The overlay takes every other touch, so covered controls never react. Pressing the
// lifted control advances; after the buy button the garage works normally.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

class TankSelectioTutHandler final : public eng::Component {
    ENG_COMPONENT(TankSelectioTutHandler)
public:
    static inline eng::Ref<TankSelectioTutHandler> Instance;
    eng::Ref<eng::GameObject> Tut1FadeImage;
    eng::Ref<eng::GameObject> Tut2FadeImage;
    int TutNumber = 0;
    std::vector<eng::Ref<eng::GameObject>> AllTuts;
    std::vector<eng::Ref<eng::GameObject>> AllHands;
    eng::Ref<eng::GameObject> previousParent;
    eng::Ref<eng::GameObject> TurretNextButton;
    eng::Ref<eng::GameObject> ColorNextButton;

    template <class V>
    void fields(V& v) {
        v("Tut1FadeImage", Tut1FadeImage);
        v("Tut2FadeImage", Tut2FadeImage);
        v("TutNumber", TutNumber);
        v("AllTuts", AllTuts);
        v("AllHands", AllHands);
        v("TurretNextButton", TurretNextButton);
        v("ColorNextButton", ColorNextButton);
    }
    template <class V>
    static void methods(V& v) {
        v("ShiftToNexTut", &TankSelectioTutHandler::ShiftToNexTut);
    }

    void awake() override;
    void start() override;
    void update() override;

    void ShiftToNexTut();

private:
    // Makes `control` the overlay's first child where it is on screen now.
    void lift(eng::GameObject* control, eng::GameObject* overlay);
    // Back under previousParent, laid out and ordered as before the lift.
    void putBack(eng::GameObject* control);
    eng::Ref<eng::GameObject> liftedLast_;  // the control above Tut2FadeImage

    struct Placement {
        int siblingIndex = 0;
        eng::vec3 localPosition{0.f};
        eng::vec3 localScale{1.f};
        eng::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, sizeDelta{0.f};
    };
    Placement before_;
};
