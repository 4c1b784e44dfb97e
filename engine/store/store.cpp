#include "engine/store/store.h"

#include "engine/core/log.h"
#include "engine/store/store_files.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace eng {
namespace fs = std::filesystem;
using store_files::DbHeader;

namespace {

// Marks a file as this game's store, so another program's database is never taken for one.
constexpr std::uint32_t kApplicationId = 0x544E4B53;  // "TNKS"
// The user version field holds the store's identity; stores from before identities hold 1 there
// and get one of their own when next opened.
constexpr std::uint32_t kLegacyIdentity = 1;
// STRICT with an ANY column keeps each value's own type: an int stays INTEGER, a string of digits
// stays TEXT, so the column type is the value type. The schema must read exactly this.
constexpr const char* kCreateSchema =
    "CREATE TABLE kv(k TEXT PRIMARY KEY NOT NULL, v ANY NOT NULL) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO kv(k, v) VALUES(?1, ?2) ON CONFLICT(k) DO UPDATE SET v = excluded.v";
constexpr const char* kClear = "DELETE FROM kv";
// The longest path SQLite's unix file layer opens: 512 bytes with the terminating NUL, less room for
// the "-journal" it may add to the name.
constexpr std::size_t kMaxSqlitePath = 504;
constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};

// is_transparent here and in std::equal_to<> lets find() take a string_view without building a
// std::string. It relies on a string and a view of the same characters hashing alike, which the
// standard guarantees.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// isInt says which of the two payloads counts; the setters assign a whole new Value, so the other
// one goes back to 0 or empty.
struct Value {
    bool isInt = false;
    int intValue = 0;
    std::string stringValue;
};

using Map = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// The connection reports extended codes, which carry the primary code in their low byte: 267
// (SQLITE_CORRUPT_VTAB) & 0xff is 11, SQLITE_CORRUPT. Comparing rc directly would miss these.
bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Binds a std::string, never a string_view: sqlite3_bind_text binds NULL for a null pointer, which
// an empty string_view may carry.
int bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the text must stay alive
    // and unchanged until the statement has been stepped. The callers pass strings that live in
    // the values map.
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// lstat does not follow links, so a dangling symlink counts as present. Any error other than
// ENOENT also counts as present: a name that cannot be checked is not treated as free.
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
#ifdef RENAME_NOREPLACE  // a C library without renameat2 (the browser's) checks first
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A file system without RENAME_NOREPLACE: fall back to checking first.
    if (present(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string errnoText(int err) {
    return std::strerror(err);
}

// Renames each of `from` to the matching name `to(tag)` gives, for the first tag (the UTC time,
// then the time followed by "-n") none of whose names is taken; files that are not there are
// skipped. False with a log line when one could not go. `moved` gets each (from, to) renamed.
bool moveAway(const std::vector<fs::path>& from,
              const std::function<std::vector<fs::path>(const std::string&)>& to,
              std::vector<std::pair<fs::path, fs::path>>& moved) {
    const std::string stamp = utcStamp();
    std::vector<fs::path> names;
    for (int n = 0; names.empty(); ++n) {
        if (n == 10000) {
            log::error("store: no free name to move " + from.back().string() + " aside");
            return false;
        }
        std::vector<fs::path> candidate = to(n ? stamp + "-" + std::to_string(n) : stamp);
        if (std::none_of(candidate.begin(), candidate.end(), present)) names = std::move(candidate);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!present(from[i])) continue;
        if (int err = renameNoReplace(from[i], names[i])) {
            log::error("store: cannot move " + from[i].string() + " aside: " + errnoText(err));
            return false;
        }
        moved.emplace_back(from[i], names[i]);
    }
    return true;
}

// Removes group and other permission bits of a regular file, adding none and never following a link.
void tighten(const fs::path& p, const struct stat& st) {
    if ((st.st_mode & 077) == 0) return;
    int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat now;
    if (fd < 0 || ::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) ||
        ::fchmod(fd, (now.st_mode & 07777) & ~mode_t{077}) != 0)
        log::warn("store: cannot make " + p.string() + " private: " + errnoText(errno));
    if (fd >= 0) ::close(fd);
}

