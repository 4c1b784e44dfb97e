// Save folders changed by hand or by accident: a schema that would run code, permission bits and
// links, journals that another store wrote, and a second game opening the same save.
#include "engine/store/store.h"

#include "tests/engine/store/store_fixtures.h"
#include "tests/engine/store/test_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;
using Entry = Store::Entry;

// lstat looks at the entry itself, so a symlink reports its own bits and not those of its target.
// The mask drops the file type and keeps the permission bits.
mode_t modeOf(const fs::path& p) {
    struct stat st;
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// A store the game wrote with 200 coins, cleanly closed.
void gameStore(const fs::path& file) {
    auto s = Store::open(file);
    // The two keys do different jobs in the tests: Credits gets overwritten, while LEVEL_LOCK
    // stays 4 and shows that the old contents were really loaded.
    s->setInt("Credits", 200);
    s->setInt("LEVEL_LOCK", 4);
}

TEST(StoreHostile, AFileWhoseSchemaHoldsMoreThanTheTableIsMovedAsideAndNothingInItRuns) {
    // Each statement adds one object to an otherwise sound store, so the file still opens and
    // reads as SQLite. Only its schema tells it from a store the game wrote.
    const char* extras[] = {
        // The trigger rewrites what the game saves: the file would hold 1 whatever it wrote.
        "CREATE TRIGGER keep AFTER UPDATE ON kv BEGIN UPDATE kv SET v = 1 WHERE k = 'Credits'; END",
        "CREATE TRIGGER fill AFTER INSERT ON kv BEGIN INSERT OR IGNORE INTO kv VALUES('Credits', 1); END",
        "CREATE VIEW coins AS SELECT v FROM kv WHERE k = 'Credits'",
        "CREATE INDEX byValue ON kv(v)",
        "CREATE TABLE extra(x)",
    };
    for (const char* extra : extras) {
        SCOPED_TRACE(extra);
        TempDir dir;
        const fs::path file = dir.path() / "progress.db";
        gameStore(file);
        rawExec(file, extra);
        // Read after rawExec has closed its connection, so these are the bytes the moved file must
        // still hold. Any change made to it while it was being checked would show here.
        const std::string tampered = readBytes(file);
        eng::log::Capture capture;
        {
            auto s = Store::open(file);
            auto aside = asideFiles(file);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(readBytes(aside[0]) == tampered);
            EXPECT_EQ(linesNamingBoth(capture, file, aside[0]), 1);
            EXPECT_TRUE(s->entries().empty());
            // Written to the fresh store that replaced the file. A trigger carried over from the
            // old one could turn 275 into 1, which the reopening below would show.
            s->setInt("Credits", 275);
            s->setInt("Level", 2);
        }
        EXPECT_EQ(Store::open(file)->getInt("Credits"), 275);
        // A store with its single table has one schema row. A trigger, view, index or extra table
        // that survived would make it 2.
        EXPECT_EQ(rawInt(file, "SELECT count(*) FROM sqlite_schema"), 1);
    }
}

TEST(StoreHostile, PermissionBitsOnlyLoseGroupAndOtherAccess) {
    struct Case {
        mode_t before, after;
    };
    // The result is the old mode without its group and other bits: 0640 becomes 0600, while 0700
    // and 0400 stay as they are. Bits the owner lacks are not added, so the read-only file stays
    // read-only.
    const Case cases[] = {{0640, 0600}, {0604, 0600}, {0666, 0600}, {0700, 0700}, {0400, 0400}, {0600, 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before);
        TempDir dir;
        const fs::path file = dir.path() / "progress.db";
        gameStore(file);
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        const std::string bytes = readBytes(file);
        {
            auto s = Store::open(file);
            EXPECT_EQ(s->getInt("Credits"), 200);
            s->setInt("Credits", 300);
            // Saving has to follow the owner's write bit: 0400 & 0200 is 0, so that store only
            // keeps 300 in memory, while the other modes save it.
            EXPECT_EQ(s->saving(), (c.before & 0200) != 0);
        }
        EXPECT_EQ(modeOf(file), c.after);
        // Only the read-only case compares bytes, since the others have just saved 300 over 200.
        if ((c.before & 0200) == 0) {
            EXPECT_TRUE(readBytes(file) == bytes) << "a read-only file was written";
        }
    }
}

TEST(StoreHostile, LinksAndOtherFilesThatAreNotRegularAreNeitherFollowedNorWritten) {
    TempDir dir;
    const fs::path elsewhere = dir.path() / "notes.txt";
    const std::string notes = "someone's notes\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        bool storeUsable;  // the save itself is a regular file and works
    };
    // In the first three cases the save itself is not a regular file and nothing can be stored. In
    // the last two only a companion is a link, so the store must get rid of the link and work
    // normally.
    const Case cases[] = {
        {"the save is a link to a text file", [&](const fs::path& f) { fs::create_symlink(elsewhere, f); },
         false},
        {"the save is a link to a store",
         [&](const fs::path& f) {
             gameStore(dir.path() / "real.db");
             fs::create_symlink(dir.path() / "real.db", f);
         },
         false},
        {"the save is a folder", [](const fs::path& f) { fs::create_directory(f); }, false},
        {"its log is a link to a text file",
         [&](const fs::path& f) {
             gameStore(f);
             fs::create_symlink(elsewhere, f.string() + "-wal");
         },
         true},
        {"its index is a link to a text file",
         [&](const fs::path& f) {
             gameStore(f);
             fs::create_symlink(elsewhere, f.string() + "-shm");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(elsewhere, notes);
        // Set again for each case, because a chmod that followed the link would turn 0644 into
        // 0600, and the mode check below looks for just that.
        ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
        // The index in the array gives each case its own save, save-0.db to save-4.db. The cases
        // share one folder, and asideFiles would otherwise count what an earlier case left.
        const fs::path file = dir.path() / (std::string("save-") + std::to_string(&c - cases) + ".db");
        c.make(file);
        // Taken after make(), which creates real.db in the second case. The file then stays in the
        // folder, so the later cases check it as well.
        const std::string realStore = readBytes(dir.path() / "real.db");
        {
            eng::log::Capture capture;
            auto s = Store::open(file);
            s->setInt("Credits", 999);
            EXPECT_EQ(s->saving(), c.storeUsable);
            EXPECT_EQ(s->problem().empty(), c.storeUsable) << s->problem();
            if (c.storeUsable) {
                EXPECT_EQ(s->getInt("LEVEL_LOCK"), 4);
            }
        }
        EXPECT_EQ(readBytes(elsewhere), notes);
        EXPECT_EQ(modeOf(elsewhere), 0644u);
        EXPECT_TRUE(readBytes(dir.path() / "real.db") == realStore);
        if (c.storeUsable) {
            EXPECT_EQ(Store::open(file)->getInt("Credits"), 999);
            // The bare "-" matches any suffix after the save's name, and asideFiles drops the live
            // -wal and -shm. What remains is the link under its new name, so a count of 1 also
            // shows that nothing else was moved.
            EXPECT_EQ(asideFiles(file, "-").size(), 1u) << "the link is moved aside";
        } else {
            // is_symlink does not follow the link, so this holds only if the entry is still in
            // place and no new store has replaced it.
            EXPECT_TRUE(fs::is_symlink(file) || fs::is_directory(file));
        }
    }
}

// A killed writer's store with 777,777 coins, as another save folder holds it.
StoreFiles otherStore() {
    TempDir other;
    return liveFiles(other.path() / "progress.db", [](Store& s) {
        s.setInt("Credits", 777777);
        s.setInt("LEVEL_LOCK", 29);
    });
}

// A rollback journal that SQLite would play back: a writer in rollback mode killed mid-transaction.
std::string otherHotJournal() {
    TempDir other;
    const fs::path file = other.path() / "other.db";
    rawExec(file,
            "CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v ANY NOT NULL) STRICT, WITHOUT ROWID;"
            "INSERT INTO kv VALUES('Credits', 5)");
    // The writer runs in a child process so that it can die with its transaction open. An ordinary
    // close would roll back and delete the journal.
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = rawOpen(file);
        // With a cache this small, SQLite has to write changed pages to the file before any
        // commit, and it must first store their old contents in the journal. That makes the
        // journal one that needs playing back.
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE kv SET v = 777777", nullptr, nullptr, nullptr);
        // 300 rows of about 200 bytes come to some 60,000 bytes, far more than the cache holds.
        for (int i = 0; i < 300; ++i)
            sqlite3_exec(
                db,
                ("INSERT INTO kv VALUES('k" + std::to_string(i) + "', '" + std::string(200, 'x') + "')")
                    .c_str(),
                nullptr, nullptr, nullptr);
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return readBytes(file.string() + "-journal");
}

TEST(StoreHostile, AJournalAnotherStoreWroteIsMovedAsideAloneBeforeItCanBeReplayed) {
    const StoreFiles other = otherStore();
    const std::string journal = otherHotJournal();
    // A log of 32 bytes or a journal of 512 would be a header with nothing to replay, and the test
    // would then pass without testing anything.
    ASSERT_GT(other.wal.size(), 32u);
    ASSERT_GT(journal.size(), 512u);
    struct Case {
        const char* name;
        const char* suffix;
        std::string bytes;
    };
    const Case cases[] = {
        {"another store's log", "-wal", other.wal},
        {"another store's log with its index", "-wal", other.wal},
        {"another program's rollback journal", "-journal", journal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "progress.db";
        gameStore(file);
        writeBytes(file.string() + c.suffix, c.bytes);
        // Only the second case also gets the index that belongs to the foreign log, so that log
        // and index agree with each other but not with the store.
        if (&c == &cases[1]) writeBytes(file.string() + "-shm", other.shm);
        {
            eng::log::Capture capture;
            auto s = Store::open(file);
            // Replaying the foreign log would give 777777 and 29 here instead of 200 and 4.
            EXPECT_EQ(s->getInt("Credits"), 200);
            EXPECT_EQ(s->getInt("LEVEL_LOCK"), 4);
            EXPECT_TRUE(s->saving());
            EXPECT_TRUE(asideFiles(file).empty()) << "the store itself stays";
            const auto stray = asideFiles(file, std::string(c.suffix) + ".stray-");
            ASSERT_EQ(stray.size(), 1u);
            EXPECT_TRUE(readBytes(stray[0]) == c.bytes);
            // The warning has to name the journal's own path, not just the store's, along with its
            // new place.
            EXPECT_EQ(linesNamingBoth(capture, file.string() + c.suffix, stray[0]), 1);
            s->setInt("Credits", 250);
        }
        eng::log::Capture capture;
        EXPECT_EQ(Store::open(file)->getInt("Credits"), 250);
        // The stray file is still in the folder, and this second opening must not report it again.
        EXPECT_EQ(problemLines(capture), 0);
    }
}

TEST(StoreHostile, ItsOwnLogIsReplayedAsAreLogsOfStoresMadeBeforeStoresHadIdentities) {
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "a store from before identities" : "a store of today");
        TempDir dir;
        const fs::path file = dir.path() / "progress.db";
        StoreFiles killed;
        if (legacy) {
            // As the game wrote it before: identity 1, and no stamp in its log.
            rawExec(file,
                    "PRAGMA journal_mode=WAL; PRAGMA application_id=1414417235; PRAGMA user_version=1;"
                    "CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v ANY NOT NULL) STRICT, WITHOUT ROWID;"
                    "INSERT INTO kv VALUES('Credits', 200)");
            sqlite3* db = rawOpen(file);
            sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO kv VALUES('LEVEL_LOCK', 9)", nullptr,
                         nullptr, nullptr);
            // Read while the connection is open, since closing the last one would merge the log
            // into the file and delete it. LEVEL_LOCK is therefore in the log alone.
            killed = {readBytes(file), readBytes(file.string() + "-wal"), readBytes(file.string() + "-shm")};
            sqlite3_close_v2(db);
        } else {
            gameStore(file);
            killed = liveFiles(file, [](Store& s) { s.setInt("LEVEL_LOCK", 9); });
        }
        // put() skips empty parts, so companions left by the setup have to go first or they could
        // be paired with the restored file.
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        put(file, killed);
        eng::log::Capture capture;
        {
            auto s = Store::open(file);
            // The value 9 is only in the log. Without replay, today's store would read 4 from
            // gameStore, and the older one would not have the key.
            EXPECT_EQ(s->getInt("LEVEL_LOCK"), 9);
            EXPECT_EQ(s->getInt("Credits"), 200);
        }
        EXPECT_EQ(problemLines(capture), 0);
        EXPECT_TRUE(asideFiles(file, "-").empty());
        // The older store was made with user_version 1, so opening it must have replaced that
        // number. rawInt gives -1 when it gets no row, which fails here too.
        EXPECT_GT(rawInt(file, "PRAGMA user_version"), 1) << "the store has an identity of its own";
    }
}

TEST(StoreHostile, ASecondGameOnTheSameSaveReadsAndWritesNothing) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    gameStore(file);
    // Stays open while the second store comes and goes, because the save counts as in use only as
    // long as its holder lives.
    auto first = Store::open(file);
    {
        eng::log::Capture capture;
        auto second = Store::open(file);
        EXPECT_TRUE(second->inUse());
        EXPECT_TRUE(capture.contains("in use by another game"));
        EXPECT_TRUE(second->entries().empty());
        second->setInt("Credits", 1);
        EXPECT_FALSE(second->saving());
    }
    EXPECT_FALSE(first->inUse());
    first->setInt("Credits", 300);
    // Closed before the third opening, which would otherwise find the save in use as well. Reading
    // 300 then shows that the second store's 1 never reached the file.
    first.reset();
    auto third = Store::open(file);
    EXPECT_FALSE(third->inUse());
    EXPECT_EQ(third->getInt("Credits"), 300);
}

}  // namespace
}  // namespace store_test
