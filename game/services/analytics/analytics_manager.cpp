/*
 * Forwards event names to analytics::custom, with or without a level parameter.
 */
#include "game/services/analytics/analytics_manager.h"

#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

namespace VornaPkg {

void AnalyticsManager::SimpleEvent(std::string str) {
    analytics::custom(str);
}

// The index is sent unraised: selectedLvl 4 goes out as "4", whereas AdsCall's progression events
// say "Level5".
void AnalyticsManager::GameplayEvent(std::string str) {
    analytics::custom(
        str, {{std::string(analytics::text::LevelIndexParam), std::to_string(MyGlobalValues::selectedLvl)}});
}

}  // namespace VornaPkg
