#include "engine/store/store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <unordered_map>

namespace eng {
namespace fs = std::filesystem;

namespace {

// Marks a file as this game's store, so another program's database is never taken for one.
constexpr int kApplicationId = 0x544E4B53;  // "TNKS"
constexpr int kSchemaVersion = 1;
// STRICT with an ANY column keeps each value's own type: an int stays INTEGER, a string of digits
// stays TEXT, so the column type is the value type.
constexpr const char* kCreateSchema =
    "CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v ANY NOT NULL) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v";
constexpr const char* kClear = "DELETE FROM kv";
// The longest path SQLite's unix file layer opens: 512 bytes with the terminating NUL, less room for
// the "-journal" it may add to the name.
constexpr std::size_t kMaxSqlitePath = 504;
constexpr const char* kSqliteMagic = "SQLite format 3";  // with its terminating NUL: 16 bytes

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Value {
    bool isInt = false;
    int intValue = 0;
    std::string stringValue;
};

using Map = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Binds a std::string, never a string_view: sqlite3_bind_text binds NULL for a null pointer, which
// an empty string_view may carry.
int bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

bool present(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Returns 0 or an errno; never replaces an existing file.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: fall back to checking first.
    if (present(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string errnoText(int err) {
    return std::strerror(err);
}

enum class Verdict { Ready, Unreadable, Failed };

}  // namespace

struct Store::Impl {
    Map values;
    fs::path path;  // empty while no file is written
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* clear = nullptr;
    bool writesFailing = false;  // logged once; the next write that succeeds resyncs the whole file

    ~Impl() { closeDb(true); }

    void attach(const fs::path& file);
    Verdict prepareFile(const fs::path& file, std::string& why);
    Verdict connect(const fs::path& file, Map& loaded, std::string& why);
    Verdict load(Map& loaded, bool& empty, std::string& why);
    bool moveAside(const fs::path& file, const std::string& reason);
    void closeDb(bool checkpoint);

    int firstRow(const char* sql, std::string* text, sqlite3_int64* number);
    void writeValue(const std::string& key, const Value& value);
    void finishWrite(int rc, std::optional<std::string_view> key);  // no key: deleteAll
    bool writeAll();
    void replaceUnreadableFile(const std::string& reason);
    std::string message() const { return db ? sqlite3_errmsg(db) : "no connection"; }
};

void Store::Impl::attach(const fs::path& file) {
    std::string why;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        why = "cannot create its folder: " + ec.message();
    } else {
        // Each unreadable file is moved aside before the next try, so this ends: normally the
        // second try starts on a file of our own making.
        for (int attempt = 0; attempt < 3 && why.empty(); ++attempt) {
            std::string reason;
            Verdict v = prepareFile(file, reason);
            Map loaded;
            if (v == Verdict::Ready) v = connect(file, loaded, reason);
            if (v == Verdict::Ready) {
                values = std::move(loaded);
                path = file;
                return;
            }
            closeDb(false);
            // Read but not writable (a read-only folder, a blocked log file): play on with what it
            // holds rather than as a first start over it. The file itself is left as it is.
            if (v == Verdict::Failed) values = std::move(loaded);
            if (v == Verdict::Failed || !moveAside(file, reason)) why = reason;
        }
        if (why.empty()) why = "it stays unreadable even when started fresh";
    }
    log::error("store: " + file.string() + " cannot be used (" + why + "); " +
               (values.empty() ? "values are kept in memory only"
                               : "what it holds is kept in memory, and nothing is saved to it"));
}

// Creates a missing file with mode 0600 ourselves (SQLite would use 0644 less the umask), and
// rejects a file without SQLite's header before SQLite ever opens it.
Verdict Store::Impl::prepareFile(const fs::path& file, std::string& why) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = errnoText(errno);
            return Verdict::Failed;
        }
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);  // the umask may have taken bits away
            ::close(fd);
            return Verdict::Ready;
        }
        if (errno != EEXIST || ::stat(file.c_str(), &st) != 0) {
            why = "cannot create it: " + errnoText(errno);
            return Verdict::Failed;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return Verdict::Failed;
    }
    if ((st.st_mode & 0777) != 0600) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::path p = withSuffix(file, suffix);
            if (::chmod(p.c_str(), 0600) != 0 && errno != ENOENT)
                log::warn("store: cannot make " + p.string() + " private: " + errnoText(errno));
        }
    }
    if (st.st_size == 0) return Verdict::Ready;  // created but never written: nothing to lose
    char header[16] = {};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot read it: " + errnoText(errno);
        return Verdict::Failed;
    }
    ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kSqliteMagic, sizeof header) != 0) {
        why = "not an SQLite file";
        return Verdict::Unreadable;
    }
    return Verdict::Ready;
}

