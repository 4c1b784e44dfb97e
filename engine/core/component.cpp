/*
 * Combines a component's own switch with the state of its owner, and passes routines and delayed
 * calls to the scheduler of the owner's world. Everything reached through world() or transform()
 * needs an owner, so the calls that may come without one test owner_ first.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {

Component::~Component() = default;

// Caches the combined condition, so it must run again after a change to any of these inputs;
// setEnabled() does so for enabled_.
void Component::refreshRunnable() {
    runnable_ =
        started_ && enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy() && !owner_->destroyed();
}

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    refreshRunnable();
    if (!owner_ || owner_->isPrototype() || !owner_->inScene_ || !owner_->activeInHierarchy()) return;
    if (on) world().activateComponent(*this);
    else if (enableNotified_) {
        // Cleared before the call, so that toggling from inside onDisable() cannot run it twice
        // for one notification.
        enableNotified_ = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (!owner_ || destroyed_ || !owner_->activeInHierarchy() || owner_->isPrototype()) {
        return {};  // an inactive object cannot run routines
    }
    return world().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    world().scheduler().stop(handle);
}
void Component::stopAllRoutines() {
    world().scheduler().stopAll(*this);
}

void Component::invoke(std::string name, float seconds, std::function<void()> fn) {
    // Unlike startRoutine(), this accepts a call while the owner is inactive.
    if (!owner_ || destroyed_ || owner_->isPrototype()) return;
    world().scheduler().invoke(*this, std::move(name), seconds, std::move(fn));
}

void Component::cancelInvoke(std::string_view name) {
    world().scheduler().cancelInvoke(*this, name);
}
bool Component::isInvoking(std::string_view name) const {
    return world().scheduler().isInvoking(*this, name);
}

}  // namespace eng
