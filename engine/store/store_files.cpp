/*
 * Decodes SQLite's database header and walks its write-ahead log from raw bytes, writing nothing.
 * parseDbHeader accepts the start of a database file, and summariseWal also feeds it the copies of
 * page 1 it meets in the log. The walk carries one running checksum from the log header through
 * consecutive frames, so frames have to be read in order from the first. Damage in the log ends
 * the walk early and still counts as success; a failed read is reported apart, through the return
 * value.
 */
#include "engine/store/store_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace eng::store_files {
namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::size_t kDbHeaderSize = 100;
constexpr std::size_t kWalHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
constexpr std::uint32_t kWalMagic = 0x377f0682;  // the low bit set: checksums read big-endian
constexpr std::uint32_t kWalVersion = 3007000;

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// SQLite's log checksum: two running sums over pairs of 32-bit words.
struct Checksum {
    bool bigEndian = true;
    std::uint32_t s1 = 0, s2 = 0;
    void add(const unsigned char* data, std::size_t n) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint32_t a = bigEndian ? bigEndian32(data + i) : littleEndian32(data + i);
            const std::uint32_t b = bigEndian ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
            // s2 takes in the s1 just updated, so these two lines cannot be swapped. From zero,
            // words 1 and 2 give s1 = 1 and s2 = 3; words 3 and 4 then give 7 and 14.
            s1 += a + s2;
            s2 += b + s1;
        }
    }
    // The stored sums are big-endian whichever order the data words are read in.
    bool matches(const unsigned char* stored) const {
        return bigEndian32(stored) == s1 && bigEndian32(stored + 4) == s2;
    }
};

// Fills `n` bytes from `offset`; false at the end of the file or on an error.
bool readAt(int fd, unsigned char* buf, std::size_t n, off_t offset, bool& failed) {
    std::size_t done = 0;
    while (done < n) {
        // pread may return fewer bytes than asked, hence the loop. At the end of the file `failed`
        // stays untouched, so the caller can tell a short log from a read error.
        ssize_t got = ::pread(fd, buf + done, n - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::optional<DbHeader> parseDbHeader(std::string_view bytes) {
    if (bytes.size() < kDbHeaderSize || bytes.substr(0, kSqliteMagic.size()) != kSqliteMagic)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    DbHeader h;
    const std::uint32_t size = std::uint32_t{p[16]} << 8 | p[17];
    // Two bytes cannot hold 65536, so 1 stands for it; bytes 0x10 0x00 give 4096.
    h.pageSize = size == 1 ? 65536 : size;
    h.walMode = p[18] == 2 && p[19] == 2;
    h.identity = bigEndian32(p + 60);
    h.applicationId = bigEndian32(p + 68);
    return h;
}

bool summariseWal(int fd, WalSummary& out) {
    out = {};
    bool failed = false;
    unsigned char header[kWalHeaderSize];
    if (!readAt(fd, header, sizeof header, 0, failed)) return !failed;
    const std::uint32_t magic = bigEndian32(header);
    const std::uint32_t pageSize = bigEndian32(header + 8);
    if ((magic & ~1u) != kWalMagic || bigEndian32(header + 4) != kWalVersion || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return true;
    Checksum sum{(magic & 1) != 0};
    sum.add(header, 24);
    if (!sum.matches(header + 24)) return true;

    std::vector<unsigned char> frame(kFrameHeaderSize + pageSize);
    std::vector<DbHeader> pending;  // page 1 in frames after the last commit
    std::size_t frames = 0;
    for (off_t at = kWalHeaderSize;; at += static_cast<off_t>(frame.size())) {
        if (!readAt(fd, frame.data(), frame.size(), at, failed)) break;
        // A frame of an earlier generation of the log, or one torn by a kill, ends what is replayed.
        if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;
        // The sum covers the page number and commit field, then the page, but not the salts or the
        // stored sum itself.
        sum.add(frame.data(), 8);
        sum.add(frame.data() + kFrameHeaderSize, pageSize);
        if (!sum.matches(frame.data() + 16)) break;
        ++frames;
        if (bigEndian32(frame.data()) == 1) {
            std::string_view page(reinterpret_cast<const char*>(frame.data() + kFrameHeaderSize), pageSize);
            pending.push_back(parseDbHeader(page).value_or(DbHeader{}));
        }
        // Frames count once a commit follows them: with commits at frames 3 and 5 and a sixth
        // intact frame, committedFrames ends at 5 and the sixth frame's header stays in `pending`,
        // unreported.
        if (bigEndian32(frame.data() + 4) != 0) {  // a commit
            out.committedFrames = frames;
            out.pageOneHeaders.insert(out.pageOneHeaders.end(), pending.begin(), pending.end());
            pending.clear();
        }
    }
    return !failed;
}

}  // namespace eng::store_files
