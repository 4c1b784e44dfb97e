// A CPU particle effect in world space and game time (time scale 0 freezes it), with a random
// stream seeded from `randomSeed` so that the same frames give the same particles. Switching the
// object off clears and stops it; on again with playOnAwake, it plays from the start.
//
// A particle is kept as launched: where it is now follows from its age, so a frame only emits
// and retires particles and never walks the ones in flight. Those who draw them ask for the
// present (ageOf, Particle::positionAt).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/graphics/graphics_registry.h"

namespace eng {

enum class EmitShape { Sphere, Cone };
inline constexpr std::string_view kEmitShapeNames[] = {"Sphere", "Cone"};
constexpr std::span<const std::string_view> enumNames(EmitShape) {
    return kEmitShapeNames;
}

struct Particle {
    vec3 origin{0.f};    // where it was launched
    vec3 velocity{0.f};  // at launch
    float fall = 0;      // downward acceleration at launch, m/s^2
    float size = 1;
    Color color;
    float born = 0;  // on its system's clock
    float lifetime = 1;

    vec3 positionAt(float age) const {
        return origin + velocity * age - vec3(0.f, 0.5f * fall * age * age, 0.f);
    }
    vec3 velocityAt(float age) const { return velocity - vec3(0.f, fall * age, 0.f); }
};

class ParticleSystem final : public Component {
    ENG_COMPONENT(ParticleSystem)
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;  // seconds of one emission cycle
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor;
    float emissionRate = 10;  // particles per second
    int burstCount = 0;       // particles at the start of each cycle
    float gravity = 0;        // multiple of 9.81 m/s^2 downwards
    EmitShape shape = EmitShape::Cone;
    float shapeRadius = 1;  // sphere radius, or the radius of the cone's base disc
    float coneAngle = 25;   // degrees between the cone's axis (+Z) and its rim
    int maxParticles = 1000;
    int randomSeed = 1;

    template <class V>
    void fields(V& v) {
        v("playOnAwake", playOnAwake);
        v("looping", looping);
        v("duration", duration);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startColor", startColor);
        v("emissionRate", emissionRate);
        v("burstCount", burstCount);
        v("gravity", gravity);
        v("shape", shape);
        v("shapeRadius", shapeRadius);
        v("coneAngle", coneAngle);
        v("maxParticles", maxParticles);
        v("randomSeed", randomSeed);
    }
    template <class V>
    static void methods(V& v) {
        v("play", &ParticleSystem::play);
        v("stop", &ParticleSystem::stopEmitting);
        v("clear", &ParticleSystem::clear);
    }

    // Starts from the beginning of a cycle; does nothing while already emitting.
    void play();
    // Ends emission; the particles in flight live out their lifetime unless cleared.
    void stop(bool clearParticles = false);
    void stopEmitting() { stop(false); }
    void clear();
    // True from play() until stop(), or for a non-looping effect until its last particle is gone.
    bool isPlaying() const { return state_.value.playing; }
    bool isEmitting() const { return state_.value.emitting; }
    float time() const { return state_.value.time; }  // within the current cycle

    // The particles in flight, oldest first.
    std::span<const Particle> particles() const {
        return std::span<const Particle>(state_.value.particles).subspan(state_.value.head);
    }
    std::size_t particleCount() const { return state_.value.particles.size() - state_.value.head; }
    // Seconds since the particle was launched, in game time.
    float ageOf(const Particle& p) const { return state_.value.clock - p.born; }

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    friend class GraphicsRegistry;
    struct State {
        std::vector<Particle> particles;  // in flight from `head` on, in order of launch
        std::size_t head = 0;
        float clock = 0;          // game seconds this effect has run; reset when it empties
        float lastDeath = 0;      // latest end of life launched so far
        bool diesInOrder = true;  // no particle outlives one launched after it
        bool playing = false;
        bool emitting = false;
        bool burstDue = false;
        float time = 0;
        float emitCarry = 0;  // fraction of a particle owed by the continuous rate
        std::uint64_t rng = 0;
        bool seeded = false;
    };
    void emit(int count);
    void retire();
    float random01();
    State& s() { return state_.value; }

    detail::Fresh<State> state_;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
