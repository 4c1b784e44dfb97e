// The analytics texts, spelled out here once more as dashboards expect them ("#" is where the number
// goes), against the game's catalogue; and a real level's fail countdown reporting the zero-based
// index of the level being played.
#include "game/services/analytics/analytics_catalogue.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "game/menus/level_fail.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using analytics::Status;
namespace text = analytics::text;

namespace {

// Compares the hand-written list with the game's catalogue in both directions, then plays real
// levels to see that one of these texts is reported with the right number. An entry matches when
// its screen and its rendered text agree; the status is compared only after that. Catalogue
// entries marked PackageLevel are left out of both directions. The list repeats the texts as
// literals, so a text changed in the catalogue has to be changed here too.
struct Expected {
    const char* screen;
    Status status;
    const char* text;
};

// clang-format off
const Expected kExpected[] = {
    {"loading", Status::Start, "PluginCheck Loading Screen"},
    {"loading", Status::Start, "To GamePlay Loading Screen"},
    {"fail countdown", Status::Fail, "Fail Challange Level Due To Less Bullets"},
    {"fail countdown", Status::Fail, "Due To Less Bullets Fail Level #"},
    {"fail countdown", Status::Fail, "Fail Challange Level Due To Less Health"},
    {"fail countdown", Status::Fail, "Due To Less Health Fail Level #"},
    {"pause", Status::Start, "Open Pause On Level #"},
    {"pause", Status::Start, "Joy Stick Shoot Selected"},
    {"pause", Status::Start, "Touch Shoot Selected"},
    {"pause", Status::Start, "Resume On Level #"},
    {"pause", Status::Start, "Pause To Main Menu From Level #"},
    {"garage", Status::Start, "On Tank Selection"},
    {"garage", Status::Start, "On Game Start Button Click"},
    {"garage", Status::Start, "Tank Selection To Level Selection"},
    {"garage", Status::Start, "On Buy Tank Button Click"},
    {"garage", Status::Start, "Not Enough Cash To Customize Tank"},
    {"garage", Status::Start, "Successfully Customize the Tank"},
    {"garage", Status::Start, "Buy Hull!!"},
    {"garage", Status::Start, "Buy turret!!"},
    {"garage", Status::Start, "Buy color!!"},
    {"main menu", Status::Start, "On Play Button Click"},
    {"main menu", Status::Start, "On Setting Button Click"},
    {"main menu", Status::Start, "On Quit Button Click"},
    {"main menu", Status::Start, "On Info Button Click"},
    {"main menu", Status::Start, "On Daily Task Button Click"},
    {"main menu", Status::Start, "Claim DailyReward"},
    {"level selection", Status::Start, "On Level Selection"},
    {"level selection", Status::Start, "Level # Loaded!!"},
    {"level complete", Status::Complete, "Complete Challange Level#"},
    {"level complete", Status::Complete, "Complete Level #"},
    {"level complete", Status::Start, "Skip Double Reward From Level #"},
    {"level complete", Status::Start, "On Double Reward Button Click On Level #"},
    {"level complete", Status::Start, "On Next Level Button Click From Level #"},
    {"level complete", Status::Start, "GamePlay To Main Menu From Level #"},
    {"level fail", Status::Start, "On Revive Button Click On Level #"},
    {"level fail", Status::Start, "On More Bullet Button Click On Level #"},
    {"level fail", Status::Start, "Retry on Level #"},
    {"level fail", Status::Start, "GamePlay To Tank Selection From Level #"},
    {"level fail", Status::Start, "GamePlay To Main Menu From Level #"},
    {"dialog", Status::Start, "Double Reward Panel Open"},
    {"dialog", Status::Start, "Get Cash Reward Panel Open"},
    {"dialog", Status::Start, "Daily Challenge Panel Open"},
    {"dialog", Status::Start, "On Get Cash Reward Ad Button Click"},
    {"dialog", Status::Start, "Start Challange Level"},
    {"dialog", Status::Start, "Challange To Main Menu "},
    {"daily buttons", Status::Start, "Daily Challange Available "},
    {"daily buttons", Status::Start, "Daily Reward Available"},
    {"reward dispatch", Status::Start, "Double Cash Reward Granted"},
    {"reward dispatch", Status::Start, "Revive Player Reward Granted"},
    {"reward dispatch", Status::Start, "Give Cash Reward Granted"},
    {"reward dispatch", Status::Start, "More Bullets Reward Granted"},
};
// clang-format on

std::string fill(std::string_view pattern, int n) {
    // Replaces the first "#" only: "Level # Loaded!!" with 17 becomes "Level 17 Loaded!!". A
    // pattern without "#" comes back unchanged, so such a text must render alike for every number.
    std::string s(pattern);
    if (auto at = s.find('#'); at != std::string::npos) s.replace(at, 1, std::to_string(n));
    return s;
}

}  // namespace

