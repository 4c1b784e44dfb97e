/*
 * Registers a copy of SQLite's default VFS as the new default, so each file opened through it is a
 * pair: a small header with its own method table, then the real file. Calls land in the forwarders
 * here, which hand them to the real file unchanged; xWrite alone also counts and may kill the
 * process. The counters are plain globals shared by all open files, with no lock around them.
 */
#include "tests/engine/store/write_killer.h"

#include <sqlite3.h>

#include <signal.h>

#include <cstring>

namespace store_test {
namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
int g_killAt = 0;
// Moves only while armed, because the && in xWrite stops at a g_killAt of 0. To count without
// dying, arm with an n that is out of reach.
int g_writes = 0;

// A file of the layer: its own method table, then the real file SQLite's layer fills in.
struct File {
    // Must stay first: SQLite and of() take a File and its sqlite3_file to be at the same address.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* f) {
    return reinterpret_cast<File*>(f);
}

int xClose(sqlite3_file* f) {
    return of(f)->real()->pMethods->xClose(of(f)->real());
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    return of(f)->real()->pMethods->xRead(of(f)->real(), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    // With n = 3, two writes reach the file and the third dies before it is passed on. SIGKILL
    // can't be caught, so no destructor or rollback runs. Truncates, syncs and stores into shared
    // memory don't count.
    if (g_killAt > 0 && ++g_writes >= g_killAt) ::raise(SIGKILL);
    return of(f)->real()->pMethods->xWrite(of(f)->real(), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags) {
    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
}
int xLock(sqlite3_file* f, int level) {
    return of(f)->real()->pMethods->xLock(of(f)->real(), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return of(f)->real()->pMethods->xUnlock(of(f)->real(), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return of(f)->real()->pMethods->xSectorSize(of(f)->real());
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    of(f)->real()->pMethods->xShmBarrier(of(f)->real());
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return of(f)->real()->pMethods->xFetch(of(f)->real(), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return of(f)->real()->pMethods->xUnfetch(of(f)->real(), at, p);
}

// Each real method table gets one of ours of the same version; the unix layer has few.
sqlite3_io_methods g_methods[4];
const sqlite3_io_methods* g_realMethods[4] = {};

// Slots fill from the front and are never given back, so the first empty one proves that no later
// slot matches. Returns null once four other tables hold them all.
const sqlite3_io_methods* wrap(const sqlite3_io_methods* real) {
    for (int i = 0; i < 4; ++i) {
        if (g_realMethods[i] == real) return &g_methods[i];
        if (g_realMethods[i]) continue;
        g_realMethods[i] = real;
        sqlite3_io_methods& m = g_methods[i];
        m = {};
        m.iVersion = real->iVersion;
        m.xClose = xClose;
        m.xRead = xRead;
        m.xWrite = xWrite;
        m.xTruncate = xTruncate;
        m.xSync = xSync;
        m.xFileSize = xFileSize;
        m.xLock = xLock;
        m.xUnlock = xUnlock;
        m.xCheckReservedLock = xCheckReservedLock;
        m.xFileControl = xFileControl;
        m.xSectorSize = xSectorSize;
        m.xDeviceCharacteristics = xDeviceCharacteristics;
        if (real->iVersion >= 2) {
            m.xShmMap = xShmMap;
            m.xShmLock = xShmLock;
            m.xShmBarrier = xShmBarrier;
            m.xShmUnmap = xShmUnmap;
        }
        if (real->iVersion >= 3) {
            m.xFetch = xFetch;
            m.xUnfetch = xUnfetch;
        }
        return &m;
    }
    return nullptr;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    file->base.pMethods = nullptr;
    int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // Checked whatever rc says: SQLite closes a file whose pMethods is set even after a failed
    // open, and that close has to reach the real file.
    if (file->real()->pMethods) {
        file->base.pMethods = wrap(file->real()->pMethods);
        if (!file->base.pMethods) {
            // SQLite won't call xClose while base.pMethods is null, so the real file is closed
            // here.
            file->real()->pMethods->xClose(file->real());
            return SQLITE_CANTOPEN;
        }
    }
    return rc;
}

void install() {
    // A second run would find this layer as the default and make it forward to itself without end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.zName = "write-killer";
    // SQLite allocates this many bytes per file, which makes room for the real file right behind
    // the File.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace

void killBeforeWrite(int n) {
    install();
    g_writes = 0;
    g_killAt = n;
}

int writesSinceArmed() {
    return g_writes;
}

}  // namespace store_test
