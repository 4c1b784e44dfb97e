/*
 * Compares the fill on show with the saved tank's every frame, so the bars follow a purchase
 * without being told.
 */
#include "game/garage/stat_bar.h"

#include <cmath>

#include "game/core/game_constants.h"
#include "game/core/keys.h"

int StatBar::steps(float fill) {
    // Rounds because the float division may land just under a whole number: 0.7 must give 3, not
    // 2.
    return static_cast<int>(std::lround((fill - 0.4f) / 0.1f));
}

float StatBar::savedFill() const {
    const int saved =
        GameConstants::GetContant(part == "turret" ? keys::SelectedTankTurrent : keys::SelectedTankHull);
    return 0.4f + 0.1f * static_cast<float>(saved >= 1 ? saved : 1);  // nothing saved yet: model 1
}

void StatBar::start() {
    // Taken before lateUpdate() first recolours `source`.
    if (source) own_ = source->color;
}

void StatBar::lateUpdate() {
    if (!source) return;
    const float shown = source->fillAmount(), saved = savedFill();
    // Shown 0.5 against saved 0.7 gives 1 - 3 = -2.
    const int change = steps(shown) - steps(saved);
    source->color = change > 0 ? gain : own_;
    if (over) {
        over->color = own_;
        over->setFillAmount(change > 0 ? saved : 0.f);
    }
    if (under) {
        under->color = loss;
        under->setFillAmount(change < 0 ? saved : 0.f);
    }
    if (delta) {
        delta->setText(change == 0 ? "" : (change > 0 ? "+" : "") + std::to_string(change));
        delta->color = change > 0 ? gain : loss;
    }
}
