// A save that cannot be written (a read-only folder or file, a full disk) loads what it holds and
// plays from memory without writing a byte of it; a disk that fills and frees again logs once.
#include "engine/store/store.h"

#include "tests/engine/store/scratch_disk.h"
#include "tests/engine/store/store_fixtures.h"
#include "tests/engine/store/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;
using Entry = Store::Entry;

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

struct Blocked {
    const char* name;
    bool needsOwnDisk;  // filling a disk needs a tmpfs of the test's own
    bool killedWriter;  // the last value is only in the log a killed writer left
    bool dropIndex;     // and the log's index (-shm) is not there
    std::function<void(ScratchDisk&, const fs::path&)> block, unblock;
};

void readOnlyFolder(ScratchDisk& d, const fs::path&) {
    d.setReadOnly(true);
}
void writableFolder(ScratchDisk& d, const fs::path&) {
    d.setReadOnly(false);
}
void readOnlyFile(ScratchDisk&, const fs::path& f) {
    ::chmod(f.c_str(), 0400);
}
void writableFile(ScratchDisk&, const fs::path& f) {
    ::chmod(f.c_str(), 0600);
}
void fullDisk(ScratchDisk& d, const fs::path&) {
    d.fill();
}
void freeDisk(ScratchDisk& d, const fs::path&) {
    d.unfill();
}

const Blocked kBlocked[] = {
    {"a read-only folder", false, false, false, readOnlyFolder, writableFolder},
    {"a read-only folder holding a killed writer's log", false, true, false, readOnlyFolder, writableFolder},
    {"a read-only file", false, false, false, readOnlyFile, writableFile},
    {"a read-only file with a killed writer's log", false, true, false, readOnlyFile, writableFile},
    {"a full disk", true, false, false, fullDisk, freeDisk},
    {"a full disk holding a killed writer's log", true, true, false, fullDisk, freeDisk},
    // Nothing can read that log there: what the file itself holds loads, and the log waits.
    {"a read-only folder holding a log without its index", false, true, true, readOnlyFolder, writableFolder},
};

struct StoreReadOnly : ::testing::TestWithParam<Blocked> {};

TEST_P(StoreReadOnly, ASaveThatCannotBeWrittenLoadsWhatItHoldsAndKeepsChangesInMemory) {
    const Blocked& c = GetParam();
    {
        ScratchDisk disk;
        if (c.needsOwnDisk && !disk.own()) GTEST_SKIP() << disk.why();
        const fs::path file = disk.path() / "progress.db";
        {
            auto s = Store::open(file);
            s->setInt("Credits", 777);
            s->setString("name", "kept");
        }
        std::vector<Entry> expected = Store::open(file)->entries();
        if (c.killedWriter) {
            put(file, liveFiles(file, [](Store& s) { s.setInt("LEVEL_LOCK", 12); }));
            if (!c.dropIndex) expected.push_back(Entry{"LEVEL_LOCK", true, 12, {}});
            if (c.dropIndex) fs::remove(file.string() + "-shm");
        }
        const std::string db = readBytes(file), wal = readBytes(file.string() + "-wal");
        const auto names = namesIn(disk.path());
        c.block(disk, file);
        {
            eng::log::Capture capture;
            auto s = Store::open(file);
            std::sort(expected.begin(), expected.end(),
                      [](const Entry& a, const Entry& b) { return a.key < b.key; });
            EXPECT_EQ(s->entries(), expected);
            EXPECT_FALSE(s->saving());
            EXPECT_NE(s->problem().find(file.string()), std::string::npos) << s->problem();
            EXPECT_FALSE(s->inUse());
            EXPECT_TRUE(capture.contains("changes are kept in memory only"));
            s->setInt("Credits", 5);
            s->deleteAll();
            s->setInt("Credits", 6);
            EXPECT_EQ(s->getInt("Credits"), 6);
            if (c.dropIndex) {
                EXPECT_TRUE(capture.contains("in its log, which cannot be read"));
            }
        }
        c.unblock(disk, file);
        EXPECT_TRUE(readBytes(file) == db) << "the file was written";
        if (c.needsOwnDisk) {
            // The disk takes no byte, but SQLite may have made its index before finding that out,
            // and a frame header may fit in the log's last page: neither changes what it holds.
            auto companion = [](const std::string& n) { return n.ends_with("-shm") || n.ends_with("-wal"); };
            std::set<std::string> now = namesIn(disk.path());
            std::erase_if(now, companion);
            std::set<std::string> before = names;
            std::erase_if(before, companion);
            EXPECT_EQ(now, before);
        } else {
            EXPECT_TRUE(readBytes(file.string() + "-wal") == wal) << "its log was written";
            EXPECT_EQ(namesIn(disk.path()), names);
        }
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (c.dropIndex) expected.push_back(Entry{"LEVEL_LOCK", true, 12, {}});
        std::sort(expected.begin(), expected.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        EXPECT_EQ(Store::open(file)->entries(), expected) << "once writable, the save is as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, StoreReadOnly, ::testing::ValuesIn(kBlocked),
                         [](const ::testing::TestParamInfo<Blocked>& param) {
                             std::string name;
                             for (char ch : std::string(param.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

TEST(StoreFullDisk, ADiskThatFillsAndFreesAgainLogsOnceAndEveryValueIsSavedInTheEnd) {
    ScratchDisk disk(2 << 20);
    if (!disk.own()) GTEST_SKIP() << disk.why();
    const fs::path file = disk.path() / "progress.db";
    auto s = Store::open(file);
    for (int i = 0; i < 20; ++i) s->setString("early" + std::to_string(i), std::string(500, 'e'));
    disk.fill();
    int failing = 0;
    {
        eng::log::Capture capture;
        for (int i = 0; i < 30; ++i) {
            disk.shrinkFiller(2 * 4096);  // room for a small write, never for the whole store
            s->setString("late" + std::to_string(i), std::string(1500, 'l'));
            failing += !s->saving();
        }
        EXPECT_EQ(problemLines(capture), 1);
    }
    EXPECT_GT(failing, 10) << "the disk never filled";
    disk.unfill();
    s->setInt("last", 1);
    EXPECT_TRUE(s->saving()) << s->problem();
    const auto expected = s->entries();
    ASSERT_EQ(expected.size(), 51u);
    s.reset();
    EXPECT_EQ(Store::open(file)->entries(), expected);
}

}  // namespace
}  // namespace store_test
