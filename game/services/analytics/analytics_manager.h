// The ad package's analytics component for editor-bound buttons: custom events of the engine's
// analytics service, plain or with the package's level number.
#pragma once

#include <string>

#include "engine/core/game_object.h"

namespace VornaPkg {

class AnalyticsManager final : public eng::Component {
    ENG_COMPONENT(AnalyticsManager)
public:
    static inline eng::Ref<AnalyticsManager> Instance;
    template <class V>
    static void methods(V& v) {
        v("SimpleEvent", &AnalyticsManager::SimpleEvent);
        v("GameplayEvent", &AnalyticsManager::GameplayEvent);
    }
    void awake() override { Instance = this; }
    void SimpleEvent(std::string str);
    // With "level_index" = MyGlobalValues::selectedLvl.
    void GameplayEvent(std::string str);
};

}  // namespace VornaPkg
