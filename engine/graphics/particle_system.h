// A CPU particle effect in world space and game time (time scale 0 freezes it), with a random
// stream seeded from `randomSeed` so that the same frames give the same particles. Switching the
// object off clears and stops it; on again with playOnAwake, it plays from the start.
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
constexpr std::span<const std::string_view> enumNames(EmitShape) { return kEmitShapeNames; }

struct Particle {
    vec3 position{0.f};
    vec3 velocity{0.f};
    float size = 1;
    Color color;
    float age = 0;  // seconds since emission
    float lifetime = 1;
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
    float shapeRadius = 1;   // sphere radius, or the radius of the cone's base disc
    float coneAngle = 25;    // degrees between the cone's axis (+Z) and its rim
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
    void clear() { state_.value.particles.clear(); }
    // True from play() until stop(), or for a non-looping effect until its last particle is gone.
    bool isPlaying() const { return state_.value.playing; }
    bool isEmitting() const { return state_.value.emitting; }
    float time() const { return state_.value.time; }  // within the current cycle

    std::span<const Particle> particles() const { return state_.value.particles; }
    std::size_t particleCount() const { return state_.value.particles.size(); }

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    friend class GraphicsRegistry;
    struct State {
        std::vector<Particle> particles;
        bool playing = false;
        bool emitting = false;
        bool burstDue = false;
        float time = 0;
        float emitCarry = 0;  // fraction of a particle owed by the continuous rate
        std::uint64_t rng = 0;
        bool seeded = false;
    };
    void emit(int count);
    float random01();
    State& s() { return state_.value; }

    detail::Fresh<State> state_;
    detail::Fresh<detail::ListIndex> listIndex_;
};

}  // namespace eng