// A "file:" URI that opens the file as one nothing can change: no log is read, no file is made.
std::string immutableUri(const fs::path& absolute) {
    std::string out = "file:";
    for (unsigned char c : absolute.native()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out + "?immutable=1";
}

std::uint32_t newIdentity() {
    std::random_device rd;
    std::uniform_int_distribution<std::uint32_t> pick(kLegacyIdentity + 1, INT32_MAX);
    return pick(rd);
}

enum class Verdict { Ready, Unreadable, NotWritable };

}  // namespace

struct Store::Impl {
    Map values;
    fs::path path;  // empty while no file is written
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* stamp = nullptr;  // writes the identity into page 1
    std::uint32_t identity = 0;
    // Each new generation of the write-ahead log must start with a transaction that holds page 1,
    // so that the log shows whose it is; one may start after every checkpoint.
    bool stampOwed = false;
    bool writesFailing = false;  // the next write that succeeds resyncs the whole file
    bool failureLogged = false;  // a disk that fills and frees again logs once, not at every write
    bool recoveryLogged = false;
    std::string problem;
    std::string copyProblem;  // the copy of the file to lasting storage failed
    std::function<void()> afterWrite;
    std::string lastError;
    bool inUse = false;
    int lockFd = -1;
    int batchDepth = 0;
    std::unordered_set<std::string, StringHash, std::equal_to<>> batchKeys;
    bool batchClears = false;

    ~Impl() {
        closeDb(true);
        if (lockFd >= 0) ::close(lockFd);
    }

    void attach(const fs::path& file);
    bool lock(const fs::path& file);
    Verdict prepareFile(const fs::path& file, std::string& why, bool& readOnly, bool& skipJournal);
    void checkJournals(const fs::path& file, const std::optional<DbHeader>& header, bool& skipJournal);
    Verdict connect(const fs::path& file, Map& loaded, std::string& why);
    Verdict connectReadOnly(const fs::path& file, bool skipJournal, Map& loaded, std::string& why);
    bool openDb(const std::string& name, int flags, std::string& why);
    Verdict load(Map& loaded, bool& empty, std::string& why);
    bool moveAside(const fs::path& file, const std::string& reason);
    void closeDb(bool checkpoint);

    int firstRow(const char* sql, std::string* text, sqlite3_int64* number);
    int run(sqlite3_stmt* stmt);
    int exec(const std::string& sql);
    int writeKeys(const std::vector<const std::string*>& keys, bool clearFirst);
    void changed(const std::string& key);
    void endBatch();
    void finishWrite(int rc, const std::string& what);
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
    } else if (!lock(file)) {
        inUse = true;
        problem = "another game is using it";
        log::error("store: " + file.string() + " is in use by another game; nothing is read from it");
        return;
    } else {
        // Each unreadable file is moved aside before the next try, so this ends: normally the
        // second try starts on a file of our own making.
        for (int attempt = 0; attempt < 3 && why.empty(); ++attempt) {
            std::string reason;
            bool readOnly = false, skipJournal = false;
            Verdict v = prepareFile(file, reason, readOnly, skipJournal);
            Map loaded;
            if (v == Verdict::Ready)
                v = readOnly ? connectReadOnly(file, skipJournal, loaded, reason)
                             : connect(file, loaded, reason);
            if (v == Verdict::Ready) {
                values = std::move(loaded);
                path = file;
                return;
            }
            closeDb(false);
            if (v == Verdict::NotWritable) {
                // Play on with what it holds rather than as a first start over it. The file
                // itself is left as it is.
                values = std::move(loaded);
                why = reason;
            } else if (!moveAside(file, reason)) {
                why = reason;
            }
        }
        if (why.empty()) why = "it stays unreadable even when started fresh";
    }
    problem = "cannot write " + file.string() + ": " + why;
    log::error("store: " + file.string() + " cannot be written (" + why + "); " +
               (values.empty() ? "values are kept in memory only"
                               : "what it holds is loaded, and changes are kept in memory only"));
}

