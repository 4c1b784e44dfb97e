// The world's random draws, all from one seeded generator so that a run with the same seed, content
// and input gives the same result.
#pragma once

#include <cstdint>
#include <random>

#include "engine/core/world.h"

namespace eng {

class Random : public System {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Uniform in [min, max], both ends included.
    float range(float min, float max) {
        if (max < min) std::swap(min, max);
        return min + (max - min) * static_cast<float>(unit());
    }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(engine_() % span));
    }
    // Uniform in [0, 1].
    double unit() { return static_cast<double>(engine_()) / static_cast<double>(std::mt19937_64::max()); }

    // The world's generator, or a process-wide one when the world has none.
    static Random& of(World* world);

private:
    std::mt19937_64 engine_;
};

inline Random& Random::of(World* world) {
    if (world)
        if (Random* r = world->system<Random>()) return *r;
    static Random fallback(1);
    return fallback;
}

}  // namespace eng
