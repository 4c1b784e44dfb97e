// Plays animation clips by state name in game time: samples the tracks onto the named children,
// then fires each event once per pass when its time is reached, on every component of the
// animator's own object that has the method. A one-shot clip stops on its final pose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/animation_clip.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

struct AnimatorState {
    std::string name;
    AssetRef<AnimationClip> clip;
    template <class V>
    void fields(V& v) {
        v("name", name);
        v("clip", clip);
    }
};

class Animator final : public Component {
    ENG_COMPONENT(Animator)
public:
    std::vector<AnimatorState> states;
    std::string defaultState;  // played whenever the animator is switched on, if set
    float speed = 1;

    template <class V>
    void fields(V& v) {
        v("states", states);
        v("defaultState", defaultState);
        v("speed", speed);
    }
    template <class V>
    static void methods(V& v) {
        v("play", &Animator::play);
    }

    // Restarts the state from time 0, even when it is already playing. An unknown name logs a
    // warning and changes nothing.
    void play(std::string_view state);
    // The state is current and has not reached the end of a clip that does not loop.
    bool isPlaying(std::string_view state) const;
    bool isPlaying() const;
    // Empty when nothing has been played since the animator was switched on.
    std::string_view currentState() const;
    // Completed loops plus the fraction of the current one (1 at the end of a one-shot clip).
    float normalizedTime() const;
    float time() const { return run_.value.time; }  // seconds into the current loop

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    struct Run {
        int state = -1;
        float time = 0;
        int loops = 0;
        bool finished = false;
        bool poseHeld = false;                 // the final pose of a finished clip has been applied
        std::size_t nextEvent = 0;             // into `order`
        std::vector<std::size_t> order;        // event indices by time
        std::vector<Ref<GameObject>> targets;  // per track
        std::vector<bool> missingWarned;       // per track
        std::uint32_t generation = 0;          // bumped by play and switch-off
    };
    const AnimationClip* clip() const;
    void collectEvents(const AnimationClip& clip, float upTo, std::vector<std::size_t>& out);
    void advance(const AnimationClip& clip, float delta, std::vector<std::size_t>& fired);
    bool sample(const AnimationClip& clip);  // false when a track switched the animator off
    void fire(const AnimationEvent& e);
    GameObject* target(const AnimationClip& clip, std::size_t track);

    detail::Fresh<Run> run_;
    detail::Fresh<std::vector<std::string>> warnedMethods_;
};

}  // namespace eng
