// Batches: read back at once, written when the outermost ends, whole or not at all when the writer
// is killed at any of its disk writes, and kept in memory while writing fails.
#include "engine/store/store.h"

#include "tests/engine/store/store_fixtures.h"
#include "tests/engine/store/test_files.h"
#include "tests/engine/store/write_killer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;
using Entry = Store::Entry;

// What a second connection reads from the file while the store is open.
std::vector<std::pair<std::string, long long>> fileInts(const fs::path& file) {
    // A separate connection sees only what has been committed, so changes still held by an open
    // batch do not show.
    sqlite3* db = rawOpen(file);
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::pair<std::string, long long>> out;
    // Text values are left out, and ordering by key lets the tests compare against a fixed list.
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT k, v FROM kv WHERE typeof(v) = 'integer' ORDER BY k", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                         sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return out;
}

using Ints = std::vector<std::pair<std::string, long long>>;

TEST(StoreBatch, ChangesReadBackAtOnceAndReachTheFileWhenTheOutermostBatchEnds) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    auto s = Store::open(file);
    s->setInt("Credits", 1000);
    s->setInt("Old", 1);
    {
        Store::Batch outer(*s);
        // The read inside the batch must see the 1000 set before it, and the next line the new
        // 700, though the file still holds 1000.
        s->setInt("Credits", s->getInt("Credits") - 300);
        EXPECT_EQ(s->getInt("Credits"), 700);
        {
            Store::Batch inner(*s);
            s->setInt("TankHull2", 1);
        }
        // The inner batch has ended but the outer has not, so neither the 700 nor TankHull2 may be
        // in the file yet.
        EXPECT_EQ(fileInts(file), (Ints{{"Credits", 1000}, {"Old", 1}})) << "the inner batch wrote";
        // A string, so it is missing from the integer lists below and is checked only by the
        // comparison after reopening if it survives; here the later deleteAll removes it.
        s->setString("Name", "Tiger");
    }
    EXPECT_EQ(fileInts(file), (Ints{{"Credits", 700}, {"Old", 1}, {"TankHull2", 1}}));
    {
        // Emptied and filled again in one go: the file never holds the empty store.
        Store::Batch restart(*s);
        s->deleteAll();
        EXPECT_FALSE(s->hasKey("Old"));
        s->setInt("Credits", 200);
        // Credits, Old and TankHull2 are still in the file, although the store itself already
        // reads as cleared.
        EXPECT_EQ(fileInts(file).size(), 3u);
    }
    EXPECT_EQ(fileInts(file), (Ints{{"Credits", 200}}));
    const auto expected = s->entries();
    // The store is closed first, so the entries compared next come from the file and not from this
    // object's memory.
    s.reset();
    EXPECT_EQ(Store::open(file)->entries(), expected);
}

TEST(StoreBatch, AWriterKilledAtAnyOfItsDiskWritesLeavesTheWholeBatchOrNoneOfIt) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    const std::string big(6000, 'p');  // spills onto overflow pages: more writes to land between
    {
        auto s = Store::open(file);
        s->setInt("Credits", 1000);
        s->setString("Note", "before");
    }
    const std::vector<Entry> before = Store::open(file)->entries();
    // One function serves both the children and the memory store, so the expected result cannot
    // drift from what the children write.
    auto change = [&](Store& s) {
        Store::Batch purchase(s);
        s.setInt("Credits", 700);
        s.setInt("TankHull2", 1);
        s.setString("Note", big);
        s.setInt("TankColor1", 1);
    };
    std::vector<Entry> after;
    {
        // Replaying the change on a memory store gives the complete outcome without touching the
        // file the children will use.
        auto memory = Store::memory();
        for (const Entry& e : before)
            e.isInt ? memory->setInt(e.key, e.intValue) : memory->setString(e.key, e.stringValue);
        change(*memory);
        after = memory->entries();
    }

    int killsInside = 0;
    // Each pass moves the kill one write later. The loop normally ends at the break, once a child
    // gets through the whole batch; 200 only bounds it.
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::log::setConsoleEnabled(false);
            killBeforeWrite(0);
            auto s = Store::open(file);
            // Set after the open, so that n counts the batch's writes and not those made while
            // opening.
            killBeforeWrite(n);
            change(*s);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // A child that failed in some other way would say nothing about the batch, so the test
        // stops there.
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        eng::log::Capture capture;
        auto s = Store::open(file);
        EXPECT_EQ(problemLines(capture), 0);
        const std::vector<Entry> found = s->entries();
        EXPECT_TRUE(found == before || found == after) << testing::PrintToString(found);
        // Counts only kills that left the old state; one that came after the batch had taken
        // effect finds the new state and adds nothing.
        killsInside += killed && found == before;
        if (!killed) {
            // No kill came, so the old state is no longer acceptable and the whole batch must be
            // there.
            EXPECT_EQ(found, after);
            break;
        }
        // The next child starts from the same store.
        if (found != before) {
            // The kill came late enough for the batch to land, so the starting entries are put
            // back, themselves as one batch.
            Store::Batch undo(*s);
            s->deleteAll();
            for (const Entry& e : before)
                e.isInt ? s->setInt(e.key, e.intValue) : s->setString(e.key, e.stringValue);
        }
    }
    // Kills landed among the batch's own writes (the log's frames and its commit), not only before.
    EXPECT_GT(killsInside, 2);
}

TEST(StoreBatch, ABatchThatCannotBeWrittenStaysInMemoryAndIsSavedWithTheNextWriteThatWorks) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    auto s = Store::open(file);
    s->setInt("Credits", 1000);
    // Held in an optional so that the lock can be released partway through the test while the
    // store stays open.
    auto lock = std::make_optional<WriteLock>(file);
    {
        eng::log::Capture capture;
        {
            Store::Batch purchase(*s);
            s->setInt("Credits", 700);
            s->setInt("TankHull2", 1);
        }
        EXPECT_FALSE(s->saving());
        EXPECT_FALSE(s->problem().empty());
        // Two changes were made, but the batch is written as one, so its failure logs one line.
        EXPECT_EQ(problemLines(capture), 1);
    }
    lock.reset();
    EXPECT_EQ(fileInts(file), (Ints{{"Credits", 1000}})) << "nothing of the batch landed";
    // This single write has to carry the held batch with it: Credits 700 and TankHull2 reach the
    // file together with Level.
    s->setInt("Level", 3);
    EXPECT_TRUE(s->saving());
    EXPECT_TRUE(s->problem().empty());
    EXPECT_EQ(fileInts(file), (Ints{{"Credits", 700}, {"Level", 3}, {"TankHull2", 1}}));
}

}  // namespace
}  // namespace store_test
