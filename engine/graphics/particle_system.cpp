#include "engine/graphics/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {

namespace {
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

float ParticleSystem::random01() {
    return static_cast<float>(splitMix(s().rng) >> 40) * (1.f / 16777216.f);  // 24 bits: [0, 1)
}

void ParticleSystem::onEnable() {
    GraphicsRegistry::enlist(*this);
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    GraphicsRegistry::delist(*this);
    stop(true);
}

void ParticleSystem::play() {
    State& st = s();
    if (st.emitting) return;
    st.playing = true;
    st.emitting = true;
    st.burstDue = true;
    st.time = 0;
    st.emitCarry = 0;
}

void ParticleSystem::stop(bool clearParticles) {
    State& st = s();
    st.playing = false;
    st.emitting = false;
    st.burstDue = false;
    if (clearParticles) st.particles.clear();
}

void ParticleSystem::emit(int count) {
    State& st = s();
    int room = std::max(0, maxParticles - static_cast<int>(st.particles.size()));
    count = std::min(count, room);
    if (count <= 0) return;
    if (!st.seeded) {  // at first use, so that a seed set after the component was added counts
        st.rng = static_cast<std::uint64_t>(static_cast<std::uint32_t>(randomSeed));
        st.seeded = true;
    }
    const vec3 origin = transform().position();
    const quat rotation = transform().rotation();
    for (int i = 0; i < count; ++i) {
        Particle p;
        vec3 offset, direction;
        if (shape == EmitShape::Sphere) {
            // Uniform direction; uniform within the ball's volume.
            float z = random01() * 2.f - 1.f;
            float a = random01() * 2.f * kPi;
            float r = std::sqrt(std::max(0.f, 1.f - z * z));
            direction = vec3(r * std::cos(a), r * std::sin(a), z);
            offset = direction * (shapeRadius * std::cbrt(random01()));
        } else {
            // A point on the base disc; the further out, the more the direction tilts to the rim.
            float a = random01() * 2.f * kPi;
            float d = std::sqrt(random01());
            float tilt = d * coneAngle * kDegToRad;
            vec3 radial(std::cos(a), std::sin(a), 0.f);
            offset = rotation * (radial * (d * shapeRadius));
            direction = rotation * vec3(radial.x * std::sin(tilt), radial.y * std::sin(tilt), std::cos(tilt));
        }
        p.position = origin + offset;
        p.velocity = direction * startSpeed;
        p.size = startSize;
        p.color = startColor;
        p.lifetime = startLifetime;
        st.particles.push_back(p);
    }
}

void ParticleSystem::update() {
    State& st = s();
    if (!st.playing && st.particles.empty()) return;  // idle: nothing to age, move or emit
    const float dt = world().time().deltaTime();
    if (dt <= 0.f) return;  // paused: everything holds still

    const vec3 fall(0.f, -9.81f * gravity * dt, 0.f);
    std::erase_if(st.particles, [dt](Particle& p) {
        p.age += dt;
        return p.age >= p.lifetime;
    });
    for (Particle& p : st.particles) {
        p.velocity += fall;
        p.position += p.velocity * dt;
    }

    if (st.emitting) {
        if (st.burstDue) {
            emit(burstCount);
            st.burstDue = false;
        }
        st.time += dt;
        st.emitCarry += emissionRate * dt;
        int n = static_cast<int>(st.emitCarry);
        st.emitCarry -= static_cast<float>(n);
        emit(n);
        if (st.time >= duration) {
            if (looping && duration > 0.f) {
                st.time = std::fmod(st.time, duration);
                emit(burstCount);  // the next cycle's burst
            } else {
                st.emitting = false;
            }
        }
    }
    if (!st.emitting && st.particles.empty()) st.playing = false;
}

}  // namespace eng
