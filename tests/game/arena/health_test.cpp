// Health and damage on both sides: enemy bars and deaths, the player's bar against enemy shells and
// barrel blasts, shields and the end of the level.
#include "engine/audio/audio_source.h"
#include "engine/nav/nav_agent.h"
#include "engine/services/device.h"
#include "engine/ui/canvas.h"
#include "game/arena/power_up.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/menus/level_fail.h"
#include "tests/game/arena/arena_fixture.h"

using arena_test::ArenaFixture;

namespace {

struct Health : ArenaFixture {
    // An enemy tank of the shipped template with a health bar, standing in the open.
    DecreaseHealth* enemy(int bosslevel = 0, float maxHealth = 1.f) {
        eng::GameObject* e = spawn("EnemyTank", field());
        auto* h = e->getComponent<DecreaseHealth>();
        h->bosslevel = bosslevel;
        h->MaxHealth = maxHealth;
        eng::GameObject* bar = world().createObject("EnemyBar");
        h->image = bar->addComponent<eng::Image>();
        step(1);  // its first frame
        return h;
    }
    float enemyBar(DecreaseHealth* h) { return h->image->fillAmount(); }
    // Every kind of enemy the levels place, moving or not.
    static constexpr const char* kEnemyKinds[] = {"EnemyTank",    "EnemyTwinTank", "EnemyRammer",
                                                  "TripleTurret", "Mortar",        "BossTurret"};
    // A fresh level holding just one enemy of the shipped template, after its first frame.
    DecreaseHealth* lone(const char* kind) {
        startLevel();
        quiet();
        eng::GameObject* e = spawn(kind, field());
        step(1);
        return e->getComponent<DecreaseHealth>();
    }
    bool shellSoundPlaying() { return AudioManager::instance->sourceAt(1)->isPlaying(); }
    int vibrations() { return world().system<eng::Device>()->vibrateCount(); }
};

// With a maximum of 1, hits of 0.4 leave 0.6, then 0.2, and the third takes more than is left.
TEST_F(Health, AnOrdinaryEnemyTakesThreeShellsOfPointFour) {
    startLevel();
    quiet();
    DecreaseHealth* h = enemy();
    // The Ref turns false when the tank is destroyed, which makes it the thing to ask after the
    // last hit; h dangles by then.
    eng::Ref<eng::GameObject> tank(&h->gameObject());
    // quiet() leaves the level's counters alone, so the death is measured against this reading
    // rather than against a fixed number.
    const int alive = stats()->Alive;
    for (float expected : {0.6f, 0.2f}) {
        shellAt(tank->transform().position(), 0.4f);
        // Waiting for the shell to vanish keeps the hits apart, so that the value checked next
        // belongs to exactly one of them.
        stepUntilGone("EnemyShell(Clone)");
        EXPECT_NEAR(h->currentHealth, expected, 1e-5f);
        EXPECT_NEAR(enemyBar(h), expected, 1e-5f);
        EXPECT_FALSE(h->dielock);
    }
    shellAt(tank->transform().position(), 0.4f);
    step(3);
    EXPECT_FALSE(tank);
    EXPECT_EQ(stats()->Alive, alive - 1);
    EXPECT_EQ(gm()->EarnedThisRound, 10);
}

TEST_F(Health, EveryEnemyShowsWhatIsLeftOfItsHealthOnABarOverIt) {
    for (const char* kind : kEnemyKinds) {
        DecreaseHealth* h = lone(kind);
        ASSERT_NE(h, nullptr) << kind;
        eng::GameObject* e = &h->gameObject();
        ASSERT_TRUE(h->image) << kind;
        const eng::Canvas* canvas = h->image->transform().parent()->gameObject().getComponent<eng::Canvas>();
        ASSERT_NE(canvas, nullptr) << kind;
        EXPECT_EQ(canvas->renderMode, eng::RenderMode::WorldSpace) << kind;
        EXPECT_GT(canvas->transform().position().y, e->transform().position().y + 1.5f)
            << kind << ": over it";
        EXPECT_FLOAT_EQ(h->image->fillAmount(), 1.f) << kind;
        shellAt(e->transform().position(), 0.4f * h->MaxHealth);
        stepUntilGone("EnemyShell(Clone)");
        EXPECT_NEAR(h->image->fillAmount(), 0.6f, 1e-5f) << kind;
    }
}

TEST_F(Health, ABarrelBlastTakesHalfOffEveryKindOfEnemyMovingOrNot) {
    for (const char* kind : kEnemyKinds) {
        DecreaseHealth* h = lone(kind);
        ASSERT_NE(h, nullptr) << kind;
        const float full = h->currentHealth;
        // The blast appears two units to the side, so the enemy is caught by its reach rather than
        // by sitting at its centre. The loss is a fixed 0.5 of health, not a share of the maximum,
        // hence the comparison with currentHealth instead of the bar.
        spawn("BarrelBlast", h->transform().position() + eng::vec3(2.f, 0.f, 0.f));
        step(3);
        EXPECT_NEAR(h->currentHealth, full - 0.5f, 1e-5f) << kind;
    }
}

TEST_F(Health, EveryKindOfEnemyDropsItsPickUpClearOfTheFloor) {
    // The static guns stand on the floor; the tanks' middles are 0.85 above it. A pick-up is a cube
    // of 0.9 centred on where it is dropped.
    for (const char* kind : kEnemyKinds) {
        startLevel();
        quiet();
        // Having a NavMeshAgent is what tells a moving tank from a static gun here, and it decides
        // the height of the spawn.
        const bool tank = prototype(kind).getComponent<eng::NavMeshAgent>() != nullptr;
        const eng::vec3 at = field();
        eng::GameObject* e = spawn(kind, tank ? at : eng::vec3(at.x, 0.f, at.z));  // as the levels place them
        step(1);
        auto* h = e->getComponent<DecreaseHealth>();
        // The damage is set by hand and applied directly, so that one call kills any kind without
        // a shell having to find it. Neither e nor h is touched after this.
        h->CurrentDamage = 100.f;
        h->DecreaseEnemyHealth();
        step(2);
        const std::vector<PowerUp*> drops = world().findObjectsOfType<PowerUp>();
        ASSERT_EQ(drops.size(), 1u) << kind;
        // 0.45 is half the cube's edge, so this is the height of its underside: a centre at 0.85
        // gives 0.4 and passes, a centre at 0 gives -0.45 and fails.
        EXPECT_GE(drops[0]->transform().position().y - 0.45f, 0.f) << kind;
    }
}

TEST_F(Health, OnlyABossLevelEnemyKeepsItsTemplateMaxHealth) {
    struct Case {
        int bosslevel;
        float maxHealth;
        float keptMax;
        float barAfterOneShell;  // shells of damage 1
    };
    // One shell of 1 takes a kept maximum of 10 down to 9, a bar of 0.9. With bosslevel 0 the same
    // 10 is cut to 1 at the start, and the shell empties it.
    for (Case c : {Case{1, 10.f, 10.f, 0.9f}, Case{0, 10.f, 1.f, 0.f}}) {
        startLevel();
        quiet();
        DecreaseHealth* h = enemy(c.bosslevel, c.maxHealth);
        eng::Ref<eng::GameObject> tank(&h->gameObject());
        eng::Ref<eng::Image> healthBar = h->image;  // outlives the tank
        EXPECT_FLOAT_EQ(h->MaxHealth, c.keptMax) << "bosslevel " << c.bosslevel;
        EXPECT_FLOAT_EQ(healthBar->fillAmount(), 1.f);
        shellAt(h->transform().position(), 1.f);
        stepUntilGone("EnemyShell(Clone)");
        EXPECT_NEAR(healthBar->fillAmount(), c.barAfterOneShell, 1e-5f) << "bosslevel " << c.bosslevel;
        EXPECT_EQ(static_cast<bool>(tank), c.barAfterOneShell > 0.f) << "bosslevel " << c.bosslevel;
    }
}

TEST_F(Health, AShellAndABlastInTheSameStepBothCount) {
    startLevel();
    quiet();
    DecreaseHealth* h = enemy();
    shellAt(h->transform().position(), 0.4f);
    spawn("BarrelBlast", h->transform().position());
    step(2);
    // 1 - 0.4 - 0.5 leaves 0.1. Missing either hit would leave more, and counting either one twice
    // would kill the tank.
    EXPECT_NEAR(h->currentHealth, 0.1f, 1e-5f);
    EXPECT_FALSE(h->dielock);
}

TEST_F(Health, HitsOnAnEnemyAlreadyDeadInTheSameFrameAreIgnored) {
    startLevel();
    quiet();
    DecreaseHealth* h = enemy();
    const int alive = stats()->Alive;
    const int buzz = vibrations();
    const eng::vec3 at = h->transform().position();
    // Any one of these shells is enough to kill, so the other hits reach an enemy that is already
    // dead. The reward, the counter, the drop and the explosion must still come once.
    for (int i = 0; i < 3; ++i) shellAt(at, 1.f);
    spawn("BarrelBlast", at);
    step(2);
    EXPECT_EQ(gm()->EarnedThisRound, 10);
    EXPECT_EQ(stats()->Alive, alive - 1);
    EXPECT_EQ(count("PowerUpRandom(Clone)"), 1);
    EXPECT_EQ(count("DeathExploision(Clone)"), 1);
    EXPECT_EQ(vibrations() - buzz, 2);
}

TEST_F(Health, ThePlayerDiesOnTheTenthShellOrTheSecondBlast) {
    struct Case {
        std::string hit;
        int toDie;
        float each;
    };
    for (const Case& c : {Case{"EnemyShell", 10, 0.1f}, Case{"BarrelBlast", 2, 0.5f}}) {
        startLevel();
        quiet();
        for (int i = 1; i < c.toDie; ++i) {
            // Spawned straight from the template, unlike shellAt(), so the shell keeps its shipped
            // speed and damage.
            spawn(c.hit, player()->transform().position());
            step(2);
            ASSERT_NEAR(bar(), 1.f - c.each * static_cast<float>(i), 1e-4f) << c.hit << " " << i;
            ASSERT_FALSE(health()->DieLock) << c.hit << " " << i;
            // A blast lingers for about a second, so the limit is raised to 90 frames, or 1.5 s;
            // the default of 10 would let the next hit overlap the last.
            stepUntilGone(c.hit + "(Clone)", 90);
        }
        spawn(c.hit, player()->transform().position());
        step(2);
        EXPECT_EQ(bar(), 0.f) << c.hit;
        EXPECT_TRUE(health()->DieLock);
        // The tank is switched off rather than destroyed, which is why bar() and health() can
        // still be read here.
        EXPECT_FALSE(player()->activeSelf());
        seconds(2.1f);
        EXPECT_TRUE(screens()->IsLevelFail) << c.hit;
        EXPECT_NE(liveFailScreen(), nullptr);
    }
}

TEST_F(Health, OnceTheLevelIsLostForWantOfShellsTheTankTakesNoHarmUntilMoreShellsComeIn) {
    // A tank out of shells still stands in the arena while the fail screen offers more: shells in
    // flight, a triple turret or its own last shell's blast must not kill it there, or more shells
    // would bring back a destroyed tank that could never die again.
    struct Case {
        std::string hit;
        int enough;   // hits that would empty a full bar
        float after;  // seconds from the last shell to the hits: in the wait, then behind the screen
    };
    for (const Case& c :
         {Case{"EnemyShell", 10, 0.5f}, Case{"BarrelBlast", 2, 0.5f}, Case{"EnemyShell", 10, 2.5f}}) {
        SCOPED_TRACE(c.hit + " " + std::to_string(c.after));
        startLevel();
        quiet();
        while (stats()->CurrentBullets > 0) stats()->BulletDown1();
        seconds(c.after);
        for (int i = 0; i < c.enough; ++i) {
            spawn(c.hit, player()->transform().position());
            step(2);
            stepUntilGone(c.hit + "(Clone)", 90);
        }
        EXPECT_FLOAT_EQ(bar(), 1.f);
        EXPECT_FALSE(health()->DieLock);
        EXPECT_TRUE(player()->activeSelf());
        seconds(2.5f);
        ASSERT_TRUE(screens()->IsLevelFail);

        gm()->AddMoreBullets();
        seconds(3.f);
        EXPECT_FALSE(screens()->IsLevelFail);
        EXPECT_EQ(liveFailScreen(), nullptr);
        spawn(c.hit, player()->transform().position());
        step(2);
        EXPECT_LT(bar(), 1.f);  // in play again, it is hurt as before
    }
}

TEST_F(Health, TenthsOfTheBarRunOutOnTheCountedHitWhateverTheBarWasBefore) {
    struct Case {
        float from, heal;
        int toDie;  // shells of 0.1
    };
    // Float tenths do not add up exactly: without care a bar of 0.3, or 0.4 healed to 0.7, would
    // keep a rest of about 1e-8 and survive one shell more.
    for (Case c : {Case{1.f, 0.f, 10}, Case{0.3f, 0.f, 3}, Case{0.4f, 0.3f, 7}}) {
        startLevel();
        quiet();
        // The bar's fill is the value healing and damage start from, so setting it is enough to
        // set up the player's health.
        health()->image->setFillAmount(c.from);
        health()->Heal(c.heal);
        // All hits but the last are dealt here, so the death is pinned to the exact count: 0.4
        // healed by 0.3 must survive six and fall to the seventh.
        for (int i = 1; i < c.toDie; ++i) health()->DecreaseHealth(PlayerHeathController::kShellDamage);
        EXPECT_FALSE(health()->DieLock) << c.from << " + " << c.heal;
        health()->DecreaseHealth(PlayerHeathController::kShellDamage);
        EXPECT_TRUE(health()->DieLock) << c.from << " + " << c.heal;
        // The comparison is exact on purpose, since a tolerance would hide the tiny rest described
        // above.
        EXPECT_EQ(bar(), 0.f);
    }
}

TEST_F(Health, AShieldOrAnEndedLevelKeepsTheBarButOnlyTheShieldKeepsTheHitSound) {
    struct Case {
        bool shielded;
        GameState state;
        bool sound;
    };
    for (Case c : {Case{true, GameState::Playing, true}, Case{false, GameState::ClaimTime, false},
                   Case{false, GameState::Playing, true}}) {
        startLevel();
        quiet();
        if (c.shielded) {
            spawn("Shield", player()->transform().position())->transform().setParent(&player()->transform());
            // The shield needs a step to start before the flag is raised; a shell placed earlier
            // could strike an unprotected tank.
            step(1);
            ASSERT_TRUE(GameConstants::NoDamage);
        }
        gm()->gamestate = c.state;
        eng::Ref<eng::GameObject> shell(shellAt(player()->transform().position()));
        const int effects = count("HitExplosion(Clone)");
        step(2);
        // Damage needs both no shield and a level in play. The hit effect and the shell's removal,
        // checked below, happen in all three cases.
        const bool hurt = !c.shielded && c.state == GameState::Playing;
        EXPECT_NEAR(bar(), hurt ? 0.9f : 1.f, 1e-5f) << c.shielded << " " << static_cast<int>(c.state);
        EXPECT_EQ(shellSoundPlaying(), c.sound) << c.shielded << " " << static_cast<int>(c.state);
        EXPECT_GT(count("HitExplosion(Clone)"), effects);
        EXPECT_FALSE(shell);
    }
}

TEST_F(Health, HealingStopsAtAFullBar) {
    startLevel();
    quiet();
    // 0.8 + 0.3 would be 1.1 and is held at 1, while 0.4 + 0.3 stays below the limit and gives
    // 0.7. currentHealth has to follow the bar in both.
    for (auto [from, to] : {std::pair{0.8f, 1.f}, std::pair{0.4f, 0.7f}}) {
        health()->image->setFillAmount(from);
        health()->Heal(0.3f);
        EXPECT_NEAR(bar(), to, 1e-5f);
        EXPECT_NEAR(health()->currentHealth, to, 1e-5f);
    }
}

TEST_F(Health, ShieldsThatOverlapKeepThePlayerImmuneUntilTheLastIsGone) {
    startLevel();
    quiet();
    ASSERT_FALSE(GameConstants::NoDamage);
    for (int i = 0; i < 2; ++i) {
        eng::GameObject* pick = spawn("PowerUpShield", player()->transform().position());
        (void)pick;
        for (int f = 0; f < 30; ++f) {
            step(1);
            // The very first frame is excused because the first pick-up still has to be touched
            // and its shield started. The second pick-up gets no such grace: protection may not
            // drop for even one frame while the shields change over.
            if (i > 0 || f > 0) {
                ASSERT_TRUE(GameConstants::NoDamage) << "shield " << i << " frame " << f;
            }
        }
    }
    // The second pick-up came half a second after the first, well within a shield's life, yet a
    // single shield remains and it hangs on the player.
    EXPECT_EQ(shieldeffect::liveShields(), 1);
    auto* stats = player()->getComponent<PlayerStats>();
    ASSERT_TRUE(stats->shield);
    EXPECT_EQ(stats->shield->transform().parent(), &player()->transform());
    seconds(8.5f);  // the shield's lifetime
    EXPECT_FALSE(GameConstants::NoDamage);
    EXPECT_EQ(shieldeffect::liveShields(), 0);
}

}  // namespace

// The level counts the player's shells that strike an enemy (its accuracy on the result screens);
// an enemy's shell striking one of its own is no hit of the player's.
TEST_F(Health, ThePlayersShellsThatStrikeAnEnemyAreTheLevelsHits) {
    startLevel();
    quiet();
    DecreaseHealth* h = enemy(1, 10.f);  // many shells to destroy: it stays for every case
    eng::Ref<eng::GameObject> tank(&h->gameObject());
    struct Case {
        const char* shell;
        int hits;
    };
    for (const Case c : {Case{"ShellT1", 1}, Case{"SpecialBulletForT2", 1}, Case{"EnemyShell", 0}}) {
        const int before = stats()->ShellsHit();
        const float health = h->currentHealth;
        shellAt(tank->transform().position(), 0.1f, c.shell);
        step(3);
        EXPECT_LT(h->currentHealth, health) << c.shell << " struck the enemy";
        EXPECT_EQ(stats()->ShellsHit() - before, c.hits) << c.shell;
    }
    EXPECT_TRUE(tank);
}
