/*
 * Checks that a store returns what was written to it, in memory and after reopening, and that
 * files it cannot read or write cost no data. The helpers build whole database files as byte
 * strings in temporary folders, and the tests place those bytes at a path before opening a store
 * there. Plain SQLite connections go around the store to damage, lock or inspect a file. A store
 * has to be closed, by scope or reset(), before its path is opened again, since a save has one
 * user at a time. Log captures start before the step whose lines they count.
 */
#include "engine/store/store.h"

#include "engine/core/log.h"
#include "tests/engine/store/store_fixtures.h"
#include "tests/engine/store/test_files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <optional>

#include <algorithm>
#include <climits>
#include <fstream>
#include <random>
#include <set>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;
using Entry = Store::Entry;

// The members are filled in the order key, isInt, intValue, stringValue. The value that does not
// apply stays 0 or empty, so that whole entries can be compared.
Entry intEntry(std::string key, int v) {
    return {std::move(key), true, v, {}};
}
Entry stringEntry(std::string key, std::string v) {
    return {std::move(key), false, 0, std::move(v)};
}

// Writes a mix of values, replacing some by a value of the other type, and returns what should
// read back, sorted by key.
std::vector<Entry> writeMix(Store& s) {
    // Two keys that differ only in case must stay two entries.
    s.setInt("coins", 1250);
    s.setInt("Coins", -7);
    // A default string_view has a null data pointer as well as length 0, so this covers the empty
    // key in its barest form.
    s.setInt(std::string_view{}, 9);
    s.setInt("lowest", INT_MIN);
    s.setInt("highest", INT_MAX);
    s.setInt("zero", 0);
    s.setString("name", "Tiger");
    s.setString("digits", "0123");
    s.setString("empty", std::string_view{});
    // The explicit length 3 keeps the zero byte and the b after it; built from the literal alone,
    // the string would end after the a.
    s.setString("binary", std::string("a\0b", 3));
    s.setString("long", std::string(20000, 'x'));
    // level goes from integer to string and mode the other way. The later write must replace both
    // value and type, not leave two entries under one key.
    s.setInt("level", 3);
    s.setString("level", "three");
    s.setString("mode", "easy");
    s.setInt("mode", 5);
    // Sorted by byte value, which puts "Coins" before "binary" because capitals come first. The 15
    // writes above leave 13 entries, as level and mode were each written twice.
    return {intEntry("", 9),
            intEntry("Coins", -7),
            stringEntry("binary", std::string("a\0b", 3)),
            intEntry("coins", 1250),
            stringEntry("digits", "0123"),  // digits in a string stay a string
            stringEntry("empty", ""),
            intEntry("highest", INT_MAX),
            stringEntry("level", "three"),
            stringEntry("long", std::string(20000, 'x')),
            intEntry("lowest", INT_MIN),
            intEntry("mode", 5),
            stringEntry("name", "Tiger"),
            intEntry("zero", 0)};
}

void expectReadsBack(const Store& s, const std::vector<Entry>& expected) {
    EXPECT_EQ(s.entries(), expected);
    EXPECT_EQ(s.getInt("coins"), 1250);
    EXPECT_EQ(s.getInt("mode"), 5);
    EXPECT_EQ(s.getString("level"), "three");
    EXPECT_EQ(s.getInt("level", 42), 42);  // a string under the key reads as the default
    EXPECT_EQ(s.getString("mode", "none"), "none");
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getString("absent"), "");
    EXPECT_EQ(s.getInt("absent", -1), -1);
    EXPECT_EQ(s.getString("absent", "fallback"), "fallback");
    EXPECT_TRUE(s.hasKey("level"));
    EXPECT_TRUE(s.hasKey("mode"));
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_FALSE(s.hasKey("absent"));
    // Neither "coins" nor "Coins" may answer for this spelling.
    EXPECT_FALSE(s.hasKey("COINS"));
}

