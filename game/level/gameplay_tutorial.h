// The one-time control tutorial of the first level.
#pragma once

#include "engine/core/game_object.h"

class GameplayTutHandler final : public eng::Component {
    ENG_COMPONENT(GameplayTutHandler)
public:
    static inline eng::Ref<GameplayTutHandler> Instance;
    bool IsTutOn = false;
    template <class V>
    void fields(V& v) {
        v("IsTutOn", IsTutOn);
    }
    void awake() override {
        if (!Instance) Instance = this;
    }
    void ShiftToNextTut() {}
};
