// What the store reads of its files before SQLite opens them: the database header (which carries
// the store's identity) and what a write-ahead log beside it would replay. SQLite replays any log
// it finds beside a file, whoever wrote it; these let the store tell its own log from a stray one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace eng::store_files {

// The fields of an SQLite file's 100-byte header that the store looks at.
struct DbHeader {
    std::uint32_t pageSize = 0;
    bool walMode = false;        // read and write versions both 2
    std::uint32_t identity = 0;  // the user version field, where the store keeps its identity
    std::uint32_t applicationId = 0;
    bool operator==(const DbHeader&) const = default;
};

// Empty unless `bytes` starts with a whole header of an SQLite file.
std::optional<DbHeader> parseDbHeader(std::string_view bytes);

// What SQLite would replay from a write-ahead log: the frames up to its last commit whose salts
// and running checksums hold, and the header of page 1 in each of those that holds page 1.
struct WalSummary {
    std::size_t committedFrames = 0;
    std::vector<DbHeader> pageOneHeaders;
};

// Reads the log frame by frame from an open descriptor (a log with a broken header replays
// nothing). False when it cannot be read.
bool summariseWal(int fd, WalSummary& out);

}  // namespace eng::store_files
