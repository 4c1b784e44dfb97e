/*
 * Adds the component types of the ad package, its analytics component included, to the engine's
 * component registry in a single function. A new component type of the package needs its own line
 * here to be registered with the others.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/services/ads/google_admob_controller.h"
#include "game/services/ads/in_house_ads.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/ads/package_components.h"
#include "game/services/ads/tovix_ad_controller.h"
#include "game/services/ads/update_app_remote_config.h"
#include "game/services/analytics/analytics_manager.h"

// Registers types only. AdsCall, TovixAdController and AnalyticsManager set their Instance in
// awake, so it takes a created component to fill those pointers.
void game::registerAdsTypes() {
    using eng::ComponentRegistry;
    using namespace VornaPkg;
    ComponentRegistry::add<MyPkgManager>();
    ComponentRegistry::add<GoogleAdMobController>();
    ComponentRegistry::add<TovixAdController>();
    ComponentRegistry::add<AdsCall>();
    ComponentRegistry::add<OpenAppAdHandler>();
    ComponentRegistry::add<Splash>();
    ComponentRegistry::add<OnEvent>();
    ComponentRegistry::add<Menu>();
    ComponentRegistry::add<InHouseAds>();
    ComponentRegistry::add<UpdateAppRemoteConfig>();
    ComponentRegistry::add<AnalyticsManager>();
}
