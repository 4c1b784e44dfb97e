// Small helpers shared by the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace gfx_test {

// Compares by straight-line distance, with eps itself still passing; a NaN component makes the
// comparison false and so counts as a failure.
inline ::testing::AssertionResult near(eng::vec3 a, eng::vec3 b, float eps = 1e-4f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Zero or negative frames steps nothing.
inline void run(eng::World& world, int frames, float dt) {
    for (int i = 0; i < frames; ++i) world.step(dt);
}

}  // namespace gfx_test
