/*
 * Weighs the placement, the player's level and the time since the last interstitial, and returns
 * the first reason to hold a request back, worded for the log, or nothing.
 */
#include "game/services/ads/interstitial_cap.h"

#include <cmath>

namespace VornaPkg {

std::string_view placementName(InterstitialPlacement at) {
    switch (at) {
    case InterstitialPlacement::Pause: return "pause";
    case InterstitialPlacement::LevelWin: return "level win";
    case InterstitialPlacement::LevelFail: return "level fail";
    case InterstitialPlacement::OpenApp: return "open app";
    case InterstitialPlacement::Exit: return "exit";
    case InterstitialPlacement::Other: break;
    }
    return "other";
}

std::optional<std::string> InterstitialCap::heldBack(const InterstitialCapSettings& settings,
                                                     InterstitialPlacement at, int level,
                                                     double realNow) const {
    if (at == InterstitialPlacement::Pause && !settings.onPause) return "none on the pause screen";
    // level counts from 0 and fromLevel from 1: with fromLevel 3, level 1 gives 2 and is held
    // back, level 2 gives 3 and passes.
    if (level + 1 < settings.fromLevel)
        return "none before level " + std::to_string(settings.fromLevel) + " (the player is at level " +
               std::to_string(level + 1) + ")";
    // Until shown() has been called this rule holds nothing back; a gap of exactly minSecondsApart
    // passes.
    if (lastShown_ && realNow - *lastShown_ < static_cast<double>(settings.minSecondsApart)) {
        const long long ago = std::llround(realNow - *lastShown_);
        return "one was shown " + std::to_string(ago) + " s ago";
    }
    return std::nullopt;
}

}  // namespace VornaPkg
