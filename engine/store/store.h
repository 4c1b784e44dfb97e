// The saved store: integers and strings by key, read from an in-memory copy, every change written
// through to an SQLite file at once, so a killed process loses nothing it had written; a Batch
// lands whole or not at all. A file that is not a readable store is moved aside untouched and a
// fresh store starts; one that can be read but not written is played from memory; nothing throws.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// One thread at a time; keys are case-sensitive; values are 32-bit signed ints or strings.
class Store {
public:
    // Opens or creates the store file (parent folders created, a new file made with mode 0600; an
    // existing file and its -wal/-shm lose group and other permission bits, and gain none).
    // - Only a regular file is used: a symbolic link, a folder or a pipe is left alone, and the
    //   store keeps its values in memory only.
    // - A file that cannot be read as a store (with its -wal/-shm) is renamed to
    //   "<name>.unreadable-<UTC time>[-n]" next to it, one warning names both paths, and a fresh
    //   store starts in its place. So is one whose schema holds anything but the table of values
    //   (a trigger, a view, an index); triggers and views never run on the connection.
    // - A write-ahead log or rollback journal beside the file that another store wrote is moved
    //   aside alone, to "<name>-wal.stray-<UTC time>[-n]", before SQLite could replay it: each
    //   store carries an identity of its own, which every log it writes repeats.
    // - A file that can be read but not written (a read-only folder or file, a full disk) is loaded
    //   and played from memory: changes are kept there for the run and never written to it.
    // - A file another live Store holds (another game on the same save) is neither read nor
    //   written: inUse() tells the caller, who should stop.
    static std::unique_ptr<Store> open(const std::filesystem::path& file);
    static std::unique_ptr<Store> memory();  // never touches a file

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;  // absent or a string: default
    std::string getString(std::string_view key,
                          std::string_view defaultValue = "") const;  // absent or an int: default
    bool hasKey(std::string_view key) const;                          // either type

    // Each replaces any value of either type under the key. A failed write logs (once for the
    // store's life) and the value stays in memory; the whole memory copy is written again once
    // writing works.
    void setInt(std::string_view key, int value);
    void setString(std::string_view key, std::string_view value);
    void deleteAll();
    // Copies the write-ahead log into the main file. Writes never do this themselves; call it at
    // moments a pause of some milliseconds does not show (a scene load).
    void checkpoint();

    // Changes made while a Batch lives are read back at once and reach the file in one transaction
    // when the outermost Batch ends: a kill leaves all of them or none. Batches nest. The store
    // must outlive its batches.
    class Batch {
    public:
        explicit Batch(Store& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Store& store_;
    };

    // Where a written file lasts only once it is copied on (a browser keeps files in memory and
    // copies them to its own database when asked), `hook` is called after each change the store
    // has written to its file, to start that copy. Not called for a store that writes nothing.
    void setAfterWrite(std::function<void()> hook);
    // How that copy went: a failure (`why` says what) counts as a failed write, as on a full disk:
    // saving() turns false and problem() tells why, until a later copy works (an empty `why`).
    void setCopyProblem(std::string why);

    // True while every change reaches the file: false for a memory store, a file that could only
    // be read or not used at all, and while writes (or the copies after them) fail.
    bool saving() const;
    // Why changes stay in memory although a file was asked for; empty while they are saved (and
    // for a memory store).
    const std::string& problem() const;
    // Another Store, in this process or another, holds the file: nothing was read from it.
    bool inUse() const;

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
