/*
 * Forwards progression, design and custom events to the analytics system of the current world. The
 * system is looked up again on every call, so nothing here holds a pointer across a change of
 * world, and an event sent while there is no world or no analytics system is dropped silently.
 */
#include "game/services/analytics/analytics_events.h"

#include "engine/core/world.h"
#include "engine/services/analytics.h"

namespace analytics {

namespace {
eng::Analytics* sink() {
    eng::World* w = eng::World::current();
    return w ? w->system<eng::Analytics>() : nullptr;
}
}  // namespace

void progression(Status status, std::string_view text) {
    if (eng::Analytics* a = sink())
        a->addProgressionEvent(status == Status::Start      ? eng::ProgressionStatus::Start
                               : status == Status::Complete ? eng::ProgressionStatus::Complete
                                                            : eng::ProgressionStatus::Fail,
                               std::string(text));
}

void design(std::string_view text) {
    if (eng::Analytics* a = sink()) a->addDesignEvent(std::string(text));
}

void custom(std::string_view name, std::vector<std::pair<std::string, std::string>> params) {
    if (eng::Analytics* a = sink()) {
        // The map holds one value per key, so pairs that repeat a key collapse into one and their
        // order is lost.
        std::map<std::string, std::string> m(params.begin(), params.end());
        a->addCustomEvent(std::string(name), std::move(m));
    }
}

}  // namespace analytics
