// A store on a file system whose files last only once copied on (a browser's): the hook that starts
// the copy runs after each change is in the file, once per batch, and a failed copy is reported as
// a save that cannot be written.
#include "engine/store/store.h"

#include "tests/engine/store/store_fixtures.h"
#include "tests/engine/store/test_files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;

// What another connection reads for `key` from the file, or -1.
long long inFile(const fs::path& file, const char* key) {
    sqlite3* db = rawOpen(file);
    sqlite3_stmt* stmt = nullptr;
    long long v = -1;
    if (sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return v;
}

TEST(StoreCopy, TheHookRunsAfterEachChangeIsInTheFileAndOncePerBatch) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    auto s = Store::open(file);
    std::vector<long long> seen;  // what the file held for "Credits" at each call
    s->setAfterWrite([&] { seen.push_back(inFile(file, "Credits")); });

    s->setInt("Credits", 100);
    s->setInt("Credits", 100);  // no change, nothing written
    EXPECT_EQ(seen, (std::vector<long long>{100}));
    {
        Store::Batch batch(*s);
        s->setInt("Credits", 40);
        s->setInt("TankHull2", 1);
        EXPECT_EQ(seen.size(), 1u) << "called inside the batch";
    }
    EXPECT_EQ(seen, (std::vector<long long>{100, 40}));
    s->deleteAll();
    EXPECT_EQ(seen, (std::vector<long long>{100, 40, -1}));

    int memoryCalls = 0;
    auto memory = Store::memory();
    memory->setAfterWrite([&] { ++memoryCalls; });
    memory->setInt("Credits", 5);
    EXPECT_EQ(memoryCalls, 0);
}

TEST(StoreCopy, AFailedCopyIsASaveProblemUntilACopyWorks) {
    TempDir dir;
    auto s = Store::open(dir.path() / "progress.db");
    ASSERT_TRUE(s->saving());
    eng::log::Capture capture;
    s->setCopyProblem("the browser refused to keep it (QuotaExceededError)");
    EXPECT_FALSE(s->saving());
    EXPECT_NE(s->problem().find("QuotaExceededError"), std::string::npos) << s->problem();
    s->setCopyProblem("the browser refused to keep it (QuotaExceededError)");
    EXPECT_EQ(problemLines(capture), 1) << "a failure repeated at every copy logs once";

    s->setInt("Credits", 7);  // still written to the file while copies fail
    EXPECT_EQ(s->getInt("Credits"), 7);
    s->setCopyProblem("");
    EXPECT_TRUE(s->saving());
    EXPECT_TRUE(s->problem().empty());
}

}  // namespace
}  // namespace store_test
