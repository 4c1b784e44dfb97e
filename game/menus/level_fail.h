// The level-fail screen: a revive or more ammunition on a countdown, then retry, garage and menu.
#pragma once

#include "engine/core/game_object.h"

class LevelFailScript final : public eng::Component {
    ENG_COMPONENT(LevelFailScript)
public:
    static inline eng::Ref<LevelFailScript> Instance;
    eng::Ref<eng::GameObject> RevivePanel, BulletPanel, FailPanel, RestartButton, Tanks, ChallangeFailText;
    template <class V>
    void fields(V& v) {
        v("RevivePanel", RevivePanel);
        v("BulletPanel", BulletPanel);
        v("FailPanel", FailPanel);
        v("RestartButton", RestartButton);
        v("Tanks", Tanks);
        v("ChallangeFailText", ChallangeFailText);
    }
    void awake() override {
        if (!Instance) Instance = this;
    }
    void ShowFailAd() {}
};

// The live fail screen, or null.
inline LevelFailScript* liveFailScreen() { return LevelFailScript::Instance.get(); }
