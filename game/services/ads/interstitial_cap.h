// How often interstitials may show, whichever screen asks for them: the settings' "interstitials"
// (at most one per so many seconds of real time, none before the player's first levels are behind
// them, and on the pause screen only when the settings allow it). The facade asks here before every
// interstitial request reaches a network, and tells it when one went up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace VornaPkg {

// Where an interstitial is asked for.
enum class InterstitialPlacement { Pause, LevelWin, LevelFail, OpenApp, Exit, Other };
std::string_view placementName(InterstitialPlacement at);

struct InterstitialCapSettings {
    float minSecondsApart = 90.f;  // real seconds from one interstitial shown to the next
    int fromLevel = 3;             // the first level, counted from 1, at which any may show
    bool onPause = false;          // whether the pause screen may show one at all
};

class InterstitialCap {
public:
    // Why a request at `at` is held back, or nothing when it may go to the networks. `level` is
    // the player's level, counted from 0; `realNow` the real seconds since the game started.
    std::optional<std::string> heldBack(const InterstitialCapSettings& settings, InterstitialPlacement at,
                                        int level, double realNow) const;
    // An interstitial went up at `realNow`.
    void shown(double realNow) { lastShown_ = realNow; }

private:
    std::optional<double> lastShown_;
};

}  // namespace VornaPkg
