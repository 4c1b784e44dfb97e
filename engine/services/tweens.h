// Tweens: move an object's world position to a target over a duration with an ease, in real time,
// so a tween keeps running while the game is paused (time scale 0). A tween counts from the moment
// it is made, is advanced by the frame loop (systems' update step) and ends exactly on its target;
// it dies with its object, without its completion callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/ease.h"

namespace eng {

using TweenId = std::uint32_t;  // 0 is never a tween

class Tweens final : public System {
public:
    // Starts from where the object is now. onComplete runs from the frame loop once the target is
    // reached; a duration of 0 or less lands on the target at the next update.
    TweenId moveTo(GameObject& object, vec3 target, float duration, Ease ease,
                   std::function<void()> onComplete = {});
    void kill(TweenId id);  // no completion callback
    int killTweensOf(const GameObject& object);
    bool isActive(TweenId id) const;
    std::size_t activeCount() const;

    void onUpdate(World& world) override;

private:
    struct Tween {
        TweenId id = 0;
        Ref<GameObject> object;
        vec3 from{0.f};
        vec3 to{0.f};
        double start = 0;  // the world's real time when it was made
        float duration = 0;
        Ease ease = Ease::Linear;
        std::function<void()> onComplete;
        bool dead = false;
    };
    static bool alive(const Tween& t);

    std::vector<Tween> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace eng
