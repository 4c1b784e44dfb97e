/*
 * Replaces the EventSystem's selection on each enable; without an EventSystem it does nothing.
 */
#include "engine/ui/select_on_show.h"

#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace eng {

void SelectOnShow::onEnable() {
    if (auto* events = world().system<EventSystem>()) events->setSelectedGameObject(&gameObject());
}

}  // namespace eng
