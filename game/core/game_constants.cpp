#include "game/core/game_constants.h"

#include <cstdint>

#include "engine/store/store_system.h"

bool GameConstants::NoDamage = false;
bool GameConstants::OpenGame = false;

eng::Store& GameConstants::store() {
    return eng::StoreSystem::current();
}

void GameConstants::SetContant(std::string_view name, int num) {
    store().setInt(name, num);
}

int GameConstants::GetContant(std::string_view name) {
    return store().getInt(name, 0);
}

void GameConstants::ChangeConstant(std::string_view name, int change) {
    // Saturates instead of overflowing (a tampered balance near the limit).
    long long sum = static_cast<long long>(store().getInt(name, 0)) + change;
    // The sum is made in 64 bits, so it can be compared before narrowing: 2147483640 + 10 is
    // stored as 2147483647.
    if (sum > INT32_MAX) sum = INT32_MAX;
    if (sum < INT32_MIN) sum = INT32_MIN;
    store().setInt(name, static_cast<int>(sum));
}