TEST(AnalyticsCatalogue, EveryTextIsInTheCatalogueOnceWithItsStatusAndNumberPlace) {
    // One mark for each catalogue entry, at the same index. The first loop sets the marks, and the
    // last one looks for entries that no expected text has claimed.
    std::vector<bool> matched(text::catalogue().size(), false);
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.text);
        int found = 0;
        for (std::size_t i = 0; i < text::catalogue().size(); ++i) {
            const text::Entry& c = text::catalogue()[i];
            // The screen has to be part of the match because a text may occur on more than one:
            // "GamePlay To Main Menu From Level #" is listed under both level complete and level
            // fail.
            if (c.screen != e.screen || c.appended == text::Appended::PackageLevel) continue;
            // Two numbers, so that a literal with a number baked in cannot pass.
            if (text::render(c, 0) == fill(e.text, 0) && text::render(c, 17) == fill(e.text, 17)) {
                ++found;
                matched[i] = true;
                // The status does not decide the match, so a wrong one is reported as a wrong
                // status and not as a missing text.
                EXPECT_EQ(c.status, e.status);
            }
        }
        // Zero means the text is missing or spelled differently, and two or more that the same
        // screen lists it more than once.
        EXPECT_EQ(found, 1);
    }
    // The other direction: a text added to the catalogue without a line in kExpected fails here,
    // and the message names its screen and text.
    for (std::size_t i = 0; i < matched.size(); ++i) {
        const text::Entry& c = text::catalogue()[i];
        if (c.appended != text::Appended::PackageLevel) {
            EXPECT_TRUE(matched[i]) << "not an expected text: " << c.screen << " / " << text::render(c, 0);
        }
    }
}

namespace {
struct LevelTexts : AdsFixture {};
}  // namespace

TEST_F(LevelTexts, AFailedLevelsCountdownReportsTheZeroBasedLevelIndex) {
    for (int level : {0, 4}) {
        SCOPED_TRACE(level);
        // Booted again for each level, because the pass before ends in a level that has already
        // failed.
        bootToMenu();
        // Must be set before the scene loads, as the level's manager takes its number from here;
        // the check of CurrentLevel below confirms it.
        screens()->LevelTeller = level;
        world().scenes().loadAsync("RealGamePlay");
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        seconds(0.5f);
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->CurrentLevel, level);
        // Drops what the boot and the start of the level reported, so that the counts at the end
        // cover only the failure.
        analyticsSink().clear();
        gm->LevelFailed();  // the tank was destroyed
        seconds(2.1f);      // the fail screen comes up
        // Looked up only after the wait, since the fail screen is not there at the moment the
        // level fails.
        LevelFailScript* fail = liveFailScreen();
        ASSERT_NE(fail, nullptr);
        ASSERT_TRUE(fail->RevivePanel);
        fail->RevivePanel->setActive(true);  // its revive offer, as the fail screen shows it
        seconds(10.5f);                      // the offer runs out
        EXPECT_EQ(progressionCount(text::DueToLessHealthFailLevel(level)), 1);
        // Guards against a shift by one: for level 4 the text must end in 4, once, and the text
        // ending in 5 must not appear.
        EXPECT_EQ(progressionCount("Due To Less Health Fail Level " + std::to_string(level + 1)), 0);
    }
}
