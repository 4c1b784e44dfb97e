// Garage purchases against kills: killed at any one of its disk writes, a purchase or a saved tank
// lands whole or not at all (coins and parts agree, the analytics log tells of nothing the save
// lacks), and so does every round of a shop killed at random moments.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "game/core/keys.h"
#include "tests/engine/store/test_files.h"
#include "tests/engine/store/write_killer.h"
#include "tests/game/robustness/purchase_rounds.h"

namespace {

using purchase_test::Shop;
using purchase_test::Step;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Each step is tried on a fresh folder with the kill moved one write later each time, until a
// child gets through unkilled. For a step of 5 writes, n = 1 to 5 would be killed and n = 6 would
// finish and end the loop. A kill may leave the old value or the new one; both pass as long as the
// save agrees with itself.
TEST(PurchaseKills, KilledAtAnyOfItsDiskWritesAPurchaseOrASavedTankLandsWholeOrNotAtAll) {
    struct Case {
        const char* name;
        Step step;
        std::string key;  // a key the step sets
    };
    const Case cases[] = {
        {"buying a hull", {Step::Kind::Part, "hull", 3, 1, 1, 0}, keys::numbered(keys::TankHull, 3)},
        {"buying a colour", {Step::Kind::Part, "color", 1, 1, 4, 0}, keys::numbered(keys::TankColor, 4)},
        {"buying a whole tank",
         {Step::Kind::WholeTank, "", 1, 1, 1, 2},
         keys::numbered(keys::SelectedTankLock, 2)},
        {"saving the tank over an earlier one", purchase_test::saveStep(3),
         std::string(keys::SelectedTankHull)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int killedBefore = 0;
        bool finished = false;
        for (int n = 1; n < 100 && !finished; ++n) {
            SCOPED_TRACE("killed before write " + std::to_string(n));
            store_test::TempDir dir;
            {
                // The starting save holds 1/1/1 from saveStep(0), so saveStep(3), which is 4/4/4,
                // changes every number. This shop is destroyed before the fork, so the child opens
                // the save for itself.
                Shop shop(dir.path(), true);
                shop.restock();
                shop.run(purchase_test::saveStep(0));
            }
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                eng::log::setConsoleEnabled(false);
                store_test::killBeforeWrite(0);
                Shop shop(dir.path(), true);
                // Armed only once the shop is open, so that n counts the step's writes and not
                // those of opening the save.
                store_test::killBeforeWrite(n);
                // The _exit that follows skips the shop's destructor, so a finished step must have
                // reached the files by the time run returns.
                shop.run(c.step);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
            const std::vector<std::string> wrong = purchase_test::inconsistencies(dir.path());
            EXPECT_TRUE(wrong.empty()) << joined(wrong);
            const int value = eng::Store::open(dir.path() / "progress.db")->getInt(c.key);
            const int wanted = c.step.kind == Step::Kind::Save ? c.step.hull : 1;
            if (finished) {
                EXPECT_EQ(value, wanted) << "the step did not land";
            } else {
                // Counts the kills that left the old value. The check after the loop wants at
                // least two, so a step the kills never really interrupted cannot pass.
                killedBefore += value != wanted;
            }
        }
        EXPECT_TRUE(finished) << "the step never finished";
        EXPECT_GT(killedBefore, 1) << "no kill landed among the step's writes";
    }
}

TEST(PurchaseKills, AShopKilledAtRandomMomentsAlwaysLeavesASaveThatAgreesWithItself) {
    store_test::TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const purchase_test::RoundsReport report =
        purchase_test::runPurchaseRounds(dir.path(), {.rounds = 40, .maxDelayMicros = 20000, .seed = seed});
    EXPECT_EQ(report.rounds, 40) << joined(report.problems);
    EXPECT_EQ(report.inconsistentRounds, 0) << joined(report.problems);
    EXPECT_EQ(report.unreadableStores, 0) << joined(report.problems);
    EXPECT_TRUE(report.problems.empty()) << joined(report.problems);
    // At least 21 of 40 rounds must have finished a step; otherwise most kills hit a child that
    // had changed nothing yet.
    EXPECT_GT(report.roundsWithSteps, report.rounds / 2);
}

}  // namespace