// The same seed gives the same bytes on every run, since the standard fixes the sequence of
// mt19937. A failure can therefore be repeated.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// What plain SQLite makes of a copy of a store file: the rows it can count, and quick_check's first line.
std::pair<int, std::string> rawCheck(const std::string& bytes) {
    TempDir dir;
    // Works on a copy in its own folder, so there is no log beside it and SQLite sees these bytes
    // only.
    writeBytes(dir.path() / "copy.db", bytes);
    sqlite3* db = rawOpen(dir.path() / "copy.db");
    // These values stay if a query fails, so a file that cannot be read gives -1 and an empty
    // text, not a count of 0.
    std::pair<int, std::string> out{-1, ""};
    auto row = [&](const char* sql, auto&& take) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            take(stmt);
        sqlite3_finalize(stmt);
    };
    // Testing length(v) makes SQLite go to every row's value; a bare count(*) could be answered
    // from the cell counts of the pages. Empty values are not counted, and the fixtures have none.
    row("SELECT count(*) FROM kv WHERE length(v) > 0",
        [&](sqlite3_stmt* s) { out.first = sqlite3_column_int(s, 0); });
    row("PRAGMA quick_check",
        [&](sqlite3_stmt* s) { out.second = reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    sqlite3_close_v2(db);
    return out;
}

std::string validStoreBytes() {
    TempDir dir;
    {
        auto s = Store::open(dir.path() / "valid.db");
        // 400 rows fill several pages. The damage helper needs leaf pages after page 1, and the
        // cut-off case needs more than two and a half pages.
        for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(40, 'x'));
    }
    return readBytes(dir.path() / "valid.db");
}

// The page size is a big-endian number at offset 16 of the file header: bytes 0x10 0x00 give 4096.
// 65536 does not fit in two bytes, so the format writes it as 1.
size_t pageSize(const std::string& db) {
    size_t size =
        static_cast<size_t>(static_cast<unsigned char>(db[16]) << 8 | static_cast<unsigned char>(db[17]));
    return size == 1 ? 65536 : size;
}

// What a killed writer leaves: a store whose last write is only in its WAL.
std::pair<std::string, std::string> liveStoreFiles() {
    TempDir dir;
    const fs::path file = dir.path() / "live.db";
    {
        // Closing this first store puts the 400 rows in the main file, so the second one has only
        // its own write in the log.
        auto s = Store::open(file);
        for (int i = 0; i < 400; ++i) s->setString("key" + std::to_string(i), std::string(40, 'x'));
    }
    auto s = Store::open(file);
    s->setString("zzz", "last");
    // The files are read before s is destroyed at the end of the function. Closing first would
    // merge the log into the file.
    return {readBytes(file), readBytes(file.string() + "-wal")};
}

// The pages a WAL holds newer copies of (frames follow a 32-byte header; each starts with its page number).
std::set<size_t> walPages(const std::string& wal, size_t ps) {
    std::set<size_t> pages;
    // Each frame is a 24-byte header and one page, so with 4096-byte pages frames start at 32,
    // 4152, 8272 and so on. The bound leaves out a frame cut short at the end, and a log with no
    // whole frame gives an empty set.
    for (size_t at = 32; at + 24 + ps <= wal.size(); at += 24 + ps) {
        size_t page = 0;
        // The page number is stored big-endian, so the first byte ends up highest.
        for (size_t i = 0; i < 4; ++i) page = page << 8 | static_cast<unsigned char>(wal[at + i]);
        pages.insert(page);
    }
    return pages;
}

// A leaf page that claims fragmented bytes it does not have: reading walks past it, quick_check does
// not. Pages in `shadowed` are skipped, since SQLite reads those from the WAL.
std::string withDamagedLeafPage(std::string db, const std::set<size_t>& shadowed = {}) {
    const size_t ps = pageSize(db);
    // Starts at page 2 because page 1 opens with the 100-byte file header, which moves its b-tree
    // header. Pages count from 1, so page 3 of 4096 bytes begins at offset 8192.
    for (size_t page = 2; page * ps <= db.size(); ++page) {
        size_t header = (page - 1) * ps;
        if (db[header] == 0x0A && !shadowed.contains(page)) {  // a leaf page of the key b-tree
            // Byte 7 of the b-tree header counts fragmented free bytes. No cell or pointer
            // changes, so rows still read, but the page's space no longer adds up when it is
            // checked.
            db[header + 7] = 20;
            return db;
        }
    }
    ADD_FAILURE() << "no leaf page found";
    return db;
}

