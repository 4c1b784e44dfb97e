/*
 * Adds the garage's component types to the engine's component registry, one call for each class,
 * with no condition on any of them.
 */
#include "game/register.h"
#include "engine/core/component_type.h"
#include "game/garage/buy_tank.h"
#include "game/garage/customization_selector.h"
#include "game/garage/garage_framing.h"
#include "game/garage/garage_tutorial.h"
#include "game/garage/stat_bar.h"
#include "game/garage/tank_assembler.h"
#include "game/garage/tank_selection.h"
#include "game/garage/top_bar.h"
#include "game/garage/ui_int_selector.h"

// A garage component class without a line here is not registered by this function; its header has
// to be included above as well.
void game::registerGarageTypes() {
    using eng::ComponentRegistry;
    ComponentRegistry::add<UIIntSelector>();
    ComponentRegistry::add<MyTanksAssembler>();
    ComponentRegistry::add<CustomizationSelector>();
    ComponentRegistry::add<BuyTank>();
    ComponentRegistry::add<StatBar>();
    ComponentRegistry::add<GarageFraming>();
    ComponentRegistry::add<HappyTankAfterBuy>();
    ComponentRegistry::add<CamPosTankSelection>();
    ComponentRegistry::add<TopBarScript>();
    ComponentRegistry::add<TankSelection>();
    ComponentRegistry::add<TankSelectioTutHandler>();
}
