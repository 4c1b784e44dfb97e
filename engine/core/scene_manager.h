// Scenes by name. A build list names the scenes in order (build index = position). Loading is
// asynchronous: loadAsync() only records the request and the old scene keeps running; step 1 of the
// next frame replaces it. An unknown name logs a line and the current scene stays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class World;

class SceneManager {
public:
    // Creates the objects of a scene in the world; false when it could not (the error is logged).
    using Builder = std::function<bool(World&, std::string_view name)>;

    explicit SceneManager(World& world) : world_(world) {}

    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    void setBuilder(Builder b) { builder_ = std::move(b); }

    bool loadAsync(std::string_view name);
    bool loadAsync(int buildIndex);
    bool loading() const { return !pending_.empty(); }
    const std::string& pending() const { return pending_; }

    const std::string& activeName() const { return active_; }
    int activeBuildIndex() const { return buildIndex(active_); }
    int buildIndex(std::string_view name) const;
    int loadCount() const { return loads_; }
    // A number no other scene of the process has had, in this world or any other: what was drawn
    // for one scene tells by it that the scene it saw is gone, even when a new world took its place.
    std::uint64_t sceneId() const { return sceneId_; }

    // Step 1 of the frame: replaces the scene if a load was requested.
    void applyPendingLoad();

private:
    World& world_;
    std::vector<std::string> buildList_;
    Builder builder_;
    std::string pending_;
    std::string active_;
    int loads_ = 0;
    std::uint64_t sceneId_ = nextSceneId();
    static std::uint64_t nextSceneId();
};

}  // namespace eng
