// Which layers of the arena collide. Enemy tanks are kinematic and steered by the navigation crowd,
// which keeps them on the floor and apart, and pick-ups are kinematic triggers that only the
// player's tank takes: no component reacts to an enemy touching the floor, another enemy or a
// pick-up, nor to a pick-up touching the floor, lava or another pick-up, so Bullet is not asked
// to find those contacts. Queries (rays, sphere tests) see every layer their mask names, whatever
// this says.
#pragma once

namespace eng {
class PhysicsSystem;
}

namespace game {
void configureArenaCollisions(eng::PhysicsSystem& physics);
}  // namespace game
