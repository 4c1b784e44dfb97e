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
// Past this many seconds the clock starts again at 0 (a float keeps a tenth of a millisecond here).
constexpr float kClockSpan = 1024.f;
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
    if (clearParticles) clear();
}

void ParticleSystem::clear() {
    State& st = s();
    st.particles.clear();
    st.head = 0;
    st.clock = 0;
    st.lastDeath = 0;
    st.diesInOrder = true;
}

void ParticleSystem::emit(int count) {
    State& st = s();
    int room = std::max(0, maxParticles - static_cast<int>(particleCount()));
    count = std::min(count, room);
    if (count <= 0) return;
    if (!st.seeded) {  // at first use, so that a seed set after the component was added counts
        st.rng = static_cast<std::uint64_t>(static_cast<std::uint32_t>(randomSeed));
        st.seeded = true;
    }
    const vec3 origin = transform().position();
    const quat rotation = transform().rotation();
    // A burst lands in one allocation instead of a doubling for every few particles.
    const std::size_t need = st.particles.size() + static_cast<std::size_t>(count);
    if (need > st.particles.capacity()) st.particles.reserve(std::max(need, 2 * st.particles.capacity()));
    for (int i = 0; i < count; ++i) {
        Particle p;
        vec3 offset, direction;
        if (shape == EmitShape::Sphere) {
            // Uniform within the ball's volume, flying straight out from its centre: a point of the
            // cube round the ball, drawn again until it lies inside (a little over half do). That
            // costs less than a cube root and a sine and cosine.
            vec3 q;
            float q2;
            do {
                q.x = random01() * 2.f - 1.f;  // one draw per statement: the order is the seed's
                q.y = random01() * 2.f - 1.f;
                q.z = random01() * 2.f - 1.f;
                q2 = glm::dot(q, q);
            } while (q2 > 1.f || q2 < 1e-12f);
            direction = q / std::sqrt(q2);
            offset = q * shapeRadius;
        } else {
            // A point on the base disc; the further out, the more the direction tilts to the rim.
            float a = random01() * 2.f * kPi;
            float d = std::sqrt(random01());
            float tilt = d * coneAngle * kDegToRad;
            vec3 radial(std::cos(a), std::sin(a), 0.f);
            offset = rotation * (radial * (d * shapeRadius));
            direction = rotation * vec3(radial.x * std::sin(tilt), radial.y * std::sin(tilt), std::cos(tilt));
        }
        p.origin = origin + offset;
        p.velocity = direction * startSpeed;
        p.fall = 9.81f * gravity;
        p.size = startSize;
        p.color = startColor;
        p.born = st.clock;
        p.lifetime = startLifetime;
        st.particles.push_back(p);
    }
    const float death = st.clock + startLifetime;
    if (death < st.lastDeath) st.diesInOrder = false;
    st.lastDeath = std::max(st.lastDeath, death);
}

// Drops the particles whose life is over. While they die in the order they were launched (one
// lifetime for all, the usual case), that is a look at the oldest few.
void ParticleSystem::retire() {
    State& st = s();
    const float now = st.clock;
    auto dead = [now](const Particle& p) { return now - p.born >= p.lifetime; };
    if (st.diesInOrder) {
        while (st.head < st.particles.size() && dead(st.particles[st.head])) ++st.head;
        if (st.head == st.particles.size()) {
            clear();
        } else if (st.head > 64 && st.head * 2 > st.particles.size()) {
            st.particles.erase(st.particles.begin(),
                               st.particles.begin() + static_cast<std::ptrdiff_t>(st.head));
            st.head = 0;
        }
    } else {
        std::erase_if(st.particles, dead);  // those before head died earlier
        st.head = 0;
        if (st.particles.empty()) clear();
    }
}

void ParticleSystem::update() {
    State& st = s();
    if (!st.playing && particleCount() == 0) return;  // idle: nothing to age, move or emit
    const float dt = world().time().deltaTime();
    if (dt <= 0.f) return;  // paused: everything holds still

    st.clock += dt;
    if (st.clock > kClockSpan) {  // an effect that never empties: keep the clock's float fine
        for (Particle& p : st.particles) p.born -= st.clock;
        st.lastDeath -= st.clock;
        st.clock = 0;
    }
    retire();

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
    if (!st.emitting && particleCount() == 0) st.playing = false;
}

}  // namespace eng