// A sound SQLite file without the store's table. It must be refused for what it holds, not for
// damage.
std::string otherProgramsDatabase() {
    TempDir dir;
    sqlite3* db = rawOpen(dir.path() / "other.db");
    EXPECT_EQ(sqlite3_exec(
                  db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 10)",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
    return readBytes(dir.path() / "other.db");
}

// The same in WAL mode, as a killed writer of that program leaves it: its last rows only in its log.
std::pair<std::string, std::string> otherProgramsLiveDatabase() {
    TempDir dir;
    const fs::path file = dir.path() / "other.db";
    sqlite3* db = rawOpen(file);
    EXPECT_EQ(
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE scores(name TEXT);"
                     "INSERT INTO scores VALUES('ann')",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Read before the close below, which would checkpoint the log into the file and delete it.
    // With automatic checkpoints off, the rows are still in the log here.
    std::pair<std::string, std::string> files{readBytes(file), readBytes(file.string() + "-wal")};
    sqlite3_close_v2(db);
    return files;
}

TEST(Store, ValuesReadBackInMemoryAndAfterReopening) {
    TempDir dir;
    // The folder "save" does not exist yet, so opening the store has to create it.
    const fs::path file = dir.path() / "save" / "progress.db";
    eng::log::Capture capture;
    std::vector<Entry> expected;
    {
        auto s = Store::open(file);
        EXPECT_EQ(s->path(), file);
        expected = writeMix(*s);
        expectReadsBack(*s, expected);
    }
    // The temporary store lives until the end of the statement, long enough for all the checks.
    expectReadsBack(*Store::open(file), expected);

    auto memory = Store::memory();
    EXPECT_TRUE(memory->path().empty());
    writeMix(*memory);
    expectReadsBack(*memory, expected);
    EXPECT_EQ(problemLines(capture), 0);
}

TEST(Store, DeleteAllSurvivesReopening) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    {
        auto s = Store::open(file);
        writeMix(*s);
        s->deleteAll();
        EXPECT_TRUE(s->entries().empty());
        EXPECT_FALSE(s->hasKey("coins"));
        // A write after deleteAll in the same session shows that the store still works and that
        // the deletion does not swallow later values.
        s->setInt("after", 1);
    }
    {
        auto s = Store::open(file);
        EXPECT_EQ(s->entries(), std::vector<Entry>{intEntry("after", 1)});
        s->deleteAll();
    }
    EXPECT_TRUE(Store::open(file)->entries().empty());
}

TEST(Store, FilesAreReadableByTheirOwnerOnly) {
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing file others could read" : "a new file in new folders");
        TempDir dir;
        const fs::path file = dir.path() / "a" / "b" / "progress.db";
        if (existing) {
            // The temporary closes at the semicolon, so the chmod below loosens a file that no
            // store has open.
            Store::open(file)->setInt("before", 1);
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        }
        auto s = Store::open(file);
        s->setInt("x", 2);
        // The log and index exist only while the store is open and has written, so all three are
        // checked before s goes away.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            struct stat st;
            ASSERT_EQ(::stat((file.string() + suffix).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
}

TEST(Store, AnEmptyFileIsAFreshStoreNotAnUnreadableOne) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    writeBytes(file, "");  // what a writer killed while creating the store leaves
    eng::log::Capture capture;
    Store::open(file)->setInt("k", 1);
    EXPECT_EQ(Store::open(file)->getInt("k"), 1);
    EXPECT_TRUE(asideFiles(file).empty());
    EXPECT_EQ(problemLines(capture), 0);
}

// Proves the fixture itself. If a plain read already stumbled over the damage, the damaged-page
// cases of the next test would not show that the store checks deeper than that.
TEST(Store, DamageFixturesFoolAPlainReadOnlyWhereIntended) {
    const std::string valid = validStoreBytes();
    EXPECT_EQ(rawCheck(valid), std::make_pair(400, std::string("ok")));
    auto damaged = rawCheck(withDamagedLeafPage(valid));
    EXPECT_EQ(damaged.first, 400);  // every row still reads
    EXPECT_NE(damaged.second, "ok");
}

TEST(Store, UnreadableFilesAreMovedAsideUnchangedAndAFreshStoreStarts) {
    const std::string valid = validStoreBytes();
    const auto [liveDb, liveWal] = liveStoreFiles();
    const auto [otherDb, otherWal] = otherProgramsLiveDatabase();
    ASSERT_GT(liveWal.size(), 32u);  // holds frames, not just its header
    struct Case {
        const char* name;
        std::string bytes;
        std::string wal;  // a -wal beside it, when not empty
    };
    // With 4096-byte pages the cut-off store is 2 * 4096 + 2048 = 10240 bytes long, ending inside
    // its third page. The zeros differ from an empty file, which counts as a fresh store.
    const Case cases[] = {
        {"garbage with a -wal", randomBytes(10000, 1), randomBytes(5000, 2)},
        {"a store cut off mid-page", valid.substr(0, 2 * pageSize(valid) + pageSize(valid) / 2), ""},
        {"zeros", std::string(16384, '\0'), ""},
        {"a store with a damaged b-tree page", withDamagedLeafPage(valid), ""},
        // Checking it must not checkpoint the WAL into it.
        {"the same with a killed writer's WAL",
         withDamagedLeafPage(liveDb, walPages(liveWal, pageSize(liveDb))), liveWal},
        {"another program's database", otherProgramsDatabase(), ""},
        // Its log goes with it, not as a stray of its own.
        {"another program's database with its log", otherDb, otherWal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "progress.db";
        writeBytes(file, c.bytes);
        if (!c.wal.empty()) writeBytes(file.string() + "-wal", c.wal);

        eng::log::Capture capture;
        auto s = Store::open(file);
        auto aside = asideFiles(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readBytes(aside[0]) == c.bytes);
        if (!c.wal.empty()) {
            // The log keeps its pairing by taking the moved file's new name plus -wal, so its rows
            // can still be read with that file.
            EXPECT_TRUE(readBytes(aside[0].string() + "-wal") == c.wal);
        }
        EXPECT_EQ(linesNamingBoth(capture, file, aside[0]), 1);

        EXPECT_EQ(s->path(), file);
        EXPECT_TRUE(s->entries().empty());
        s->setInt("fresh", 7);
        s.reset();
        EXPECT_EQ(Store::open(file)->getInt("fresh"), 7);
        // Still one file: the fresh store was accepted on the second opening and not moved aside
        // too.
        EXPECT_EQ(asideFiles(file).size(), 1u);
    }
}

TEST(Store, EachUnreadableFileGetsANameOfItsOwn) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    std::vector<std::string> written;
    for (unsigned i = 0; i < 3;
         ++i) {  // usually within one second: the names then differ by their count only
        written.push_back(randomBytes(3000, i));
        writeBytes(file, written.back());
        // The result is dropped, which closes the store at once. The fresh file it may leave is
        // overwritten by the next round's garbage.
        Store::open(file);
    }
    std::vector<std::string> found;
    for (const fs::path& p : asideFiles(file)) found.push_back(readBytes(p));
    // Files are found in the order of their names, not of their writing, so both lists are sorted.
    // Equal contents show that no moved file replaced an earlier one.
    std::sort(written.begin(), written.end());
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(found == written);
}

TEST(Store, DamageFoundWhenWritingMovesTheFileAsideAndKeepsEveryValue) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    auto s = Store::open(file);
    for (int i = 0; i < 50; ++i) s->setString("key" + std::to_string(i), std::string(100, 'v'));
    // Another connection moves the WAL into the file, so the store's next write reads the file again.
    sqlite3* raw = rawOpen(file);
    EXPECT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(raw);
    // As long as the file and written in place below, since in | out does not truncate. The open
    // store keeps the same file, now with unreadable contents.
    const std::string garbage = randomBytes(fs::file_size(file), 3);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    eng::log::Capture capture;
    s->setInt("after", 1);
    auto aside = asideFiles(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == garbage);
    EXPECT_EQ(linesNamingBoth(capture, file, aside[0]), 1);
    EXPECT_EQ(s->path(), file);

    const std::vector<Entry> expected = s->entries();
    // The 50 earlier values plus "after". The file holds only garbage by now, so they must come
    // from what the store has in memory.
    ASSERT_EQ(expected.size(), 51u);
    s.reset();
    EXPECT_EQ(Store::open(file)->entries(), expected);
}

TEST(Store, WritesThatFailAreSavedOnceWritingWorksAgain) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    auto s = Store::open(file);
    s->setInt("a", 1);
    // Held in an optional so that the lock can be released midway through the test.
    auto lock = std::make_optional<WriteLock>(file);
    {
        eng::log::Capture capture;
        s->deleteAll();
        s->setInt("c", 3);
        EXPECT_EQ(s->entries(), std::vector<Entry>{intEntry("c", 3)});
        EXPECT_EQ(problemLines(capture), 1);  // one line, not one per failed write
    }
    lock.reset();
    // The first write after the lock is gone also has to bring the file up to date with the missed
    // ones: "a" disappears, and "c" is saved along with "d".
    s->setInt("d", 4);
    s.reset();
    EXPECT_EQ(Store::open(file)->entries(), (std::vector<Entry>{intEntry("c", 3), intEntry("d", 4)}));
}

