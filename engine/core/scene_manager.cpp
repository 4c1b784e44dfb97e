/*
 * Checks a load request against the build list, by name or index, and keeps it until
 * applyPendingLoad swaps the world's contents. Until then the current scene carries on, and a
 * later valid request replaces an earlier one. A refused request is logged and leaves a pending
 * one in place.
 */
#include "engine/core/scene_manager.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

std::uint64_t SceneManager::nextSceneId() {
    // Shared by all managers, so scenes in different worlds get different ids; the first is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

int SceneManager::buildIndex(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::loadAsync(std::string_view name) {
    if (buildIndex(name) < 0) {
        log::error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been added to the build list");
        return false;
    }
    pending_ = std::string(name);
    return true;
}

bool SceneManager::loadAsync(int index) {
    if (index < 0 || index >= static_cast<int>(buildList_.size())) {
        log::error("Scene with build index " + std::to_string(index) + " couldn't be loaded: no such scene");
        return false;
    }
    return loadAsync(buildList_[static_cast<std::size_t>(index)]);
}

void SceneManager::applyPendingLoad() {
    if (pending_.empty()) return;
    std::string name = std::move(pending_);
    // Emptied before the builder runs, so a load requested during the build stays pending for the
    // next call.
    pending_.clear();
    active_ = name;  // set first: objects created by the scene see their own scene as active
    ++loads_;
    sceneId_ = nextSceneId();
    world_.replaceScene(
        [&](World& w) {
            if (builder_ && !builder_(w, name)) log::error("scene '" + name + "' failed to build");
        },
        name);
}

}  // namespace eng
