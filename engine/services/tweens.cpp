/*
 * Keeps running tweens in a vector and moves their objects once per update. moveTo() notes the
 * start position and time, and onUpdate() works out each position afresh from those, so frame
 * errors do not add up. Ending a tween only marks it dead; entries are erased solely at the end of
 * onUpdate(), which keeps its indices valid while callbacks run.
 */
#include "engine/services/tweens.h"

#include <cassert>

namespace eng {
namespace {
constexpr double kTimeSlack = 1e-6;  // float frame steps summed in double land a hair short
}

TweenId Tweens::moveTo(GameObject& object, vec3 target, float duration, Ease ease,
                       std::function<void()> onComplete) {
    assert(!object.isPrototype() && "tweens move scene objects, not templates");
    Tween t;
    t.id = nextId_++;
    // When the counter wraps past its largest value, 0 is skipped because it stands for no tween.
    if (nextId_ == 0) nextId_ = 1;
    t.object = &object;
    t.from = object.transform().position();
    t.to = target;
    t.start = object.world().time().realTime();
    t.duration = duration;
    t.ease = ease;
    t.onComplete = std::move(onComplete);
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

bool Tweens::alive(const Tween& t) {
    if (t.dead) return false;
    GameObject* o = t.object.get();
    return o && !o->destroyed();
}

void Tweens::kill(TweenId id) {
    for (Tween& t : tweens_)
        if (t.id == id) t.dead = true;
}

// Counts only tweens not yet marked dead, so a second call in the same frame returns 0.
int Tweens::killTweensOf(const GameObject& object) {
    int n = 0;
    for (Tween& t : tweens_)
        if (!t.dead && t.object.get() == &object) {
            t.dead = true;
            ++n;
        }
    return n;
}

bool Tweens::isActive(TweenId id) const {
    for (const Tween& t : tweens_)
        if (t.id == id) return alive(t);
    return false;
}

std::size_t Tweens::activeCount() const {
    std::size_t n = 0;
    for (const Tween& t : tweens_) n += alive(t);
    return n;
}

void Tweens::onUpdate(World& world) {
    const double now = world.time().realTime();
    // By index: a completion callback may start or kill tweens; the ones it starts wait a frame.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!alive(tweens_[i])) {
            // Needed for a tween whose object is gone: its flag is still false, and the erase
            // below looks at nothing else.
            tweens_[i].dead = true;
            continue;
        }
        Tween& t = tweens_[i];
        const double elapsed = now - t.start;
        Transform& tr = t.object->transform();
        // With a duration of 0.5, an elapsed time of 0.4999999 already finishes here instead of
        // waiting one more frame.
        if (t.duration <= 0.f || elapsed + kTimeSlack >= static_cast<double>(t.duration)) {
            tr.setPosition(t.to);
            t.dead = true;
            // The callback is moved to a local because it may call moveTo(), and a growing vector
            // would move the tween from under it. Since dead is already set, isActive() gives
            // false inside it.
            if (auto done = std::move(t.onComplete)) done();  // t may be invalid from here on
            continue;
        }
        const float k = evaluate(t.ease, static_cast<float>(elapsed / static_cast<double>(t.duration)));
        tr.setPosition(t.from + (t.to - t.from) * k);
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

}  // namespace eng
