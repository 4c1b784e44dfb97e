/*
 * Owns the objects of a running game, sends their components the life-cycle callbacks and drives
 * the frame in a fixed order. Components are listed by the frame callbacks they have; waking them
 * queues their start, and runStarts() empties that queue at several points of a frame. Destruction
 * normally has two stages: destroy() silences the target at once, and processDestroyQueue() sends
 * the last callbacks and frees it near the end of the frame. Removal leaves null holes in the
 * lists, so a walk in progress keeps its indices, and compactLists() closes them later. Objects
 * and components store their own list positions, which every move in a list must update.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/remap.h"
#include "engine/core/scene_manager.h"

namespace eng {

namespace {
// The newest world; each world remembers the one before it and puts it back when it goes, which
// fits worlds destroyed in the reverse order of their making.
World* g_current = nullptr;

// Lists that making and destroying objects need for a moment, kept from call to call so that
// the frames that make and destroy shells allocate nothing for them. The calls nest (an awake
// that instantiates, an onDestroy that destroys): a call takes the kept list, leaving an empty
// one to a call within it, and gives it back cleared.
template <class T>
class Scratch {
public:
    explicit Scratch(std::vector<T>& kept) : list(std::move(kept)), kept_(kept) { list.clear(); }
    ~Scratch() {
        // The larger buffer wins: if a nested call has already given back room for 128 entries, an
        // outer list with room for 64 is simply freed.
        if (list.capacity() <= kept_.capacity()) return;
        list.clear();
        kept_ = std::move(list);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::vector<T> list;

private:
    std::vector<T>& kept_;
};

// The source object still to be copied, and the finished copy it goes under; the parent is null
// for the top of a tree.
struct CloneItem {
    const GameObject* src;
    GameObject* parent;
};

std::vector<CloneItem> g_cloneStack;
std::vector<RemapEntry> g_remap;
std::vector<Component*> g_cloned;
// Two lists because destroyTree() needs both at once: one to walk the tree and one to remember the
// order.
std::vector<GameObject*> g_walk, g_order;

}  // namespace

namespace detail {
// The counter is shared by all worlds of the process, so a number is never handed out twice.
int nextSystemIndex() {
    static int next = 0;
    return next++;
}
}  // namespace detail

World::World() : scheduler_(time_), scenes_(std::make_unique<SceneManager>(*this)) {
    previousCurrent_ = g_current;
    g_current = this;
}

World::~World() {
    // Tear down like a scene unload: every object gets its disable and destroy callbacks.
    for (auto& o : objects_)
        if (o && !o->transform().parent()) destroyTree(o.get());
    // The callbacks above may have asked for more destructions; these run while the systems still
    // exist.
    processDestroyQueue();
    // Objects go before the systems, so a component's destructor doesn't outlive a system it may
    // use.
    objects_.clear();
    systemsByIndex_.clear();
    systems_.clear();
    systemsOwned_.clear();
    if (g_current == this) g_current = previousCurrent_;
}

World* World::current() {
    return g_current;
}

// The world owns the object; the returned pointer is only borrowed and ends when the object is
// destroyed. No callback is sent here.
GameObject* World::createObject(std::string name) {
    auto obj = std::make_unique<GameObject>(this, std::move(name));
    GameObject* raw = obj.get();
    raw->inScene_ = true;
    onObjectCreated(std::move(obj));
    return raw;
}

void World::onObjectCreated(std::unique_ptr<GameObject> object) {
    // The slot number lets destroyTree() release the object without a search; compactLists()
    // renews it when slots move.
    object->worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    ++liveObjects_;
}

// Being listed doesn't mean being called: runCallbacks() also asks for runnable_. The slots 0, 1
// and 2 must mean the same lists here, in unlistComponent() and in compactLists().
void World::registerComponent(Component& c) {
    std::uint32_t cb = c.type().callbacks;
    auto add = [&c](std::vector<Component*>& list, int slot) {
        c.listIndex_[slot] = static_cast<int>(list.size());
        list.push_back(&c);
    };
    if (cb & kCbUpdate) add(updateList_, 0);
    if (cb & kCbFixedUpdate) add(fixedList_, 1);
    if (cb & kCbLateUpdate) add(lateList_, 2);
}

// Brings a component as far as its state allows: awake once in its life, onEnable once per
// enabling, then a place in the start queue. Calling it again is harmless, because each stage has
// its own flag, set before the callback so that a nested call doesn't repeat it.
void World::activateComponent(Component& c) {
    GameObject& go = *c.owner_;
    if (c.destroyed_ || !go.activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
        // awake() may have destroyed the component or hidden its object, and then neither onEnable
        // nor start may follow.
        if (c.destroyed_ || !go.activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enableNotified_) {
        c.enableNotified_ = true;
        c.onEnable();
    }
    // enabled_ is read again because onEnable() may have switched the component off.
    if (c.enabled_ && !c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        c.startIndex_ = startQueue_.size();
        startQueue_.push_back(&c);
    }
}

void World::deactivateComponent(Component& c) {
    // onDisable is sent only to a component that had its onEnable, so the two stay paired.
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.onDisable();
    }
    // Stopped after onDisable(), so routines started there end as well. Delayed calls are not
    // cancelled here.
    scheduler_.stopAll(c);
}

GameObject* World::instantiate(const GameObject& original, vec3 position, quat rotation, GameObject* parent) {
    InstantiateParams p;
    p.parent = parent;
    p.hasPose = true;
    p.position = position;
    p.rotation = rotation;
    return instantiate(original, p);
}

// Without a pose the copy keeps the original's local pose, so where it appears depends on the new
// parent.
GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
    InstantiateParams p;
    p.parent = parent;
    return instantiate(original, p);
}

GameObject* World::instantiate(const GameObject& original, const InstantiateParams& params) {
    const GameObject* originals[] = {&original};
    // One original gives one root, so front() has an element.
    return instantiateGroup(originals, true, params.parent, params.hasPose ? &params : nullptr).front();
}

// Copies all the trees before any callback runs, so that references between the originals can lead
// to the matching copies and an awake finds the whole group in place. Returns one root per
// original, in the same order.
std::vector<GameObject*> World::instantiateGroup(std::span<const GameObject* const> originals,
                                                 bool cloneSuffix, GameObject* parent,
                                                 const InstantiateParams* pose) {
    std::vector<GameObject*> roots;
    {
        // These lists end with this block, before the callbacks, so an awake that instantiates
        // gets the grown buffers back.
        Scratch<RemapEntry> mapList(g_remap);
        Scratch<Component*> clonedList(g_cloned);
        Scratch<CloneItem> stackList(g_cloneStack);
        std::vector<RemapEntry>& map = mapList.list;
        std::vector<Component*>& clonedComponents = clonedList.list;
        std::vector<CloneItem>& stack = stackList.list;

        // Clone each tree (pre-order), keeping each object's local pose.
        for (const GameObject* original : originals) {
            stack.push_back({original, nullptr});
            while (!stack.empty()) {
                CloneItem item = stack.back();
                stack.pop_back();
                const GameObject& src = *item.src;
                // Only the top of a tree gets the suffix: "Tank" becomes "Tank(Clone)" while its
                // child "Turret" keeps its name.
                auto obj = std::make_unique<GameObject>(
                    this, item.parent || !cloneSuffix ? src.name() : src.name() + "(Clone)");
                GameObject* dst = obj.get();
                dst->tag_ = src.tag_;
                dst->layer_ = src.layer_;
                dst->activeSelf_ = src.activeSelf_;
                dst->activeInHierarchy_ = false;  // set for real once the tree is placed
                Transform& t = dst->transform();
                // The fields are written directly, without the setters, since marking the tree
                // changed once after it is placed is enough.
                t.localPosition_ = src.transform().localPosition_;
                t.localRotation_ = src.transform().localRotation_;
                t.localScale_ = src.transform().localScale_;
                t.children_.reserve(src.transform().children_.size());
                if (item.parent) {
                    t.parent_ = &item.parent->transform();
                    item.parent->transform().children_.push_back(&t);
                } else {
                    roots.push_back(dst);
                }
                // Objects and components share one map, as a field may refer to either.
                map.emplace_back(&src, dst);
                dst->components_.reserve(src.components_.size());
                for (const auto& c : src.components_) {
                    // A component that can't be copied is logged and left out; the rest of its
                    // object is still copied.
                    if (!c->type().clone) {
                        log::error("component type " + c->type().name + " cannot be copied");
                        continue;
                    }
                    std::unique_ptr<Component> copy(c->type().clone(*c));
                    copy->joinObject(*dst);
                    map.emplace_back(c.get(), copy.get());
                    clonedComponents.push_back(copy.get());
                    dst->components_.push_back(std::move(copy));
                }
                onObjectCreated(std::move(obj));
                const auto& kids = src.transform().children();
                // Pushed in reverse because the stack turns the order round: for children A and B,
                // A is popped first and so also comes first in the copy.
                for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                    stack.push_back({&(*it)->gameObject(), dst});
            }
        }

        // Fields are remapped only now, when the map is complete: one in the first tree may refer
        // to an object of the last.
        sortRemap(map);
        RemapVisitor remap(map);
        for (Component* c : clonedComponents) c->type().visitFields(*c, remap);

        for (GameObject* root : roots) {
            Transform& rt = root->transform();
            if (parent) {
                rt.parent_ = &parent->transform();
                parent->transform().children_.push_back(&rt);
            }
            // The pose is in world space, so the parent has to be linked first for the local pose
            // to come out right. Every root of the group gets the same pose.
            if (pose) rt.setPose(pose->position, pose->rotation);
            else rt.markDirty();
        }
        for (Component* c : clonedComponents) c->owner_->inScene_ = true;
        Scratch<GameObject*> walkList(g_walk);
        std::vector<GameObject*>& walk = walkList.list;
        for (GameObject* root : roots) {
            walk.push_back(root);
            while (!walk.empty()) {
                GameObject* o = walk.back();
                walk.pop_back();
                o->inScene_ = true;
                for (Transform* c : o->transform().children()) walk.push_back(&c->gameObject());
            }
        }
        // Listed before the callbacks below, so that an awake that destroys one of these
        // components finds it in the lists to remove.
        for (Component* c : clonedComponents) registerComponent(*c);
    }
    for (GameObject* root : roots) notifyCreatedTree(*root);
    return roots;
}

void World::notifyCreatedTree(GameObject& root) {
    Transform* p = root.transform().parent();
    // A root without a parent counts as standing under an active one.
    bool parentActive = !p || p->gameObject().activeInHierarchy();
    // refreshActiveInHierarchy walks the tree and sends awake / onEnable to each active component.
    root.activeInHierarchy_ = false;
    root.refreshActiveInHierarchy(parentActive);
    // Objects under an inactive parent stay inactive; their components wake when shown.
}

// Marks the object and everything below it, but sends no callback yet; processDestroyQueue() does
// that later. Null, prototypes and objects already marked are ignored, and a delay of zero or less
// means now.
void World::destroy(GameObject* object, float delay) {
    if (!object || object->destroyPending_ || object->isPrototype()) return;
    if (delay > 0.f) {
        // The delay is game time: asked for at 3.0 with 0.5, it falls due in the first frame that
        // reaches 3.5. The entry holds a Ref because the object may be gone by then.
        delayedDestroys_.push_back({Ref<GameObject>(object), time_.time() + static_cast<double>(delay)});
        return;
    }
    // The whole subtree stops getting frame callbacks now.
    Scratch<GameObject*> stackList(g_walk);
    std::vector<GameObject*>& stack = stackList.list;
    stack.push_back(object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Marking the children too makes a later destroy() of one of them do nothing; it goes with
        // the queued top object.
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->runnable_ = false;
        for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
    destroyQueue_.push_back(Ref<GameObject>(object));
}

void World::destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // The flag keeps the component from being queued twice; the component itself lives on until
    // the queue is processed.
    component->destroyed_ = true;
    component->runnable_ = false;
    componentDestroyQueue_.push_back(component);
}

// Callbacks and release both happen before this returns, so pointers into the tree must not be
// used afterwards.
void World::destroyImmediate(GameObject* object) {
    if (!object) return;
    destroyTree(object);
}

void World::keepAcrossLoads(GameObject* object) {
    if (!object) return;
    // The mark goes on the root, the only level replaceScene() looks at, so asking for a child
    // keeps its whole tree.
    Transform* root = object->transform().root();
    root->gameObject().kept_ = true;
}

bool World::isKept(const GameObject& object) const {
    const Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject().kept_;
}

// Walks all objects in the order they were made and returns the first active match; inactive ones
// are not found.
GameObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// Unlike the searches above, this includes inactive objects.
std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->transform().parent()) out.push_back(o.get());
    return out;
}

void World::destroyTree(GameObject* root) {
    // Children first, depth first; each object: onDisable (if it was enabled), then onDestroy.
    Scratch<GameObject*> orderList(g_order), stackList(g_walk);
    // Parents enter this list before their children, so reading it backwards gives children first:
    // root R with children A and B is stored as R, B, A and handled as A, B, R.
    std::vector<GameObject*>& order = orderList.list;
    std::vector<GameObject*>& stack = stackList.list;
    stack.push_back(root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (Transform* c : o->transform().children()) stack.push_back(&c->gameObject());
    }
    // Done before the callbacks, so a parent that lives on no longer lists this tree.
    root->transform().detachFromParent();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        o->destroyPending_ = true;
        // Every component of the object gets its onDisable before the first one gets onDestroy, so
        // in onDestroy the neighbours still exist but are all switched off.
        for (auto& c : o->components_) {
            if (c->enableNotified_) {
                c->enableNotified_ = false;
                c->onDisable();
            }
            c->destroyed_ = true;
            c->runnable_ = false;
        }
        for (auto& c : o->components_) {
            // Both name the component as owner, so they must be gone before it is freed.
            scheduler_.stopAll(*c);
            scheduler_.cancelAllInvokes(*c);
            // A component that never woke gets no onDestroy.
            if (c->awoken_) c->onDestroy();
        }
    }
    // Release in the same order; lists drop their entries lazily.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Nothing is freed until the callbacks of the whole tree are done, so they can still reach
        // any object in it.
        GameObject* o = *it;
        for (auto& c : o->components_) unlistComponent(*c);
        // The children were released just before their parent, so these pointers are dropped
        // before the parent's own destructor runs.
        o->transform().children_.clear();
        o->transform().parent_ = nullptr;
        std::size_t index = o->worldIndex_;
        if (index < objects_.size() && objects_[index].get() == o) {
            // Frees the object and leaves its slot empty; the others keep their positions.
            objects_[index].reset();
            --liveObjects_;
            ++holes_;
        }
    }
}

// Empties the component's slots without erasing them, because runCallbacks() or runStarts() may be
// walking the same list. The slot is compared with the component first, so a stale index can't
// remove another one.
void World::unlistComponent(Component& c) {
    std::vector<Component*>* lists[3] = {&updateList_, &fixedList_, &lateList_};
    for (int i = 0; i < 3; ++i) {
        int index = c.listIndex_[i];
        if (index >= 0 && static_cast<std::size_t>(index) < lists[i]->size() && (*lists[i])[index] == &c) {
            (*lists[i])[index] = nullptr;
            ++listHoles_;
        }
        c.listIndex_[i] = -1;
    }
    if (c.startQueued_) {
        if (c.startIndex_ < startQueue_.size() && startQueue_[c.startIndex_] == &c)
            startQueue_[c.startIndex_] = nullptr;
        c.startQueued_ = false;
    }
}

void World::processDestroyQueue() {
    // Destroy callbacks may queue more destructions; run until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Works on a batch taken out of the queue; what the callbacks add lands in the emptied
        // queue and is handled in the next round.
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : components) {
            GameObject* o = c->owner_;
            if (!o) continue;
            // Confirms that the component still belongs to its object before any callback is sent.
            auto it = std::find_if(o->components_.begin(), o->components_.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it == o->components_.end()) continue;
            if (c->enableNotified_) {
                c->enableNotified_ = false;
                c->onDisable();
            }
            scheduler_.stopAll(*c);
            scheduler_.cancelAllInvokes(*c);
            if (c->awoken_) c->onDestroy();
            unlistComponent(*c);
            // Searched again because the callbacks may have changed the object's component list,
            // which would make the old iterator invalid.
            it = std::find_if(o->components_.begin(), o->components_.end(),
                              [c](const auto& p) { return p.get() == c; });
            if (it != o->components_.end()) o->components_.erase(it);
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const Ref<GameObject>& ref : objects)
            if (GameObject* o = ref.get()) destroyTree(o);  // empty when gone with an ancestor
    }
}

// Must run while no list is being walked, since it moves entries; step() calls it after its last
// callbacks to components.
void World::compactLists() {
    if (listHoles_ > 0) {
        // Those before the first hole keep their places; only the ones after it move (most holes
        // are the newest objects', near the end), and a list without holes is left alone.
        auto compact = [](std::vector<Component*>& list, int slot) {
            auto first = std::find(list.begin(), list.end(), nullptr);
            if (first == list.end()) return;
            auto kept = first;
            for (auto it = first; it != list.end(); ++it)
                if (*it) {
                    (*it)->listIndex_[slot] = static_cast<int>(kept - list.begin());
                    *kept++ = *it;
                }
            list.erase(kept, list.end());
        };
        compact(updateList_, 0);
        compact(fixedList_, 1);
        compact(lateList_, 2);
        listHoles_ = 0;
    }
    // Objects move only when holes are many and more than half of the slots: 65 holes in 120 slots
    // are closed, 65 in 200 are left.
    if (holes_ > 64 && holes_ * 2 > objects_.size()) {
        std::erase_if(objects_, [](const auto& p) { return !p; });
        for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
        holes_ = 0;
    }
}

void World::runStarts() {
    // Starts may create objects whose starts run in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared even if the start is skipped below, so that a component hidden or disabled
        // meanwhile can be queued again when it comes back.
        c->startQueued_ = false;
        startQueue_[i] = nullptr;
        if (c->started_ || c->destroyed_ || !c->enabled_ || !c->owner_->activeInHierarchy() ||
            c->owner_->destroyPending_)
            continue;
        c->started_ = true;
        c->refreshRunnable();
        c->start();
    }
    startQueue_.clear();
}

void World::runCallbacks(std::vector<Component*>& list, void (Component::*fn)()) {
    constexpr std::size_t kAhead = 4;  // components lie all over the heap: ask for them early
    // Walks by index because a callback may create components and grow the list; null slots belong
    // to components already destroyed.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead]);
        Component* c = list[i];
        if (c && c->runnable_) (c->*fn)();
    }
}

void World::runFixedSteps() {
    const double dt = time_.fixedDeltaTime_;
    int steps = 0;
    while (time_.fixedTime_ + dt <= time_.time_ + 1e-9) {
        // Eight steps of 0.02 cover 0.16 seconds; a frame of 0.5 seconds runs those eight and
        // gives up the other 0.34, so slow frames can't pile up ever more steps.
        if (steps == Time::kMaxFixedStepsPerFrame) {
            time_.fixedTime_ = time_.time_;  // drop what cannot be caught up
            break;
        }
        // The clock moves first, so code inside the step reads the time at its end.
        time_.fixedTime_ += dt;
        time_.inFixedStep_ = true;
        time_.current_ = time_.fixedTime_;
        runStarts();  // objects created during the previous fixed step start before their first step
        runCallbacks(fixedList_, &Component::fixedUpdate);
        // Systems step after the components, so they work with what fixedUpdate() has just set.
        for (System* s : systems_) s->onFixedStep(*this, static_cast<float>(dt));
        time_.inFixedStep_ = false;
        time_.current_ = time_.time_;
        ++steps;
    }
}

void World::step(float dt) {
    // A frame can't be started from inside a callback of another frame.
    assert(!stepping_);
    stepping_ = true;
    if (dt < 0.f) dt = 0.f;
    // Raised before anything else, so routines that waited for the next frame are ready in this
    // frame's tick.
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = dt;
    // With a step of 0.02 and a scale of 0.5, game time gains 0.01 and real time 0.02.
    time_.deltaTime_ = dt * time_.timeScale_;
    time_.realTime_ += static_cast<double>(dt);

    // Objects created after the last frame's starts (by a routine, a delayed call or a late update)
    // get their first frame in the scene that made them, even when that scene is about to go.
    if (scenes_->loading()) runStarts();
    scenes_->applyPendingLoad();                           // 1
    runStarts();                                           // 2
    for (System* s : systems_) s->onInput(*this);          // 3
    // Scene loading, the starts before this and input still see the last frame's game time, though
    // deltaTime() is already the new one.
    time_.time_ += static_cast<double>(time_.deltaTime_);  // 4
    time_.current_ = time_.time_;
    runFixedSteps();
    // Objects made during input or the last fixed step get their start before their first update.
    runStarts();
    runCallbacks(updateList_, &Component::update);  // 5
    for (System* s : systems_) s->onUpdate(*this);
    scheduler_.tick();                                // 6
    runCallbacks(lateList_, &Component::lateUpdate);  // 7
    for (System* s : systems_) s->onLateUpdate(*this);
    for (System* s : systems_) s->onRender(*this);  // 8
    scheduler_.tickEndOfFrame();                    // 9
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.at <= time_.time_ + 1e-9) {
                // This call has no delay, so it queues the object for the processing below and
                // adds nothing to the list being walked.
                if (GameObject* o = d.object.get()) destroy(o);
                d.object = nullptr;
            }
        std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    }
    processDestroyQueue();
    compactLists();
    // Runs after destruction and compaction, so systems see only what is left for the next frame.
    for (System* s : systems_) s->onEndOfFrame(*this);
    stepping_ = false;
}

void World::replaceScene(const std::function<void(World&)>& build, std::string_view name) {
    // Unload: every root that is not kept goes, with its callbacks.
    std::vector<GameObject*> doomed;
    for (const auto& o : objects_)
        if (o && !o->transform().parent() && !o->kept_) doomed.push_back(o.get());
    for (GameObject* o : doomed) destroyTree(o);
    // Destructions queued by the old scene are finished before the new one is built, so none of
    // them carries over into it.
    processDestroyQueue();
    compactLists();
    build(*this);
    // Systems hear of the scene once its objects exist, next to the kept ones.
    for (System* s : systems_) s->onSceneLoaded(*this, name);
}

}  // namespace eng
