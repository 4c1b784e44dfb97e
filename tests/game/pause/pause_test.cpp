// The pause screen inside a running level: what opening it plays and reports, the shooting scheme
// it switches (live after resume, kept across runs), retry refused in a challenge level, and a
// level that stands still while it is up.
#include "game/level/pause.h"
#include "engine/services/primary_ad_network.h"
#include "engine/ui/button.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/menus/dialog_screen.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/google_admob_controller.h"
#include "tests/game/pause/level_fixture.h"

using level_tests::Level;

namespace {

// Counts physics steps: the HUD lays out its controls only in them.
class StepProbe final : public eng::Component {
    ENG_COMPONENT(StepProbe)
public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

struct PauseScreen : Level {
    Pause* pause() {
        eng::GameObject* o = world().find("PauseScreen(Clone)");
        return o && !o->destroyed() ? o->getComponent<Pause>() : nullptr;
    }
    void openPause() {
        click("HUD(Clone)/Pause");
        step(1);  // the screen's first frame
        ASSERT_NE(pause(), nullptr);
    }
    void press(const std::string& button) { click("PauseScreen(Clone)/Panel/" + button); }
    const eng::Sprite* sprite(const eng::Ref<eng::Image>& image) { return image->sprite.ptr; }
    // The challenge level opens behind its dialog; starting it is the player's way in.
    void startChallenge() {
        auto* dialog = world().findObjectOfType<DialogScreenScript>();
        ASSERT_NE(dialog, nullptr);
        dialog->StartChallangeLevel();
        step(1);
    }
};

}  // namespace

TEST_F(PauseScreen, OpeningPlaysOneClickAndSendsTheOpeningAndTheStoredSchemesEvents) {
    struct Case {
        int storedScheme;
        const char* schemeEvent;
        bool joystickLit;
    } cases[] = {{0, "Touch Shoot Selected", false}, {1, "Joy Stick Shoot Selected", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedScheme);
        boot("RealGamePlay", 3);
        store().setInt(keys::ControlType, c.storedScheme);
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(1);
        const int clicksBefore = plays("ButtonClick");
        const std::size_t eventsBefore = events().size();
        openPause();
        EXPECT_EQ(plays("ButtonClick") - clicksBefore, 1);
        ASSERT_EQ(events().size() - eventsBefore, 2u);
        EXPECT_EQ(events()[eventsBefore].text, "Open Pause On Level 3");
        EXPECT_EQ(events()[eventsBefore + 1].text, c.schemeEvent);
        for (std::size_t i = eventsBefore; i < events().size(); ++i)
            EXPECT_EQ(events()[i].status, eng::ProgressionStatus::Start);
        EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
        EXPECT_TRUE(screens()->PauseBool);
        EXPECT_EQ(screens()->ControlType, c.storedScheme);
        EXPECT_EQ(sprite(pause()->JoystickSHoot), c.joystickLit ? pause()->On.ptr : pause()->Off.ptr);
        EXPECT_EQ(sprite(pause()->TouchShoot), c.joystickLit ? pause()->Off.ptr : pause()->On.ptr);
        EXPECT_NE(pause()->On.ptr, pause()->Off.ptr);
    }
}

TEST_F(PauseScreen, JoystickModeChosenInPauseShowsTheTurretControlAtTheFirstPhysicsStepAfterResume) {
    startLevel();
    auto* probe = world().createObject("Probe")->addComponent<StepProbe>();
    ASSERT_FALSE(hud()->Turrent->activeSelf());  // a fresh store plays in touch-shoot mode
    openPause();
    press("JoystickShoot");
    EXPECT_EQ(store().getInt(keys::ControlType), 1);
    EXPECT_EQ(screens()->ControlType, 1);
    EXPECT_EQ(sprite(pause()->JoystickSHoot), pause()->On.ptr);
    step(30);  // paused: no physics step lays the HUD out
    EXPECT_EQ(probe->steps, 0);
    EXPECT_FALSE(hud()->Turrent->activeSelf());

    press("Resume");
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    bool stepped = false;
    for (int frame = 0; frame < 5 && !stepped; ++frame) {
        step(1);
        stepped = probe->steps > 0;
        EXPECT_EQ(hud()->Turrent->activeSelf(), stepped) << "frame " << frame;
    }
    EXPECT_TRUE(stepped);
    EXPECT_EQ(pause(), nullptr);
    EXPECT_FALSE(screens()->PauseBool);
    EXPECT_EQ(events().back().text, "Resume On Level 0");
}

TEST_F(PauseScreen, RetryIsRefusedOnlyInAChallengeLevelWhereResumeAndMenuStillWork) {
    startLevel();
    openPause();
    EXPECT_TRUE(pause()->restart->interactable);
    press("Retry");
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    eng::GameObject* oldManager = &gm()->gameObject();
    step(3);
    EXPECT_TRUE(runUntilScene("RealGamePlay"));
    step(1);
    EXPECT_NE(&gm()->gameObject(), oldManager);  // the level was loaded again

    startLevel("DailyBonus", 0);
    startChallenge();
    openPause();
    EXPECT_FALSE(pause()->restart->interactable);
    press("Resume");
    step(1);
    EXPECT_EQ(pause(), nullptr);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);

    openPause();
    screens()->adReward = AdRewardType::Revive;
    ZuvScreensManager::IsChallangeLevelOn = true;
    press("Menu");
    EXPECT_FLOAT_EQ(world().time().timeScale(), 1.f);
    EXPECT_FALSE(ZuvScreensManager::IsChallangeLevelOn);
    EXPECT_EQ(screens()->adReward, AdRewardType::None);
    EXPECT_EQ(events().back().text, "Pause To Main Menu From Level 0");
    EXPECT_TRUE(runUntilScene("Menu"));
    step(1);
    EXPECT_FALSE(screens()->PauseBool);  // the screen went with its scene
}

