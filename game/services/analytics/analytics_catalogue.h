// Every progression text the game reports, in one place. Screens quote these constants (or the
// functions that append a number) instead of spelling the texts themselves: analytics dashboards
// match on the exact text, trailing spaces and odd spellings included.
//   analytics::progression(analytics::Status::Start, analytics::text::OpenPauseOnLevel(sm->LevelTeller));
// A "level" number is the zero-based index of the regular level (LevelTeller), unless noted.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "game/services/analytics/analytics_events.h"

namespace analytics::text {

// A literal followed directly by a decimal integer (no leading zeros, no separator of its own).
inline std::string withNumber(std::string_view literal, int n) {
    return std::string(literal) + std::to_string(n);
}

// Loading screen.
inline constexpr std::string_view PluginCheckLoadingScreen = "PluginCheck Loading Screen";
inline constexpr std::string_view ToGamePlayLoadingScreen = "To GamePlay Loading Screen";

// Offer countdown of the level fail screen ran out.
inline constexpr std::string_view FailChallangeLevelDueToLessBullets =
    "Fail Challange Level Due To Less Bullets";
inline constexpr std::string_view kDueToLessBulletsFailLevel = "Due To Less Bullets Fail Level ";
inline std::string DueToLessBulletsFailLevel(int level) {
    return withNumber(kDueToLessBulletsFailLevel, level);
}
inline constexpr std::string_view FailChallangeLevelDueToLessHealth =
    "Fail Challange Level Due To Less Health";
inline constexpr std::string_view kDueToLessHealthFailLevel = "Due To Less Health Fail Level ";
inline std::string DueToLessHealthFailLevel(int level) {
    return withNumber(kDueToLessHealthFailLevel, level);
}

// Pause screen.
inline constexpr std::string_view kOpenPauseOnLevel = "Open Pause On Level ";
inline std::string OpenPauseOnLevel(int level) {
    return withNumber(kOpenPauseOnLevel, level);
}
inline constexpr std::string_view JoyStickShootSelected = "Joy Stick Shoot Selected";
inline constexpr std::string_view TouchShootSelected = "Touch Shoot Selected";
inline constexpr std::string_view kResumeOnLevel = "Resume On Level ";
inline std::string ResumeOnLevel(int level) {
    return withNumber(kResumeOnLevel, level);
}
inline constexpr std::string_view kPauseToMainMenuFromLevel = "Pause To Main Menu From Level ";
inline std::string PauseToMainMenuFromLevel(int level) {
    return withNumber(kPauseToMainMenuFromLevel, level);
}

// Garage.
inline constexpr std::string_view OnTankSelection = "On Tank Selection";
inline constexpr std::string_view OnGameStartButtonClick = "On Game Start Button Click";
inline constexpr std::string_view TankSelectionToLevelSelection = "Tank Selection To Level Selection";
inline constexpr std::string_view OnBuyTankButtonClick = "On Buy Tank Button Click";
inline constexpr std::string_view NotEnoughCashToCustomizeTank = "Not Enough Cash To Customize Tank";
inline constexpr std::string_view SuccessfullyCustomizeTheTank = "Successfully Customize the Tank";
inline constexpr std::string_view BuyHull = "Buy Hull!!";
inline constexpr std::string_view BuyTurret = "Buy turret!!";
inline constexpr std::string_view BuyColor = "Buy color!!";

// Main menu.
inline constexpr std::string_view OnPlayButtonClick = "On Play Button Click";
inline constexpr std::string_view OnSettingButtonClick = "On Setting Button Click";
inline constexpr std::string_view OnQuitButtonClick = "On Quit Button Click";
inline constexpr std::string_view OnInfoButtonClick = "On Info Button Click";
inline constexpr std::string_view OnDailyTaskButtonClick = "On Daily Task Button Click";
inline constexpr std::string_view ClaimDailyReward = "Claim DailyReward";

// Level selection: `button` is the zero-based index of the pressed level button.
inline constexpr std::string_view OnLevelSelection = "On Level Selection";
inline constexpr std::string_view kLevelLoadedPrefix = "Level ";
inline constexpr std::string_view kLevelLoadedSuffix = " Loaded!!";
inline std::string LevelLoaded(int button) {
    return withNumber(kLevelLoadedPrefix, button) + std::string(kLevelLoadedSuffix);
}

// Level complete screen. A won challenge appends the stored "BonusLevels", with no space.
inline constexpr std::string_view kCompleteChallangeLevel = "Complete Challange Level";
inline std::string CompleteChallangeLevel(int bonusLevels) {
    return withNumber(kCompleteChallangeLevel, bonusLevels);
}
inline constexpr std::string_view kCompleteLevel = "Complete Level ";
inline std::string CompleteLevel(int level) {
    return withNumber(kCompleteLevel, level);
}
inline constexpr std::string_view kSkipDoubleRewardFromLevel = "Skip Double Reward From Level ";
inline std::string SkipDoubleRewardFromLevel(int level) {
    return withNumber(kSkipDoubleRewardFromLevel, level);
}
inline constexpr std::string_view kOnDoubleRewardButtonClickOnLevel =
    "On Double Reward Button Click On Level ";
inline std::string OnDoubleRewardButtonClickOnLevel(int level) {
    return withNumber(kOnDoubleRewardButtonClickOnLevel, level);
}
// The index before the next-level action raises it.
inline constexpr std::string_view kOnNextLevelButtonClickFromLevel = "On Next Level Button Click From Level ";
inline std::string OnNextLevelButtonClickFromLevel(int level) {
    return withNumber(kOnNextLevelButtonClickFromLevel, level);
}
// Also the level fail screen's main-menu action.
inline constexpr std::string_view kGamePlayToMainMenuFromLevel = "GamePlay To Main Menu From Level ";
inline std::string GamePlayToMainMenuFromLevel(int level) {
    return withNumber(kGamePlayToMainMenuFromLevel, level);
}

// Level fail screen.
inline constexpr std::string_view kOnReviveButtonClickOnLevel = "On Revive Button Click On Level ";
inline std::string OnReviveButtonClickOnLevel(int level) {
    return withNumber(kOnReviveButtonClickOnLevel, level);
}
inline constexpr std::string_view kOnMoreBulletButtonClickOnLevel = "On More Bullet Button Click On Level ";
inline std::string OnMoreBulletButtonClickOnLevel(int level) {
    return withNumber(kOnMoreBulletButtonClickOnLevel, level);
}
inline constexpr std::string_view kRetryOnLevel = "Retry on Level ";
inline std::string RetryOnLevel(int level) {
    return withNumber(kRetryOnLevel, level);
}
inline constexpr std::string_view kGamePlayToTankSelectionFromLevel =
    "GamePlay To Tank Selection From Level ";
inline std::string GamePlayToTankSelectionFromLevel(int level) {
    return withNumber(kGamePlayToTankSelectionFromLevel, level);
}

// Dialog screen.
inline constexpr std::string_view DoubleRewardPanelOpen = "Double Reward Panel Open";
inline constexpr std::string_view GetCashRewardPanelOpen = "Get Cash Reward Panel Open";
inline constexpr std::string_view DailyChallengePanelOpen = "Daily Challenge Panel Open";
inline constexpr std::string_view OnGetCashRewardAdButtonClick = "On Get Cash Reward Ad Button Click";
inline constexpr std::string_view StartChallangeLevel = "Start Challange Level";
inline constexpr std::string_view ChallangeToMainMenu =
    "Challange To Main Menu ";  // the trailing space is sent

// Daily buttons.
inline constexpr std::string_view DailyChallangeAvailable =
    "Daily Challange Available ";  // trailing space sent
inline constexpr std::string_view DailyRewardAvailable = "Daily Reward Available";

// Reward dispatch of the ad service, when an earned rewarded video is paid.
inline constexpr std::string_view DoubleCashRewardGranted = "Double Cash Reward Granted";
inline constexpr std::string_view RevivePlayerRewardGranted = "Revive Player Reward Granted";
inline constexpr std::string_view GiveCashRewardGranted = "Give Cash Reward Granted";
inline constexpr std::string_view MoreBulletsRewardGranted = "More Bullets Reward Granted";

// The ad package's own level events: "Level" and the one-based level number, no space.
inline constexpr std::string_view kPackageLevel = "Level";
inline std::string PackageLevel(int selectedLvl) {
    return withNumber(kPackageLevel, selectedLvl + 1);
}

// Custom events of the engine's analytics service (level manager): name "Episode" and the stored
// number, one entry keyed Started (a level begins), Completed (a regular level won) or Failed, whose
// value counts levels from 1.
inline constexpr std::string_view kEpisode = "Episode";
inline constexpr std::string_view EpisodeStarted = "Started";
inline constexpr std::string_view EpisodeCompleted = "Completed";
inline constexpr std::string_view EpisodeFailed = "Failed";
inline std::string EpisodeName(int stored) {
    return withNumber(kEpisode, stored);
}
inline std::string EpisodeLevel(int levelIndex) {
    return withNumber("Level ", levelIndex + 1);
}
// The parameter of the package's gameplay custom event.
inline constexpr std::string_view LevelIndexParam = "level_index";

// The whole catalogue as one table, for tools and tests: what is appended to each literal.
// PackageLevel: MyGlobalValues::selectedLvl + 1.
enum class Appended { Nothing, Level, LevelButton, BonusLevels, PackageLevel };
struct Entry {
    std::string_view screen;
    std::string_view moment;
    Status status;
    std::string_view literal;
    Appended appended = Appended::Nothing;
    std::string_view after = {};  // text that follows the number ("Level " k " Loaded!!")
};
std::span<const Entry> catalogue();
// The text an entry reports for a number (ignored for entries that append nothing).
std::string render(const Entry& entry, int number = 0);

}  // namespace analytics::text