int Store::Impl::firstRow(const char* sql, std::string* text, sqlite3_int64* number) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (text) {
                const unsigned char* t = sqlite3_column_text(stmt, 0);
                *text = t ? reinterpret_cast<const char*>(t) : "";
            }
            if (number) *number = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

Verdict Store::Impl::connect(const fs::path& file, Map& loaded, std::string& why) {
    // An absolute path is never read as a "file:" URI.
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    // SQLite says only that it cannot open a longer path.
    if (absolute.native().size() > kMaxSqlitePath) {
        why = "its path is " + std::to_string(absolute.native().size()) +
              " bytes long; SQLite takes at most " + std::to_string(kMaxSqlitePath);
        return Verdict::Failed;
    }
    int rc = sqlite3_open_v2(absolute.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return Verdict::Failed;
    }
    // Until the file has proved readable, closing must not checkpoint into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 250);

    bool empty = false;
    Verdict v = load(loaded, empty, why);
    if (v != Verdict::Ready) return v;

    auto fail = [&](int code) {
        why = message();
        return isCorruption(code) ? Verdict::Unreadable : Verdict::Failed;
    };
    std::string mode;
    rc = firstRow("PRAGMA journal_mode=WAL", &mode, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") log::warn("store: " + file.string() + " runs in journal mode " + mode + ", not WAL");
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // No checkpoint on the writing path (it forces the data to disk and can stall a frame for a
    // quarter of a second): the game checkpoints at scene loads, behind the loading screen.
    rc = sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (empty) {
        std::string init = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                           "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                           "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
        rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Verdict failed = fail(rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return failed;
        }
    }
    rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, kClear, -1, SQLITE_PREPARE_PERSISTENT, &clear, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Verdict::Ready;
}

// Checks the file (quick_check catches damaged pages a plain read walks past) and reads every value.
Verdict Store::Impl::load(Map& loaded, bool& empty, std::string& why) {
    auto fail = [&](int code) {
        why = message();
        return isCorruption(code) ? Verdict::Unreadable : Verdict::Failed;
    };
    std::string check;
    int rc = firstRow("PRAGMA quick_check", &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        why = "integrity check: " + check;
        return Verdict::Unreadable;
    }
    sqlite3_int64 objects = 0, appId = 0;
    rc = firstRow("SELECT count(*) FROM sqlite_schema", nullptr, &objects);
    if (rc == SQLITE_OK) rc = firstRow("PRAGMA application_id", nullptr, &appId);
    if (rc != SQLITE_OK) return fail(rc);
    empty = objects == 0;
    if (empty) return Verdict::Ready;
    if (appId != kApplicationId) {
        why = "a database of another program";
        return Verdict::Unreadable;
    }
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT k, v FROM kv", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        if ((rc & 0xff) != SQLITE_ERROR) return fail(rc);
        why = "no table of values: " + message();
        return Verdict::Unreadable;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(stmt, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        Value value;
        int type = sqlite3_column_type(stmt, 1);
        sqlite3_int64 number = type == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 1) : 0;
        if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            value.isInt = true;
            value.intValue = static_cast<int>(number);
        } else if (type == SQLITE_TEXT) {
            if (const unsigned char* t = sqlite3_column_text(stmt, 1))
                value.stringValue.assign(reinterpret_cast<const char*>(t),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
        } else {
            log::warn("store: ignoring the value of \"" + key + "\": neither a 32-bit int nor a string");
            continue;
        }
        loaded.insert_or_assign(std::move(key), std::move(value));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? Verdict::Ready : fail(rc);
}

bool Store::Impl::moveAside(const fs::path& file, const std::string& reason) {
    const std::string stamp = utcStamp();
    fs::path aside;
    for (int n = 0; aside.empty(); ++n) {
        if (n == 10000) {
            log::error("store: no free name to move " + file.string() + " aside");
            return false;
        }
        std::string suffix = ".unreadable-" + stamp;
        if (n) suffix.append("-").append(std::to_string(n));
        fs::path candidate = withSuffix(file, suffix);
        if (!present(candidate) && !present(withSuffix(candidate, "-wal")) &&
            !present(withSuffix(candidate, "-shm")))
            aside = candidate;
    }
    // The companions go first: a -wal left beside a fresh file would be replayed into it.
    for (const char* suffix : {"-wal", "-shm", ""}) {
        fs::path from = withSuffix(file, suffix);
        if (*suffix && !present(from)) continue;
        if (int err = renameNoReplace(from, withSuffix(aside, suffix))) {
            log::error("store: cannot move " + from.string() + " aside: " + errnoText(err));
            return false;
        }
    }
    log::warn("store: " + file.string() + " is not a readable store (" + reason + "); moved it aside to " +
              aside.string() + " and started a fresh store");
    return true;
}

void Store::Impl::closeDb(bool checkpoint) {
    sqlite3_finalize(upsert);
    sqlite3_finalize(clear);
    upsert = clear = nullptr;
    if (!db) return;
    if (!checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
}

void Store::Impl::writeValue(const std::string& key, const Value& value) {
    if (!db) return;
    int rc = bindText(upsert, 1, key);
    if (rc == SQLITE_OK)
        rc = value.isInt ? sqlite3_bind_int(upsert, 2, value.intValue)
                         : bindText(upsert, 2, value.stringValue);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
    finishWrite(rc, key);
}

void Store::Impl::finishWrite(int rc, std::optional<std::string_view> key) {
    const std::string msg = rc == SQLITE_DONE ? std::string() : message();  // reset may change it
    sqlite3_reset(upsert);
    sqlite3_reset(clear);
    if (rc == SQLITE_DONE) {
        if (writesFailing) {
            writesFailing = false;
            if (writeAll())
                log::info("store: writing to " + path.string() + " works again; every value is saved");
        }
        return;
    }
    const std::string what =
        key ? "writing \"" + std::string(*key) + "\"" : std::string("deleting every value");
    if (isCorruption(rc)) {
        log::error("store: " + what + " in " + path.string() + " found the file damaged (" + msg + ")");
        replaceUnreadableFile(msg);
        return;
    }
    if (!writesFailing)
        log::error("store: " + what + " in " + path.string() + " failed (" + msg +
                   "); values are kept in memory and saved once writing works again");
    writesFailing = true;
}

// Makes the file hold exactly the memory copy, in one transaction.
bool Store::Impl::writeAll() {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(clear);
        sqlite3_reset(clear);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
        rc = bindText(upsert, 1, it->first);
        if (rc == SQLITE_OK)
            rc = it->second.isInt ? sqlite3_bind_int(upsert, 2, it->second.intValue)
                                  : bindText(upsert, 2, it->second.stringValue);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    log::error("store: saving every value to " + path.string() + " failed (" + message() + ")");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    writesFailing = true;
    return false;
}

void Store::Impl::replaceUnreadableFile(const std::string& reason) {
    const fs::path file = path;
    closeDb(false);
    path.clear();
    std::string why;
    Map fresh;
    if (!moveAside(file, reason)) {
        why = "cannot move it aside";
    } else if (prepareFile(file, why) != Verdict::Ready || connect(file, fresh, why) != Verdict::Ready) {
        closeDb(false);
    } else {
        path = file;
        writesFailing = false;
        if (writeAll()) return;
        why = message();
    }
    log::error("store: " + file.string() + " cannot be used (" + why + "); values are kept in memory only");
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

std::unique_ptr<Store> Store::open(const fs::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->attach(file);
    return std::unique_ptr<Store>(new Store(std::move(impl)));
}

std::unique_ptr<Store> Store::memory() {
    return std::unique_ptr<Store>(new Store(std::make_unique<Impl>()));
}

int Store::getInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string Store::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && !it->second.isInt ? it->second.stringValue
                                                          : std::string(defaultValue);
}

bool Store::hasKey(std::string_view key) const {
    return impl_->values.find(key) != impl_->values.end();
}

void Store::setInt(std::string_view key, int value) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) {
        it = impl_->values.emplace(std::string(key), Value{}).first;
    } else if (it->second.isInt && it->second.intValue == value) {
        return;
    }
    it->second = Value{true, value, {}};
    impl_->writeValue(it->first, it->second);
}

void Store::setString(std::string_view key, std::string_view value) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) {
        it = impl_->values.emplace(std::string(key), Value{}).first;
    } else if (!it->second.isInt && it->second.stringValue == value) {
        return;
    }
    it->second = Value{false, 0, std::string(value)};
    impl_->writeValue(it->first, it->second);
}

void Store::deleteAll() {
    impl_->values.clear();
    if (!impl_->db) return;
    impl_->finishWrite(sqlite3_step(impl_->clear), std::nullopt);
}

std::vector<Store::Entry> Store::entries() const {
    std::vector<Entry> out;
    out.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values)
        out.push_back({key, value.isInt, value.intValue, value.stringValue});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

void Store::checkpoint() {
    if (impl_->db) sqlite3_exec(impl_->db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
}

const fs::path& Store::path() const {
    return impl_->path;
}

}  // namespace eng
