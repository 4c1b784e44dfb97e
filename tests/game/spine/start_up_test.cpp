// From a fresh store to the menu: the first start seeds the balance once; persistent objects are in
// place; the saved configuration feeds the level's tank, falling back when it is missing or tampered.
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/loading.h"
#include "game/core/screens_manager.h"
#include "game/level/game_manager.h"
#include "tests/game/support/game_fixture.h"

using testing_support::GameFixture;

namespace {

struct StartUp : GameFixture {};

std::filesystem::path freshDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("tank-startup-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST_F(StartUp, AFreshStoreReachesTheMenuWith200CoinsOnceAndAReturningPlayerKeepsTheBalance) {
    auto dir = freshDir("seed");
    boot("", 0, dir);
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(2);
    EXPECT_EQ(store().getInt(keys::Credits), 200);
    EXPECT_EQ(store().getInt(keys::FirstTime), 1);
    EXPECT_TRUE(GameConstants::OpenGame);
    ASSERT_NE(screens(), nullptr);
    EXPECT_NE(AudioManager::instance.get(), nullptr);
    EXPECT_NE(MyLoading::Instance.get(), nullptr);
    EXPECT_NE(world().find("MainMenu(Clone)"), nullptr);
    EXPECT_NE(world().find("TopBar(Clone)"), nullptr);

    GameConstants::SetContant(keys::Credits, 35);
    boot("", 0, dir);  // a second run of the game on the same save folder
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(2);
    EXPECT_EQ(store().getInt(keys::Credits), 35);
    // Deleting the mark alone would seed again: the mark is what guards the seed.
    store().setInt(keys::FirstTime, 0);
    boot("", 0, dir);
    ASSERT_TRUE(runUntilScene("Menu", 300));
    step(2);
    EXPECT_EQ(store().getInt(keys::Credits), 200);
    std::filesystem::remove_all(dir);
}

TEST_F(StartUp, StoreFacadeReadsAbsentKeysAsZeroAndChangesFromZero) {
    boot();
    step(1);
    EXPECT_EQ(GameConstants::GetContant("Nothing"), 0);
    EXPECT_EQ(store().getString(keys::Timer), "");
    GameConstants::ChangeConstant("Counter", -7);
    EXPECT_EQ(GameConstants::GetContant("Counter"), -7);
    EXPECT_EQ(keys::numbered(keys::TankHull, 3), "TankHull3");
    EXPECT_EQ(keys::numbered(keys::SelectedTankLock, 0), "SELECTED_TANK_LOCK0");
    GameConstants::SetContant(keys::Credits, INT32_MAX);
    GameConstants::ChangeConstant(keys::Credits, 10);  // saturates instead of wrapping negative
    EXPECT_EQ(GameConstants::GetContant(keys::Credits), INT32_MAX);
}

TEST_F(StartUp, TheDeveloperTestStartClearsTheStoreAndOpensLevels) {
    boot();
    ASSERT_TRUE(runUntilScene("Menu", 300));
    store().setInt("Leftover", 5);
    ZuvScreensManager* sm = screens();
    ASSERT_NE(sm, nullptr);
    // A test start of a new run: the manager's first frame with its switch on.
    sm->Test = true;
    sm->start();
    EXPECT_EQ(store().getInt(keys::Credits), 20000);
    EXPECT_EQ(store().getInt(keys::LevelLock), 19);
    EXPECT_EQ(store().getInt(keys::FirstTime), 1);
    EXPECT_FALSE(store().hasKey("Leftover"));
}

TEST_F(StartUp, ReturningToTheMenuOpensLevelSelectionOnlyAfterTheGarageBack) {
    boot();
    ASSERT_TRUE(runUntilScene("Menu", 300));
    screens()->ToLevelSelection = true;
    world().scenes().loadAsync("Menu");
    step(2);
    EXPECT_NE(world().find("LevelSelection(Clone)"), nullptr);
    EXPECT_EQ(world().find("MainMenu(Clone)"), nullptr);
    EXPECT_FALSE(screens()->ToLevelSelection);
    world().scenes().loadAsync("Menu");
    step(2);
    EXPECT_NE(world().find("MainMenu(Clone)"), nullptr);
    // One manager, one audio manager: copies removed themselves.
    EXPECT_EQ(world().findObjectsOfType<ZuvScreensManager>().size(), 1u);
    EXPECT_EQ(world().findObjectsOfType<AudioManager>().size(), 1u);
}

namespace {
struct TankCase {
    int hull, turret, color;
    std::size_t hullMaterial, turretMaterial;
    int expectHull, expectTurret;
};
}  // namespace

TEST_F(StartUp, TheLevelBuildsTheSavedTankAndFallsBackOnMissingOrTamperedOptions) {
    const TankCase cases[] = {
        {2, 3, 4, 7, 11, 2, 3},  // materials (option - 1) * 4 + (colour - 1)
        {5, 1, 1, 16, 0, 5, 1},
        {0, 0, 0, 0, 0, 1, 1},    // nothing saved yet
        {99, -3, 7, 0, 0, 1, 1},  // a tampered store
    };
    for (const TankCase& c : cases) {
        boot("RealGamePlay", 0);
        store().setInt(keys::SelectedTankHull, c.hull);
        store().setInt(keys::SelectedTankTurrent, c.turret);
        store().setInt(keys::SelectedTankColor, c.color);
        ASSERT_TRUE(runUntilScene("RealGamePlay"));
        step(1);
        ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->Player);
        EXPECT_EQ(gm->Player->name(), "Hull" + std::to_string(c.expectHull) + "(Clone)");
        EXPECT_EQ(gm->loadedTurret->name(), "Turret" + std::to_string(c.expectTurret) + "(Clone)");
        // The turret hangs under the hull's second child, the mount.
        EXPECT_EQ(gm->loadedTurret->transform().parent(), &gm->Player->child(1)->transform());
        const auto& table = gm->tankCreator->TankColor;
        EXPECT_EQ(&gm->Player->getComponent<eng::MeshRenderer>()->material(), table[c.hullMaterial].ptr);
        EXPECT_EQ(&gm->loadedTurret->getComponent<eng::MeshRenderer>()->material(),
                  table[c.turretMaterial].ptr);
    }
}
