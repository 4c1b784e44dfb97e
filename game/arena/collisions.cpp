/*
 * Switches off contacts between fixed pairs of layers, looked up by name, in the physics system it
 * is given. Pairs not in the table keep the setting they already had.
 */
#include "game/arena/collisions.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace game {

void configureArenaCollisions(eng::PhysicsSystem& physics) {
    constexpr std::pair<std::string_view, std::string_view> kApart[] = {
        {"Enemy", "Enemy"},     {"Enemy", "Ground"},   {"Enemy", "PowerUp"}, {"PowerUp", "Ground"},
        {"PowerUp", "PowerUp"}, {"PowerUp", "Hazard"}, {"Shell", "Hazard"}};
    for (const auto& [a, b] : kApart) {
        const int la = eng::Layers::index(a), lb = eng::Layers::index(b);
        // A negative index means an unknown layer. Only this pair is skipped, and if both names
        // are unknown the warning gives the first.
        if (la < 0 || lb < 0) {
            eng::log::warn("physics: no layer named '" + std::string(la < 0 ? a : b) +
                           "'; its pairs collide");
            continue;
        }
        physics.setLayersCollide(la, lb, false);
    }
}

}  // namespace game
