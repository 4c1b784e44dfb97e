// The saved progress and settings: three integer operations over the engine's store, and two flags
// that live for the run only. Keys are listed in keys.h.
#pragma once

#include <string_view>

namespace eng {
class Store;
}

class GameConstants {
public:
    GameConstants() = delete;

    static void SetContant(std::string_view name, int num);
    static int GetContant(std::string_view name);  // 0 when absent
    static void ChangeConstant(std::string_view name, int change);

    // The store the game is using (the current world's).
    static eng::Store& store();

    // True while the player's shield is up: hits are ignored. Set by shields, never stored.
    static bool NoDamage;
    // Set the first time the screen-flow manager starts in a run.
    static bool OpenGame;
};
