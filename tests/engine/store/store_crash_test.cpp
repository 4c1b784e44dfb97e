/*
 * Runs 40 kill rounds in a scratch folder and fails on a lost value, an unreadable store or a
 * recorded problem.
 */
#include "tests/engine/store/crash_rounds.h"
#include "tests/engine/store/test_files.h"

#include <gtest/gtest.h>

#include <random>

namespace store_test {
namespace {

TEST(StoreCrash, KilledWritersLoseNothingTheyReportedAndLeaveAReadableStore) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    // The seed is drawn anew on each run, so a failure message has to carry it.
    SCOPED_TRACE("seed " + std::to_string(seed));
    CrashReport report = runCrashRounds(dir.path(), {.rounds = 40, .maxDelayMicros = 20000, .seed = seed});

    std::string problems;
    for (const std::string& p : report.problems) problems += p + "\n";
    EXPECT_EQ(report.rounds, 40) << problems;
    EXPECT_EQ(report.lostValues, 0) << problems;
    EXPECT_EQ(report.unreadableStores, 0) << problems;
    EXPECT_TRUE(report.problems.empty()) << problems;
    // The rounds must have killed writers in mid-stream, not only before their first write.
    EXPECT_GT(report.roundsWithWrites, report.rounds / 2);
    // For 40 rounds this asks for more than 200 reported writes.
    EXPECT_GT(report.writesReported, 5LL * report.rounds);
    EXPECT_GT(report.verifiedRounds, 10);
}

}  // namespace
}  // namespace store_test
