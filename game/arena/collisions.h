// Which layers of the arena collide. Enemy tanks are kinematic and steered by the navigation agents,
// which keeps them on the floor and apart; pick-ups are kinematic triggers that only the player's
// tank takes; shells strike solid bodies only, and the hazards' volumes (lava, barrel blasts) are
// triggers that hurt tanks. So no component reacts to an enemy touching the floor, another enemy
// or a pick-up, to a pick-up touching the floor, a hazard or another pick-up, or to a shell flying
// through a hazard, and Bullet is not asked to find those contacts. Queries (rays, sphere tests)
// see every layer their mask names, whatever this says.
#pragma once

namespace eng {
class PhysicsSystem;
}

namespace game {
void configureArenaCollisions(eng::PhysicsSystem& physics);
}  // namespace game