TEST(Store, APathThatCannotHoldAFileKeepsValuesInMemory) {
    TempDir dir;
    writeBytes(dir.path() / "blocker", "not a folder");
    eng::log::Capture capture;
    auto s = Store::open(dir.path() / "blocker" / "progress.db");
    // An empty path is how a store shows that it has no file behind it. The file standing where a
    // folder is needed must stay as it was.
    EXPECT_TRUE(s->path().empty());
    EXPECT_TRUE(capture.contains((dir.path() / "blocker" / "progress.db").string()));
    s->setInt("k", 5);
    EXPECT_EQ(s->getInt("k"), 5);
    EXPECT_EQ(readBytes(dir.path() / "blocker"), "not a folder");
}

TEST(Store, APathTooLongForSqliteIsNamedAsSuchAndValuesStayInMemory) {
    // The longest path that opens, and one byte more.
    for (std::size_t length : {std::size_t{504}, std::size_t{505}}) {
        TempDir dir;
        fs::path folder = dir.path();
        const std::size_t file = std::string("/progress.db").size();
        // Adds folders of at most 100 characters, since file systems limit a single name too.
        // "/progress.db" takes 12 characters, so for a length of 504 the folder has to reach
        // exactly 492.
        while (folder.native().size() + file < length) {
            const std::size_t left = length - file - folder.native().size() - 1;  // less the '/'
            folder /= std::string(std::min<std::size_t>(left, 100), 'p');
        }
        const fs::path path = folder / "progress.db";
        ASSERT_EQ(path.native().size(), length);
        eng::log::Capture capture;
        {
            auto s = Store::open(path);
            s->setInt("k", 5);
            EXPECT_EQ(s->getInt("k"), 5);
            EXPECT_EQ(s->path().empty(), length > 504) << length;
            EXPECT_EQ(capture.contains("SQLite takes at most 504"), length > 504) << length;
        }
        // Only the path that fits has a file to reopen; at 505 the value lived in memory and went
        // with the store.
        if (length <= 504) {
            EXPECT_EQ(Store::open(path)->getInt("k"), 5);
        }
    }
}

}  // namespace
}  // namespace store_test
