/*
 * Copies the level's statistics once in start and then plays them back. update turns the real time
 * since opening into a progress from 0 to 1, show writes the numbers for that progress, and the
 * stars are switched on one after another. Real time is used so that the count runs even when game
 * time is slowed or stopped. keepBest stores the stars that BestStars later reads under the same
 * numbered key.
 */
#include "game/menus/level_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/level/level_stats.h"
#include "game/menus/screen_helpers.h"

// With thresholds 0.4 and 0.7, a health of 0.5 gives 1 + 1 + 0 = 2 stars. The order of the
// thresholds does not matter, and the clamp holds the result at 3 however many are met.
int LevelResult::starsFor(float health, const std::vector<float>& thresholds) {
    int stars = 1;
    // A hair of slack: a bar worn down by tenths lands a rounding error short of 0.7.
    for (float t : thresholds) stars += health + 1e-4f >= t ? 1 : 0;
    return std::clamp(stars, 1, 3);
}

// Writes only on an improvement: with 2 kept and 1 won it returns 2 and leaves the store alone.
int LevelResult::keepBest(int level, int stars) {
    const std::string key = keys::numbered(keys::LevelStars, level);
    const int best = std::max(GameConstants::GetContant(key), stars);
    if (best != GameConstants::GetContant(key)) GameConstants::SetContant(key, best);
    return best;
}

// Fractions are cut and negative times count as 0: 125.9 gives 125, shown as "2:05". There is no
// hours part, so 3600 reads "60:00".
std::string LevelResult::clock(float seconds) {
    const int s = std::max(0, static_cast<int>(std::floor(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
    return text;
}

void LevelResult::start() {
    ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
    if (const LevelStats* stats = gm ? gm->levelStats() : nullptr) {
        destroyed_ = stats->EnemiesDestroyed();
        total_ = stats->TotalAlive;
        shots_ = stats->ShotsFired();
        accuracy_ = static_cast<int>(std::lround(stats->Accuracy() * 100.f));
        seconds_ = stats->PlaySeconds();
    }
    for (const auto& star : Stars)
        if (star) star->setActive(false);
    // A screen without Stars rates nothing and so stores nothing. A missing health bar counts as
    // full health.
    if (!Stars.empty()) {
        const float health =
            gm && gm->hUDClass && gm->hUDClass->PlayerHealth ? gm->hUDClass->PlayerHealth->fillAmount() : 1.f;
        stars_ = starsFor(health, StarHealth);
        ZuvScreensManager* sm = screens();
        // Only regular levels keep a record; a daily challenge win must not be stored under the
        // LevelTeller number.
        if (sm && sm->LevelToLoad == "RealGamePlay") keepBest(sm->LevelTeller, stars_);
    }
    openedAt_ = world().time().realTime();
    counting_ = true;
    show(0.f);
}

void LevelResult::update() {
    const auto since = static_cast<float>(world().time().realTime() - openedAt_);
    if (counting_) {
        // A count time of 0 or less jumps to the end instead of dividing by it.
        const float progress = countSeconds > 0.f ? since / countSeconds : 1.f;
        show(std::min(1.f, progress));
        counting_ = progress < 1.f;
    }
    // The stars come after the count has had a moment, one by one.
    while (starsShown_ < stars_ && starsShown_ < static_cast<int>(Stars.size()) &&
           since >= 0.35f + starInterval * static_cast<float>(starsShown_)) {
        // The loop catches up after a long frame, and an empty slot still uses its turn. With the
        // default interval the stars fall due at 0.35, 0.65 and 0.95 seconds.
        if (const auto& star = Stars[static_cast<std::size_t>(starsShown_)]) star->setActive(true);
        ++starsShown_;
    }
}

// Halfway through, e is 1 - 0.5 * 0.5 = 0.75, so a count of 12 shows 9. The total is written in
// full from the start.
void LevelResult::show(float progress) {
    // Eased, so that the last numbers settle slowly; the end shows the exact values.
    const float e = progress >= 1.f ? 1.f : 1.f - (1.f - progress) * (1.f - progress);
    auto part = [e](int n) { return static_cast<int>(std::floor(static_cast<float>(n) * e)); };
    if (Enemies) Enemies->setText(std::to_string(part(destroyed_)) + " / " + std::to_string(total_));
    if (Shots) Shots->setText(std::to_string(part(shots_)));
    if (Accuracy) Accuracy->setText(std::to_string(part(accuracy_)) + "%");
    if (Time) Time->setText(clock(progress >= 1.f ? seconds_ : seconds_ * e));
}

void BestStars::onEnable() {
    const int best = std::clamp(GameConstants::GetContant(keys::numbered(keys::LevelStars, level)), 1, 3);
    for (std::size_t k = 0; k < Stars.size(); ++k)
        if (Stars[k]) Stars[k]->sprite = static_cast<int>(k) < best ? Earned : Missing;
}