// Holds "<file>.lock" for the store's life, so a second game on the same save finds it taken. A
// folder where no lock can be made is one the store cannot write to either.
bool Store::Impl::lock(const fs::path& file) {
    const fs::path lockFile = withSuffix(file, ".lock");
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err != EWOULDBLOCK;
    }
    lockFd = fd;
    return true;
}

// Creates a missing file with mode 0600 ourselves (SQLite would use 0644 less the umask), rejects
// a file without SQLite's header before SQLite ever opens it, and moves stray journals aside.
Verdict Store::Impl::prepareFile(const fs::path& file, std::string& why, bool& readOnly, bool& skipJournal) {
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = errnoText(errno);
            return Verdict::NotWritable;
        }
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);  // the umask may have taken bits away
            ::close(fd);
        }
        if ((fd < 0 && errno != EEXIST) || ::lstat(file.c_str(), &st) != 0) {
            why = "cannot create it: " + errnoText(errno);
            return Verdict::NotWritable;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISLNK(st.st_mode) ? "it is a symbolic link, not a regular file" : "it is not a regular file";
        return Verdict::NotWritable;
    }
    tighten(file, st);
    readOnly = (st.st_mode & S_IWUSR) == 0;

    std::optional<DbHeader> header;
    if (st.st_size > 0) {
        char bytes[100] = {};
        int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            why = "cannot read it: " + errnoText(errno);
            return Verdict::NotWritable;
        }
        ssize_t n = ::read(fd, bytes, sizeof bytes);
        ::close(fd);
        const std::string_view start(bytes, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (start.substr(0, kSqliteMagic.size()) != kSqliteMagic) {
            why = "not an SQLite file";
            return Verdict::Unreadable;
        }
        header = store_files::parseDbHeader(start);
    }
    checkJournals(file, header, skipJournal);
    if (skipJournal) {
        why = "a journal beside it that is not its own cannot be moved aside";
        readOnly = true;
    }
    return Verdict::Ready;
}

// A log SQLite would replay must be this store's: its committed frames hold page 1 (the first
// transaction of each generation writes it) with this store's identity. A rollback journal is never
// this store's once the file is in WAL mode. Anything else there that is not a regular file goes too.
void Store::Impl::checkJournals(const fs::path& file, const std::optional<DbHeader>& header,
                                bool& skipJournal) {
    std::vector<std::string> stray;
    std::string why;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path p = withSuffix(file, suffix);
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode)) {
            stray.emplace_back(suffix);
            why = "not a regular file";
            continue;
        }
        tighten(p, st);
        if (st.st_size == 0) continue;
        if (std::string_view(suffix) == "-journal" && header && header->walMode) {
            stray.emplace_back(suffix);
            why = "a rollback journal beside a store that keeps a write-ahead log";
        }
        if (std::string_view(suffix) != "-wal") continue;
        int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        store_files::WalSummary wal;
        if (fd < 0 || !store_files::summariseWal(fd, wal)) {
            if (fd >= 0) ::close(fd);
            continue;  // unreadable to us, so to SQLite too
        }
        ::close(fd);
        if (wal.committedFrames == 0) continue;  // replays nothing
        // A file not marked as a store is another program's, or a store whose marks are still only
        // in its log: either way the log goes with the file, whatever becomes of it.
        if (header && header->applicationId != kApplicationId) continue;
        const bool legacy = header && header->identity <= kLegacyIdentity;
        auto ours = [&](const DbHeader& page) {
            return page.applicationId == kApplicationId && (legacy || page.identity == header->identity);
        };
        const bool belongs = header && (legacy || !wal.pageOneHeaders.empty()) &&
                             std::all_of(wal.pageOneHeaders.begin(), wal.pageOneHeaders.end(), ours);
        if (!belongs) {
            stray.emplace_back("-wal");
            stray.emplace_back("-shm");  // it indexes that log
            why = header ? "a write-ahead log another store wrote" : "a write-ahead log beside a new file";
        }
    }
    if (stray.empty()) return;
    std::sort(stray.begin(), stray.end());
    stray.erase(std::unique(stray.begin(), stray.end()), stray.end());
    std::vector<fs::path> from;
    std::vector<std::pair<fs::path, fs::path>> moved;
    for (const std::string& s : stray) from.push_back(withSuffix(file, s));
    auto to = [&](const std::string& tag) {
        std::vector<fs::path> names;
        for (const std::string& s : stray) names.push_back(withSuffix(file, s + ".stray-" + tag));
        return names;
    };
    if (!moveAway(from, to, moved)) {
        // The folder cannot be written: read the file as it stands, without what lies beside it.
        skipJournal = true;
        return;
    }
    for (const auto& [was, now] : moved)
        log::warn("store: " + was.string() + " does not belong to " + file.string() + " (" + why +
                  "); moved it aside to " + now.string());
}

