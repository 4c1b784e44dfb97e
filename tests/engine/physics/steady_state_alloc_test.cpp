// Counts heap allocations, both C++ ones and Bullet's own (through its allocator hook), while a
// busy world steps and answers queries with nothing added or removed.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_bodies.h"

namespace {
// Both atomics are constant-initialized, so an operator new that runs during static
// initialization, before main, already finds valid values. Relaxed order is enough because no
// other data is published through them.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* countedMalloc(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure below, so an empty request
    // asks for one byte.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(a);
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100
    // bytes at alignment 64 become 163 / 64 * 64 = 128.
    void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
    if (!p) throw std::bad_alloc();
    return p;
}
// Goes straight to malloc and not through operator new, so a Bullet allocation is counted once. A
// failure comes back as null, not as an exception.
void* bulletAlloc(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}
}  // namespace

// Every form is replaced so that allocation and release always pair up, also under ASan.
void* operator new(std::size_t n) {
    return countedMalloc(n);
}
void* operator new[](std::size_t n) {
    return countedMalloc(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // The nothrow form must report failure as null, and being noexcept it would end the program if
    // bad_alloc got out.
    try {
        return countedMalloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return countedMalloc(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) {
    return countedAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return countedAligned(n, a);
}
// free releases memory from both malloc and aligned_alloc, so every delete form can have the same
// body and ignore size and alignment.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace eng::phys {
namespace {

using namespace test;

TEST(PhysicsSteadyState, StepsAndQueriesAllocateNothing) {
    // Set before the world exists, and the inner block ends the world before the hooks are reset,
    // so each Bullet block is freed by the partner of the function that made it.
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    {
        PhysicsWorld w;
        w.addBody(box({0, -0.5f, 0}, {30, 0.5f, 30}));
        // Four walls form a square: i = 0 and 2 stand at z = 12 and -12, i = 1 and 3 at x = 12 and
        // -12.
        for (int i = 0; i < 4; ++i) {
            const float s = i < 2 ? 1.f : -1.f;
            const glm::vec3 at = i % 2 ? glm::vec3(s * 12.f, 1, 0) : glm::vec3(0, 1, s * 12.f);
            const glm::vec3 half = i % 2 ? glm::vec3(0.5f, 1, 12) : glm::vec3(12, 1, 0.5f);
            w.addBody(box(at, half, BodyKind::Static, 1));
        }
        w.addBody(meshBody(groundMesh(3.f, 4, 0.2f)));
        w.addBody(trigger(box({5, 1, 5}, glm::vec3(2.f))));
        for (int i = 0; i < 20; ++i)
            w.addBody(
                box({-8.f + 0.8f * static_cast<float>(i), 0.5f, -4.f}, glm::vec3(0.35f), BodyKind::Dynamic));
        std::vector<BodyId> shells;
        // All shells start on one spot; frame() spreads them out before the first step.
        for (int i = 0; i < 50; ++i)
            shells.push_back(w.addBody(sphere({0, 1, 0}, 0.15f, BodyKind::Kinematic, 2)));

        std::vector<BodyId> found;
        // Reserved up front, and clear() keeps the capacity, so the test's own vector does not
        // allocate while counting. The world holds 77 bodies, well under 256.
        found.reserve(256);
        long hits = 0;
        // Shells circle through the walls, the trigger and the crates; one lap is 100 steps.
        auto frame = [&](int n) {
            for (std::size_t i = 0; i < shells.size(); ++i) {
                // Radii run from 3 to 12.8, so the outermost shells cross the walls while the
                // inner ones stay inside.
                const float r = 3.f + 0.2f * static_cast<float>(i);
                const float a = 0.0628318f * static_cast<float>(n) + 0.3f * static_cast<float>(i);
                w.setPose(shells[i], {{r * std::cos(a), 0.5f, r * std::sin(a)}});
            }
            w.step(kDt);
            for (int k = 0; k < 10; ++k) {
                const float a = 0.6f * static_cast<float>(k);
                hits += w.raycast({0, 0.5f, 0}, {std::cos(a), 0, std::sin(a)}, 50.f, kAllLayers).has_value();
            }
            found.clear();
            w.overlapSphere({0, 0.5f, 0}, 6.f, kAllLayers, found);
            hits += w.checkSphere({5, 1, 5}, 0.5f, kAllLayers, true);
            hits += static_cast<long>(w.beganThisStep().size());
        };
        // Three laps of warm-up let buffers grow to the size this motion needs. The counted 200
        // frames go on from n = 300, so they repeat the same laps without a jump.
        for (int n = 0; n < 300; ++n) frame(n);
        allocations = 0;
        counting = true;
        for (int n = 300; n < 500; ++n) frame(n);
        // Switched off before the checks, whose own allocations must not count.
        counting = false;
        EXPECT_EQ(allocations.load(), 0);
        // Shows the queries and contacts really found something; a world where nothing happens
        // would also allocate nothing.
        EXPECT_GT(hits, 0);
        EXPECT_FALSE(found.empty());
    }
    btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace eng::phys
