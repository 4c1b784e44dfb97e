// What the store's tests share: printing entries, counting log lines, finding files moved aside,
// plain SQLite access to a file, and copies of a store's files taken while it is open (what a
// killed writer leaves).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "tests/engine/store/test_files.h"

namespace eng {
// Long values print shortened, so a failure stays readable.
inline void PrintTo(const Store::Entry& e, std::ostream* os) {
    *os << e.key << '=';
    if (e.isInt) *os << e.intValue;
    else *os << '"' << e.stringValue.substr(0, 40) << (e.stringValue.size() > 40 ? "...\"" : "\"");
}
}  // namespace eng

namespace store_test {

inline int problemLines(const eng::log::Capture& capture) {
    return static_cast<int>(
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [](const eng::log::Line& l) { return l.level != eng::log::Level::Info; }));
}

// Files next to `file` whose names start with its name and `marker` (".unreadable-" for a store
// moved aside, "-wal.stray-" for a log), without the -wal/-shm companions of a moved store.
inline std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& file,
                                                     const std::string& marker = ".unreadable-") {
    std::vector<std::filesystem::path> out;
    const std::string prefix = file.filename().string() + marker;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
            out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Warnings that name the file and, separately, where it went.
inline int linesNamingBoth(const eng::log::Capture& capture, const std::filesystem::path& file,
                           const std::filesystem::path& aside) {
    int n = 0;
    for (const eng::log::Line& line : capture.lines()) {
        std::string text = line.text;
        size_t at = text.find(aside.string());
        if (line.level != eng::log::Level::Warning || at == std::string::npos) continue;
        text.erase(at, aside.string().size());
        n += text.find(file.string()) != std::string::npos;
    }
    return n;
}

inline sqlite3* rawOpen(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    return db;
}

inline void rawExec(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = rawOpen(file);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close_v2(db);
}

// The first column of the first row, as an integer (-1 when there is none).
inline long long rawInt(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = rawOpen(file);
    sqlite3_stmt* stmt = nullptr;
    long long out = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        out = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return out;
}

// Another connection holding the file's write lock while it lives: the store's writes fail.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file) : db_(rawOpen(file)) {
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    sqlite3* db_;
};

struct StoreFiles {
    std::string db, wal, shm;
};

// The files of a store at `file` as a killed writer leaves them: `writes` ran and the store is
// still open when they are read.
inline StoreFiles liveFiles(const std::filesystem::path& file,
                            const std::function<void(eng::Store&)>& writes) {
    auto s = eng::Store::open(file);
    writes(*s);
    return {readBytes(file), readBytes(file.string() + "-wal"), readBytes(file.string() + "-shm")};
}

inline void put(const std::filesystem::path& file, const StoreFiles& files) {
    writeBytes(file, files.db);
    if (!files.wal.empty()) writeBytes(file.string() + "-wal", files.wal);
    if (!files.shm.empty()) writeBytes(file.string() + "-shm", files.shm);
}

}  // namespace store_test