int Store::Impl::firstRow(const char* sql, std::string* text, sqlite3_int64* number) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (text) {
                // The pointer belongs to the statement and dies with sqlite3_finalize(), hence the
                // copy into *text.
                const unsigned char* t = sqlite3_column_text(stmt, 0);
                *text = t ? reinterpret_cast<const char*>(t) : "";
            }
            if (number) *number = sqlite3_column_int64(stmt, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    // Also reached when prepare failed; stmt is then null and finalizing it does nothing.
    sqlite3_finalize(stmt);
    return rc;
}

// Opens the connection with nothing in the file able to run code: no triggers, no views, no
// functions the schema could reach, no writes to the schema.
bool Store::Impl::openDb(const std::string& name, int flags, std::string& why) {
    int rc =
        sqlite3_open_v2(name.c_str(), &db,
                        flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return false;
    }
    // Until the file has proved readable, closing must not checkpoint into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(db, 250);
    return true;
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
        return Verdict::NotWritable;
    }
    if (!openDb(absolute.native(), SQLITE_OPEN_READWRITE, why)) return Verdict::NotWritable;

    bool empty = false;
    Verdict v = load(loaded, empty, why);
    if (v == Verdict::NotWritable) {
        // A read-only folder or a full disk: SQLite cannot make the files it reads through.
        why = "SQLite cannot open it for writing (" + why + ")";
        closeDb(false);
        loaded.clear();
        return connectReadOnly(file, false, loaded, why);
    }
    if (v != Verdict::Ready) return v;
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file cannot be written";
        return Verdict::NotWritable;
    }

    auto fail = [&](int code) {
        why = message();
        return isCorruption(code) ? Verdict::Unreadable : Verdict::NotWritable;
    };
    const bool legacy = !empty && identity <= kLegacyIdentity;
    if (empty) {
        // The identity goes into the main file before any log exists, so the first log shows it.
        if (identity <= kLegacyIdentity) identity = newIdentity();
        int rc = exec("PRAGMA application_id=" + std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(identity));
        if (rc != SQLITE_OK) return fail(rc);
    } else if (legacy) {
        identity = newIdentity();
    }
    std::string mode;
    int rc = firstRow("PRAGMA journal_mode=WAL", &mode, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (mode != "wal") log::warn("store: " + file.string() + " runs in journal mode " + mode + ", not WAL");
    rc = exec("PRAGMA synchronous=NORMAL");
    // No checkpoint on the writing path (it forces the data to disk and can stall a frame for a
    // quarter of a second): the game checkpoints at scene loads, behind the loading screen.
    if (rc == SQLITE_OK) rc = exec("PRAGMA wal_autocheckpoint=0");
    if (rc != SQLITE_OK) return fail(rc);

    auto prepare = [&](const std::string& sql, sqlite3_stmt*& stmt) {
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    };
    prepare("BEGIN IMMEDIATE", begin);
    prepare("COMMIT", commit);
    prepare("PRAGMA user_version=" + std::to_string(identity), stamp);
    // The first write of this connection stamps the log; it also shows whether writing works.
    stampOwed = true;
    if (empty && rc == SQLITE_OK) {
        rc = run(begin);
        if (rc == SQLITE_OK) rc = exec(kCreateSchema);
        if (rc == SQLITE_OK) rc = run(stamp);
        if (rc == SQLITE_OK) rc = run(commit);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec("ROLLBACK");
        if (rc == SQLITE_OK) stampOwed = false;
    }
    prepare(kUpsert, upsert);
    prepare(kClear, clear);
    if (rc == SQLITE_OK && !empty) rc = writeKeys({}, false);
    if (rc == SQLITE_OK && legacy) {
        // Into the main file at once: a log of the new identity must not meet a file of the old one.
        rc = exec("PRAGMA wal_checkpoint(TRUNCATE)");
        stampOwed = true;
        if (rc == SQLITE_OK) rc = writeKeys({}, false);
    }
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Verdict::Ready;
}

