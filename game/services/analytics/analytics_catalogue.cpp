/*
 * Lists the progression texts as one constant table and rebuilds the exact text of any row. Rows
 * reuse the constants that the header's text functions use, so a changed literal reaches both.
 * catalogue() exposes the rows, and render() combines a row with a number according to its
 * Appended kind. Nothing is sent from here: a row describes a report, and adding one does not make
 * a screen send it.
 */
#include "game/services/analytics/analytics_catalogue.h"

namespace analytics::text {

namespace {
using enum Status;
using A = Appended;

// Columns are screen, moment, status, literal, kind of number and trailing text; the last two
// default to nothing. Start also serves for plain clicks and notices, while Complete and Fail mark
// level outcomes. A text alone does not identify a row: kGamePlayToMainMenuFromLevel appears under
// two screens, and the three package rows differ only in moment and status.
constexpr Entry kCatalogue[] = {
    {"loading", "first frame in PluginCheck", Start, PluginCheckLoadingScreen},
    {"loading", "first frame elsewhere", Start, ToGamePlayLoadingScreen},

    {"fail countdown", "out of ammunition, challenge", Fail, FailChallangeLevelDueToLessBullets},
    {"fail countdown", "out of ammunition, regular level", Fail, kDueToLessBulletsFailLevel, A::Level},
    {"fail countdown", "tank destroyed, challenge", Fail, FailChallangeLevelDueToLessHealth},
    {"fail countdown", "tank destroyed, regular level", Fail, kDueToLessHealthFailLevel, A::Level},

    {"pause", "first frame", Start, kOpenPauseOnLevel, A::Level},
    {"pause", "joystick shooting", Start, JoyStickShootSelected},
    {"pause", "touch shooting", Start, TouchShootSelected},
    {"pause", "resume", Start, kResumeOnLevel, A::Level},
    {"pause", "main menu", Start, kPauseToMainMenuFromLevel, A::Level},

    {"garage", "first frame", Start, OnTankSelection},
    {"garage", "start", Start, OnGameStartButtonClick},
    {"garage", "back to level selection", Start, TankSelectionToLevelSelection},
    {"garage", "buy pressed", Start, OnBuyTankButtonClick},
    {"garage", "buy, not enough coins", Start, NotEnoughCashToCustomizeTank},
    {"garage", "buy, bought", Start, SuccessfullyCustomizeTheTank},
    {"garage", "bought a hull", Start, BuyHull},
    {"garage", "bought a turret", Start, BuyTurret},
    {"garage", "bought a colour", Start, BuyColor},

    {"main menu", "play", Start, OnPlayButtonClick},
    {"main menu", "settings", Start, OnSettingButtonClick},
    {"main menu", "quit", Start, OnQuitButtonClick},
    {"main menu", "info", Start, OnInfoButtonClick},
    {"main menu", "daily task", Start, OnDailyTaskButtonClick},
    {"main menu", "daily reward claim", Start, ClaimDailyReward},

    {"level selection", "first frame", Start, OnLevelSelection},
    {"level selection", "level button", Start, kLevelLoadedPrefix, A::LevelButton, kLevelLoadedSuffix},

    {"level complete", "first frame, challenge won", Complete, kCompleteChallangeLevel, A::BonusLevels},
    {"level complete", "first frame, regular level won", Complete, kCompleteLevel, A::Level},
    {"level complete", "plain reward collected", Start, kSkipDoubleRewardFromLevel, A::Level},
    {"level complete", "doubled reward requested", Start, kOnDoubleRewardButtonClickOnLevel, A::Level},
    {"level complete", "next level", Start, kOnNextLevelButtonClickFromLevel, A::Level},
    {"level complete", "main menu", Start, kGamePlayToMainMenuFromLevel, A::Level},

    {"level fail", "revive requested", Start, kOnReviveButtonClickOnLevel, A::Level},
    {"level fail", "more ammunition requested", Start, kOnMoreBulletButtonClickOnLevel, A::Level},
    {"level fail", "retry", Start, kRetryOnLevel, A::Level},
    {"level fail", "garage", Start, kGamePlayToTankSelectionFromLevel, A::Level},
    {"level fail", "main menu", Start, kGamePlayToMainMenuFromLevel, A::Level},

    {"dialog", "doubled-reward panel shown", Start, DoubleRewardPanelOpen},
    {"dialog", "300-coin panel shown", Start, GetCashRewardPanelOpen},
    {"dialog", "daily challenge panel shown", Start, DailyChallengePanelOpen},
    {"dialog", "300-coin video requested", Start, OnGetCashRewardAdButtonClick},
    {"dialog", "daily challenge started", Start, StartChallangeLevel},
    {"dialog", "closed on the challenge scene", Start, ChallangeToMainMenu},

    {"daily buttons", "challenge available", Start, DailyChallangeAvailable},
    {"daily buttons", "reward available", Start, DailyRewardAvailable},

    {"reward dispatch", "DoubleReward paid", Start, DoubleCashRewardGranted},
    {"reward dispatch", "Revive paid", Start, RevivePlayerRewardGranted},
    {"reward dispatch", "CashReward paid", Start, GiveCashRewardGranted},
    {"reward dispatch", "MoreBullets paid", Start, MoreBulletsRewardGranted},

    {"ad package", "StartEvent", Start, kPackageLevel, A::PackageLevel},
    {"ad package", "CompleteEvent", Complete, kPackageLevel, A::PackageLevel},
    {"ad package", "FailEvent", Fail, kPackageLevel, A::PackageLevel},
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run and copies
// nothing.
std::span<const Entry> catalogue() {
    return kCatalogue;
}

// Pass the raw number, without raising it first. Given 4, a Level row such as kCompleteLevel
// yields "Complete Level 4", while a PackageLevel row yields "Level5".
std::string render(const Entry& entry, int number) {
    if (entry.appended == Appended::Nothing) return std::string(entry.literal);
    // Handled apart because PackageLevel adds the one itself. It also supplies its own literal, so
    // entry.literal is not read for these rows.
    if (entry.appended == Appended::PackageLevel) return PackageLevel(number);
    // Covers Level, LevelButton and BonusLevels. No space is inserted, so any gap comes from the
    // literal: BonusLevels 3 gives "Complete Challange Level3". Only the level button row has
    // trailing text, where 2 gives "Level 2 Loaded!!".
    return withNumber(entry.literal, number) + std::string(entry.after);
}

}  // namespace analytics::text
