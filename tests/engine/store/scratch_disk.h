// A folder a test can make read-only or fill up. As root it is a small tmpfs of its own, mounted in
// a mount namespace private to the test process (root writes through permission bits, and nothing
// stays mounted if the test dies); otherwise a plain folder whose write bits, and those of the files
// in it, are taken away (as near to a read-only disk as bits go), which cannot be filled. A test
// that needs what is unavailable skips with the reason.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/store/test_files.h"

namespace store_test {

class ScratchDisk {
public:
    explicit ScratchDisk(std::size_t bytes = 1 << 20) {
        path_ = temp_.path() / "disk";
        std::filesystem::create_directories(path_);
        if (::geteuid() != 0) {
            why_ = "not root: no tmpfs of the test's own, so the disk cannot be filled";
            return;
        }
        static const std::string unshared = [] {
            if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("making mounts private: ") + std::strerror(errno);
            return std::string();
        }();
        if (!unshared.empty()) {
            why_ = unshared;
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tank-test", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchDisk() {
        setReadOnly(false);
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A disk of its own that fill() can fill; otherwise why not.
    bool own() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Read-only for the store: a read-only mount as root, the folder's write bits taken otherwise.
    void setReadOnly(bool on) {
        if (on == readOnly_) return;
        readOnly_ = on;
        if (mounted_) {
            ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr);
            return;
        }
        if (!on) ::chmod(path_.c_str(), 0700);
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            struct stat st;
            if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (on) modes_.emplace_back(e.path(), st.st_mode & 07777);
            if (on) ::chmod(e.path().c_str(), st.st_mode & 07555);
        }
        for (const auto& [file, mode] : modes_)
            if (!on) ::chmod(file.c_str(), mode);
        if (!on) modes_.clear();
        if (on) ::chmod(path_.c_str(), 0500);
    }
    // Fills the disk but for `leave` bytes, with one file; unfill() takes it away again.
    void fill(std::size_t leave = 0) {
        unfill();
        const std::string block(4096, 'f');
        std::FILE* f = std::fopen(filler().c_str(), "wb");
        if (!f) return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
        shrinkFiller(leave);
    }
    // Frees `bytes` more of the disk.
    void shrinkFiller(std::size_t bytes) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(filler(), ec);
        if (!ec) std::filesystem::resize_file(filler(), size > bytes ? size - bytes : 0, ec);
    }
    void unfill() {
        std::error_code ec;
        std::filesystem::remove(filler(), ec);
    }

private:
    std::filesystem::path filler() const { return path_ / "filler"; }

    TempDir temp_;
    std::filesystem::path path_;
    bool mounted_ = false;
    bool readOnly_ = false;
    std::vector<std::pair<std::filesystem::path, mode_t>> modes_;  // files' own, while read-only
    std::string why_;
};

}  // namespace store_test