// Reads a file that cannot be written: through its log when one is there and can be read, else
// as it stands. Whatever it gives, the store then plays from memory.
Verdict Store::Impl::connectReadOnly(const fs::path& file, bool skipJournal, Map& loaded, std::string& why) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    const std::string cause = why.empty() ? "the file is read-only" : why;
    std::error_code sizeEc;
    const bool hasLog = fs::file_size(withSuffix(absolute, "-wal"), sizeEc) > 0 && !sizeEc;
    bool empty = false;
    if (hasLog && !skipJournal) {
        std::string reason;
        if (openDb(absolute.native(), SQLITE_OPEN_READONLY, reason)) {
            Verdict v = load(loaded, empty, reason);
            closeDb(false);
            if (v != Verdict::NotWritable) {
                why = cause;
                return v == Verdict::Ready ? Verdict::NotWritable : Verdict::Unreadable;
            }
        }
        closeDb(false);
        loaded.clear();
        log::warn("store: the latest changes to " + file.string() +
                  " are in its log, which cannot be read (" + reason +
                  "); loading what the file itself holds");
    }
    std::string reason;
    Verdict v = Verdict::NotWritable;
    if (openDb(immutableUri(absolute), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, reason))
        v = load(loaded, empty, reason);
    closeDb(false);
    if (v == Verdict::Unreadable) {
        why = reason;
        return v;
    }
    why = v == Verdict::Ready ? cause : cause + "; nor can it be read: " + reason;
    return Verdict::NotWritable;
}

