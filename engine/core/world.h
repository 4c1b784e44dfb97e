// The world: every scene object, the systems (physics, navigation, input, audio, ...) and the frame
// loop. One frame of World::step(dt), in this order:
//   1. A finished scene load replaces the scene: objects not kept across loads are destroyed, the
//      new scene's objects are created (awake, then onEnable, for each active one). Components made
//      after the last frame's starts get their start() first, in the scene that made them.
//   2. start() for every component created since the last frame, in creation order, before any
//      physics step or frame callback of that component.
//   3. Input is sampled (systems' onInput).
//   4. Game time advances by dt x timeScale; for each fixed step of 0.02 s that fits (at most 8 per
//      frame): fixedUpdate() of every component, then the systems' fixed step (physics steps and
//      delivers its contact-begin and trigger-enter callbacks). With time scale 0 no step runs.
//      start() runs before each fixed step for components created during the previous one.
//   5. start() for components created since (a screen made by a press starts in the same frame),
//      then update() of every enabled component of every active object; systems' onUpdate.
//   6. Routines resume (next-frame waits, game- and real-time waits that ran out, conditions, ended
//      routines); delayed calls (invoke) that are due run.
//   7. lateUpdate(), then systems' onLateUpdate (the camera service places the main camera).
//   8. Systems' onRender (desktop only).
//   9. End of frame: routines waiting for the end of the frame resume; objects marked for
//      destruction are destroyed (onDisable and onDestroy, children first), their routines and
//      delayed calls gone; systems' onEndOfFrame.
// An object marked for destruction gets no further frame callbacks, but contacts collected in the
// same physics step are still delivered to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace eng {

class World;
class SceneManager;

// An engine service that takes part in the frame. All hooks are optional.
class System {
public:
    virtual ~System() = default;
    virtual void onInput(World&) {}
    virtual void onFixedStep(World&, float /*dt*/) {}
    virtual void onUpdate(World&) {}
    virtual void onLateUpdate(World&) {}
    virtual void onRender(World&) {}
    virtual void onEndOfFrame(World&) {}
    virtual void onSceneLoaded(World&, std::string_view /*name*/) {}
};

namespace detail {
int nextSystemIndex();
template <class S>
int systemIndex() {
    static const int index = nextSystemIndex();
    return index;
}
}  // namespace detail

struct InstantiateParams {
    GameObject* parent = nullptr;
    bool hasPose = false;  // with a pose: world position and rotation; without: the template's local pose
    vec3 position{0.f};
    quat rotation{1.f, 0.f, 0.f, 0.f};
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The most recently created world that is still alive (the game has one).
    static World* current();

    // One frame (see the header comment).
    void step(float dt);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return *scenes_; }
    Scheduler& scheduler() { return scheduler_; }

    // A new, active root object in the current scene.
    GameObject* createObject(std::string name);
    // Clones a template or a live object with all its descendants. The copy's root is named after
    // the original followed by "(Clone)"; references that point inside the original are remapped to
    // the matching copies, references outside stay as they are.
    GameObject* instantiate(const GameObject& original, const InstantiateParams& params = {});
    GameObject* instantiate(const GameObject& original, vec3 position, quat rotation,
                            GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, GameObject* parent);
    // Several trees at once, sharing one remap table (a scene's roots may refer to each other).
    std::vector<GameObject*> instantiateGroup(std::span<const GameObject* const> originals, bool cloneSuffix,
                                              GameObject* parent = nullptr,
                                              const InstantiateParams* pose = nullptr);

    // Destroys at the end of this frame, or after `delay` seconds of game time.
    void destroy(GameObject* object, float delay = 0.f);
    void destroy(Component* component);
    // Immediately, with callbacks; for scene unloads and teardown only.
    void destroyImmediate(GameObject* object);

    void keepAcrossLoads(GameObject* object);
    bool isKept(const GameObject& object) const;

    GameObject* find(std::string_view name) const;        // active objects only
    GameObject* findWithTag(std::string_view tag) const;  // active objects only
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const;
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    std::vector<GameObject*> roots() const;
    std::size_t objectCount() const { return liveObjects_; }

    // Systems, found by type; the world owns them.
    template <class S>
    S* addSystem(std::unique_ptr<S> s);
    template <class S>
    S* system() const;

    // Internal: called by GameObject and Component.
    void registerComponent(Component& c);
    void activateComponent(Component& c);    // awake if needed, onEnable, queue start
    void deactivateComponent(Component& c);  // onDisable, stop routines
    void onObjectCreated(std::unique_ptr<GameObject> object);
    void replaceScene(const std::function<void(World&)>& build, std::string_view name);

private:
    void runStarts();
    void runFixedSteps();
    void runCallbacks(std::vector<Component*>& list, void (Component::*fn)());
    void processDestroyQueue();
    void destroyTree(GameObject* root);
    void compactLists();
    void unlistComponent(Component& c);
    void notifyCreatedTree(GameObject& root);

    Time time_;
    Scheduler scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::size_t liveObjects_ = 0;
    std::size_t holes_ = 0;
    std::vector<Component*> updateList_, fixedList_, lateList_, startQueue_;
    std::size_t listHoles_ = 0;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<System>> systemsOwned_;
    std::vector<System*> systemsByIndex_;
    std::vector<System*> systems_;
    bool stepping_ = false;
    World* previousCurrent_ = nullptr;
};

template <class T>
T* World::findObjectOfType() const {
    const detail::ComponentCast<T> as;
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && !o->destroyed())
            for (const auto& c : o->components())
                if (T* t = as(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> out;
    const detail::ComponentCast<T> as;
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && !o->destroyed())
            for (const auto& c : o->components())
                if (T* t = as(c.get())) out.push_back(t);
    return out;
}

template <class S>
S* World::addSystem(std::unique_ptr<S> s) {
    S* raw = s.get();
    int index = detail::systemIndex<S>();
    if (static_cast<int>(systemsByIndex_.size()) <= index) systemsByIndex_.resize(index + 1, nullptr);
    systemsByIndex_[index] = raw;
    systems_.push_back(raw);
    systemsOwned_.push_back(std::move(s));
    return raw;
}

template <class S>
S* World::system() const {
    int index = detail::systemIndex<S>();
    return index < static_cast<int>(systemsByIndex_.size()) ? static_cast<S*>(systemsByIndex_[index])
                                                            : nullptr;
}

}  // namespace eng