TEST_F(PauseScreen, TheSchemeChosenInPauseIsTheSchemeOfTheNextRun) {
    startLevel("RealGamePlay", 0, true);
    openPause();
    press("JoystickShoot");
    press("Resume");
    step(2);

    startLevel("RealGamePlay", 0, true);  // a new run on the same save folder
    EXPECT_EQ(screens()->ControlType, 1);
    step(3);
    EXPECT_TRUE(hud()->Turrent->activeSelf());
    openPause();
    EXPECT_EQ(sprite(pause()->JoystickSHoot), pause()->On.ptr);

    press("TouchShoot");
    press("Resume");
    startLevel("RealGamePlay", 0, true);
    EXPECT_EQ(screens()->ControlType, 0);
}

TEST_F(PauseScreen, WhilePausedTheTankTheSpecialRechargeAndTheFailWaitStandStill) {
    boot("RealGamePlay", 0);
    markControlTutorialSeen();  // the test drives
    ASSERT_TRUE(runUntilScene("RealGamePlay"));
    step(1);
    // An interstitial closing over the pause screen lets time run again; keep this pause ad-free.
    ASSERT_NE(VornaPkg::GoogleAdMobController::Instance.get(), nullptr);
    VornaPkg::GoogleAdMobController::Instance->PauseInter = false;
    input().setStick(eng::TouchInput::kMoveStick, {0.f, 1.f}, true);
    eng::vec3 before = gm()->Player->transform().position();
    step(20);
    ASSERT_GT(glm::length(gm()->Player->transform().position() - before), 0.1f);  // driving

    // Paused with the drive stick held: the tank stands, and drives on after the resume.
    openPause();
    eng::vec3 paused = gm()->Player->transform().position();
    step(120);
    EXPECT_LT(glm::length(gm()->Player->transform().position() - paused), 1e-5f);
    press("Resume");
    step(30);
    EXPECT_GT(glm::length(gm()->Player->transform().position() - paused), 0.1f);

    gm()->SetSpecialAttackTimer();
    step(30);
    ASSERT_GT(hud()->SpecialAttackFiller->fillAmount(), 0.f);
    openPause();
    gm()->LevelFailed();  // its two-second wait starts while paused (and hides the HUD)
    step(1);              // the gauge shows the last step of play a frame late
    const float charged = hud()->SpecialAttackFiller->fillAmount();
    step(240);
    EXPECT_FLOAT_EQ(hud()->SpecialAttackFiller->fillAmount(), charged);
    EXPECT_FALSE(screens()->IsLevelFail);

    press("Resume");
    step(30);
    EXPECT_GT(hud()->SpecialAttackFiller->fillAmount(), charged);
    EXPECT_FALSE(screens()->IsLevelFail);
    seconds(1.8f);
    EXPECT_TRUE(screens()->IsLevelFail);  // two seconds of play after the pause, not before
}

// The pause placement requests an interstitial as the screen opens. When the ad has come and gone
// the level is still paused: the tank, the enemies and the special recharge stand until resume.
TEST_F(PauseScreen, AnInterstitialClosingOverThePauseScreenLeavesTheLevelFrozenUntilResume) {
    boot("RealGamePlay", 3);
    ASSERT_TRUE(runUntilScene("RealGamePlay"));
    step(1);
    world().system<VornaPkg::AdConfig>()->interstitials.onPause = true;
    auto* admob = VornaPkg::GoogleAdMobController::Instance.get();
    ASSERT_NE(admob, nullptr);
    ASSERT_TRUE(admob->PauseInter);  // switched on in content
    auto& network = *world().system<eng::PrimaryAdNetwork>();
    input().setStick(eng::TouchInput::kMoveStick, {0.f, 1.f}, true);
    gm()->SetSpecialAttackTimer();
    for (int i = 0; i < 120 && !admob->isInterstitial1Loaded; ++i) step(1);
    ASSERT_TRUE(admob->isInterstitial1Loaded);
    std::vector<eng::GameObject*> enemies;
    for (eng::GameObject* o : world().findAllWithTag("Enemy")) enemies.push_back(o);
    ASSERT_FALSE(enemies.empty());
    auto where = [&] {
        std::vector<eng::vec3> at{gm()->Player->transform().position()};
        for (eng::GameObject* e : enemies) at.push_back(e->transform().position());
        return at;
    };

    openPause();
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        step(1);
        shown = network.currentlyShowing().has_value();
    }
    ASSERT_TRUE(shown);
    for (int i = 0; i < 180 && network.currentlyShowing(); ++i) step(1);
    ASSERT_FALSE(network.currentlyShowing().has_value());
    ASSERT_NE(pause(), nullptr);

    const std::vector<eng::vec3> frozen = where();
    const float gauge = hud()->SpecialAttackFiller->fillAmount();
    seconds(3.f);
    EXPECT_FLOAT_EQ(world().time().timeScale(), 0.f);
    const std::vector<eng::vec3> after = where();
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_LT(glm::length(after[i] - frozen[i]), 1e-5f) << (i == 0 ? "the tank" : enemies[i - 1]->name());
    EXPECT_FLOAT_EQ(hud()->SpecialAttackFiller->fillAmount(), gauge);

    press("Resume");
    seconds(0.5f);
    EXPECT_GT(glm::length(gm()->Player->transform().position() - frozen[0]), 0.1f);
    EXPECT_GT(hud()->SpecialAttackFiller->fillAmount(), gauge);
}