// Checks the file (quick_check catches damaged pages a plain read walks past) and its schema, and
// reads every value.
Verdict Store::Impl::load(Map& loaded, bool& empty, std::string& why) {
    auto fail = [&](int code) {
        why = message();
        return isCorruption(code) ? Verdict::Unreadable : Verdict::NotWritable;
    };
    std::string check;
    int rc = firstRow("PRAGMA quick_check", &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        why = "integrity check: " + check;
        return Verdict::Unreadable;
    }
    sqlite3_int64 appId = 0, version = 0;
    rc = firstRow("PRAGMA application_id", nullptr, &appId);
    if (rc == SQLITE_OK) rc = firstRow("PRAGMA user_version", nullptr, &version);
    if (rc != SQLITE_OK) return fail(rc);
    identity = static_cast<std::uint32_t>(version);

    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &stmt, nullptr);
    int objects = 0;
    std::string odd;  // the first object that is not the table of values
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
        ++objects;
        auto column = [&](int i) {
            const unsigned char* t = sqlite3_column_text(stmt, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        if (odd.empty() && !(column(0) == "table" && column(1) == "kv" && column(2) == kCreateSchema))
            odd = column(0) + " \"" + column(1) + "\"";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc);
    empty = objects == 0;
    if (empty) return Verdict::Ready;
    if (static_cast<std::uint32_t>(appId) != kApplicationId) {
        why = "a database of another program";
        return Verdict::Unreadable;
    }
    if (!odd.empty()) {
        why = "its schema holds " + odd + ", not only the table of values";
        return Verdict::Unreadable;
    }

    rc = sqlite3_prepare_v2(db, "SELECT k, v FROM kv", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(rc);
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
    // The companions go first: a -wal left beside a fresh file would be replayed into it.
    const std::vector<fs::path> from{withSuffix(file, "-wal"), withSuffix(file, "-shm"), file};
    auto to = [&](const std::string& tag) {
        const fs::path aside = withSuffix(file, ".unreadable-" + tag);
        return std::vector<fs::path>{withSuffix(aside, "-wal"), withSuffix(aside, "-shm"), aside};
    };
    std::vector<std::pair<fs::path, fs::path>> moved;
    if (!moveAway(from, to, moved)) return false;
    log::warn("store: " + file.string() + " is not a readable store (" + reason + "); moved it aside to " +
              moved.back().second.string() + " and started a fresh store");
    return true;
}

void Store::Impl::closeDb(bool checkpoint) {
    for (sqlite3_stmt** s : {&upsert, &clear, &begin, &commit, &stamp}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (!db) return;
    if (!checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
}

// Steps a statement that returns no rows and resets it; SQLITE_OK or the failure, whose message is
// kept (a reset may change it).
int Store::Impl::run(sqlite3_stmt* stmt) {
    int rc = stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) lastError = message();
    if (stmt) sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

int Store::Impl::exec(const std::string& sql) {
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) lastError = message();
    return rc;
}

// Writes the memory copy of `keys` (after emptying the table, when asked) as one transaction,
// with the identity stamp while one is owed.
int Store::Impl::writeKeys(const std::vector<const std::string*>& keys, bool clearFirst) {
    const bool stamping = stampOwed;
    const bool transaction = keys.size() + (clearFirst ? 1 : 0) + (stamping ? 1 : 0) > 1;
    int rc = transaction ? run(begin) : SQLITE_OK;
    if (rc == SQLITE_OK && clearFirst) rc = run(clear);
    for (const std::string* key : keys) {
        auto it = values.find(*key);
        if (rc != SQLITE_OK || it == values.end()) continue;
        rc = bindText(upsert, 1, it->first);
        if (rc == SQLITE_OK)
            rc = it->second.isInt ? sqlite3_bind_int(upsert, 2, it->second.intValue)
                                  : bindText(upsert, 2, it->second.stringValue);
        rc = rc == SQLITE_OK ? run(upsert) : rc;
    }
    if (rc == SQLITE_OK && stamping) rc = run(stamp);
    if (transaction) {
        if (rc == SQLITE_OK) rc = run(commit);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && stamping) stampOwed = false;
    return rc;
}

void Store::Impl::changed(const std::string& key) {
    if (batchDepth > 0) {
        batchKeys.insert(key);
        return;
    }
    if (!db) return;
    finishWrite(writeKeys({&key}, false), "writing \"" + key + "\"");
}

void Store::Impl::endBatch() {
    assert(batchDepth > 0);
    if (--batchDepth > 0) return;
    std::vector<const std::string*> keys;
    for (const std::string& k : batchKeys) keys.push_back(&k);
    const bool clears = batchClears;
    batchClears = false;
    if (db && (clears || !keys.empty()))
        finishWrite(writeKeys(keys, clears), "writing " + std::to_string(keys.size()) + " values together");
    batchKeys.clear();
}

void Store::Impl::finishWrite(int rc, const std::string& what) {
    if (rc == SQLITE_OK) {
        if (writesFailing) {
            writesFailing = false;
            if (writeAll()) {
                problem.clear();
                if (!recoveryLogged)
                    log::info("store: writing to " + path.string() + " works again; every value is saved");
                recoveryLogged = true;
            }
        }
        if (afterWrite) afterWrite();
        return;
    }
    if (isCorruption(rc)) {
        log::error("store: " + what + " in " + path.string() + " found the file damaged (" + lastError + ")");
        replaceUnreadableFile(lastError);
        return;
    }
    writesFailing = true;
    problem = "writing to " + path.string() + " fails: " + lastError;
    if (!failureLogged)
        log::error("store: " + what + " in " + path.string() + " failed (" + lastError +
                   "); values are kept in memory and saved once writing works again");
    failureLogged = true;
}

// Makes the file hold exactly the memory copy, in one transaction.
bool Store::Impl::writeAll() {
    std::vector<const std::string*> keys;
    keys.reserve(values.size());
    for (const auto& [key, value] : values) keys.push_back(&key);
    if (writeKeys(keys, true) == SQLITE_OK) return true;
    writesFailing = true;
    return false;
}

void Store::Impl::replaceUnreadableFile(const std::string& reason) {
    const fs::path file = path;
    closeDb(false);
    path.clear();
    std::string why;
    Map fresh;
    bool readOnly = false, skipJournal = false;
    if (!moveAside(file, reason)) {
        why = "cannot move it aside";
    } else if (prepareFile(file, why, readOnly, skipJournal) != Verdict::Ready || readOnly ||
               connect(file, fresh, why) != Verdict::Ready) {
        if (why.empty()) why = "the fresh file cannot be written";
        closeDb(false);
    } else {
        path = file;
        writesFailing = false;
        if (writeAll()) return;
        why = lastError;
    }
    problem = "cannot write " + file.string() + ": " + why;
    log::error("store: " + file.string() + " cannot be used (" + why + "); values are kept in memory only");
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

// Always returns a store; when the file cannot be used, path() is empty.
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
    // Types are not converted: a key holding the string "3" gives defaultValue here, and
    // getString() does the same for an int.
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
    impl_->changed(it->first);
}

void Store::setString(std::string_view key, std::string_view value) {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) {
        it = impl_->values.emplace(std::string(key), Value{}).first;
    } else if (!it->second.isInt && it->second.stringValue == value) {
        return;
    }
    it->second = Value{false, 0, std::string(value)};
    impl_->changed(it->first);
}

void Store::deleteAll() {
    impl_->values.clear();
    if (impl_->batchDepth > 0) {
        impl_->batchKeys.clear();
        impl_->batchClears = true;
        return;
    }
    if (!impl_->db) return;
    impl_->finishWrite(impl_->writeKeys({}, true), "deleting every value");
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
    if (!impl_->db || impl_->batchDepth > 0) return;
    sqlite3_exec(impl_->db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
    // The log may start over at the next write: stamp it now, behind the same pause.
    impl_->stampOwed = true;
    impl_->finishWrite(impl_->writeKeys({}, false), "marking the log");
}

Store::Batch::Batch(Store& store) : store_(store) {
    ++store_.impl_->batchDepth;
}

Store::Batch::~Batch() {
    store_.impl_->endBatch();
}

void Store::setAfterWrite(std::function<void()> hook) {
    impl_->afterWrite = std::move(hook);
}

void Store::setCopyProblem(std::string why) {
    if (why == impl_->copyProblem) return;
    if (why.empty()) log::info("store: copies of " + impl_->path.string() + " are kept again");
    else log::error("store: " + impl_->path.string() + " is written but not kept: " + why);
    impl_->copyProblem = std::move(why);
}

bool Store::saving() const {
    return impl_->db && !impl_->writesFailing && impl_->copyProblem.empty();
}

const std::string& Store::problem() const {
    return impl_->problem.empty() ? impl_->copyProblem : impl_->problem;
}

bool Store::inUse() const {
    return impl_->inUse;
}

const fs::path& Store::path() const {
    return impl_->path;
}

}  // namespace eng
