// The saved store: integers and strings by key, read from an in-memory copy, every change written
// through to an SQLite file at once, so a killed process loses nothing it had written. A file that
// is not a readable store is moved aside untouched and a fresh store starts; nothing ever throws.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// One thread at a time; keys are case-sensitive; values are 32-bit signed ints or strings.
class Store {
public:
    // Opens or creates the store file (parent folders created, mode 0600). A file that cannot be
    // read as a store (with its -wal/-shm) is renamed to "<name>.unreadable-<UTC time>[-n]" next to
    // it, one warning names both paths, and a fresh store starts in its place. When not even a fresh
    // file can be used, the store logs an error and keeps its values in memory only, starting from
    // what the file held when it could be read but not written to.
    static std::unique_ptr<Store> open(const std::filesystem::path& file);
    static std::unique_ptr<Store> memory();  // never touches a file

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;  // absent or a string: default
    std::string getString(std::string_view key,
                          std::string_view defaultValue = "") const;  // absent or an int: default
    bool hasKey(std::string_view key) const;                          // either type

    // Each replaces any value of either type under the key. A failed write logs and the value
    // stays in memory.
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void deleteAll();
    // Copies the write-ahead log into the main file. Writes never do this themselves; call it at
    // moments a pause of some milliseconds does not show (a scene load).
    void checkpoint();

    struct Entry {
        std::string key;
        bool isInt = false;
        int intValue = 0;
        std::string stringValue;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries() const;  // sorted by key

    const std::filesystem::path& path() const;  // the file written to; empty when memory-only

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
