/*
 * Flips an on/off flag kept in the store and sets the label text from it, at start and after each
 * flip.
 */
#include "engine/platform/battery_saver.h"

#include "engine/core/component_type.h"
#include "engine/store/store_system.h"

namespace eng {

bool batterySaverOn(const Store& store) {
    return store.getInt(kBatterySaverKey) != 0;
}

void BatterySaverSwitch::start() {
    show(batterySaverOn(StoreSystem::current()));
}

void BatterySaverSwitch::Switch() {
    Store& store = StoreSystem::current();
    const bool on = !batterySaverOn(store);
    // Any nonzero value reads as on, so a stored 2 flips to 0, then to 1.
    store.setInt(kBatterySaverKey, on ? 1 : 0);
    show(on);
}

void BatterySaverSwitch::show(bool on) {
    if (label) label->setText(on ? onText : offText);
}

void registerPlatformTypes() {
    ComponentRegistry::add<BatterySaverSwitch>();
}

}  // namespace eng
