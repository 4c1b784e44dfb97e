/*
 * Events from the three add methods meet in record(), which first appends a JSON line to the open
 * file, if any, and then stores the event in memory. writeLine() tracks the file's size in
 * fileSize_ and calls rotate() when a line would pass the limit. openFile() and rotate() both get
 * their descriptor from openLog(), so a fresh file passes the same checks as the first. After a
 * file error writeFailed_ stops further writes until openFile() succeeds again, while the memory
 * list carries on.
 */
#include "engine/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

nlohmann::json toObject(const AnalyticsEvent& e) {
    nlohmann::json j;
    switch (e.kind) {
    case AnalyticsEvent::Kind::Progression:
        j["kind"] = "progression";
        // The name is looked up by the enum's number, so the table must keep the enum's order.
        j["status"] = std::string(kProgressionStatusNames[static_cast<int>(e.status)]);
        j["text"] = e.text;
        break;
    case AnalyticsEvent::Kind::Design:
        j["kind"] = "design";
        j["text"] = e.text;
        break;
    case AnalyticsEvent::Kind::Custom:
        j["kind"] = "custom";
        j["name"] = e.name;
        // Set before the loop so that an event without parameters still writes "params":{}.
        j["params"] = nlohmann::json::object();
        for (const auto& [k, v] : e.params) j["params"][k] = v;
        break;
    }
    return j;
}

std::string dump(const nlohmann::json& j) {
    // Replace, not throw, on bytes that are not UTF-8: a stray byte in a level name must not end the run.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Opens `path` for appending as a regular file only, never through a link and never waiting on a
// pipe; -1 with `why` set otherwise. Ends a line a write cut short, so the next line stands alone.
int openLog(const std::string& path, long long& size, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    // An existing file with mode 0644 becomes 0600; the owner's bits stay.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, (st.st_mode & 07777) & ~mode_t{077});
    size = st.st_size;
    char last = '\n';
    if (size > 0) {
        // fd is write-only, so reading the last byte takes a second descriptor. If that fails, the
        // line counts as ended and nothing is added.
        int reader = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (reader < 0 || ::pread(reader, &last, 1, size - 1) != 1) last = '\n';
        if (reader >= 0) ::close(reader);
    }
    if (last != '\n') {
        if (::write(fd, "\n", 1) != 1) {
            why = std::string("cannot end its last line: ") + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        ++size;
    }
    return fd;
}

}  // namespace

Analytics::~Analytics() {
    closeFile();
}

void Analytics::addProgressionEvent(ProgressionStatus status, std::string text) {
    AnalyticsEvent e;
    e.kind = AnalyticsEvent::Kind::Progression;
    e.status = status;
    e.text = std::move(text);
    record(std::move(e));
}

void Analytics::addDesignEvent(std::string text) {
    AnalyticsEvent e;
    e.kind = AnalyticsEvent::Kind::Design;
    e.text = std::move(text);
    record(std::move(e));
}

void Analytics::addCustomEvent(std::string name, std::map<std::string, std::string> params) {
    AnalyticsEvent e;
    e.kind = AnalyticsEvent::Kind::Custom;
    e.name = std::move(name);
    e.params = std::move(params);
    record(std::move(e));
}

void Analytics::record(AnalyticsEvent event) {
    if (file_ && !writeFailed_) writeLine(toJsonLine(event) + '\n');
    // Dropped a quarter at a time, so that a long run does not shift the whole list at every event.
    if (events_.size() >= kKeptEvents + kKeptEvents / 4) {
        // With 12500 events held, 2501 go and 9999 stay, so the new one makes exactly 10000.
        const std::size_t drop = events_.size() - kKeptEvents + 1;
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    events_.push_back(std::move(event));
}

void Analytics::writeLine(const std::string& line) {
    // A line that lands exactly on the limit still fits. An empty file takes a line of any length,
    // since rotating would gain nothing. When rotation fails the line is skipped, but record()
    // still keeps the event.
    if (fileSize_ > 0 && fileSize_ + static_cast<long long>(line.size()) > kFileLimit && !rotate()) return;
    // The flush is part of the test because fwrite may only fill the buffer, and a full disk then
    // shows up in fflush.
    const bool written =
        std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    fileSize_ += static_cast<long long>(line.size());
    if (!written) {
        writeFailed_ = true;  // logged once; the events stay in memory
        log::error("analytics: cannot write to " + path_ + "; further events stay in memory only");
    }
}

bool Analytics::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    const std::string old = path_ + ".1";
    std::string why;
    int fd = -1;
    if (std::rename(path_.c_str(), old.c_str()) != 0) why = std::strerror(errno);
    else fd = openLog(path_, fileSize_, why);
    if (fd >= 0) file_ = ::fdopen(fd, "ab");
    if (file_) return true;
    if (fd >= 0) ::close(fd);
    writeFailed_ = true;
    log::error("analytics: cannot start a new " + path_ + " (" + why +
               "); further events stay in memory only");
    return false;
}

bool Analytics::openFile(const std::string& path) {
    closeFile();
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A failure here is not reported by itself; the open below then fails and gives the reason.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string why;
    int fd = openLog(path, fileSize_, why);
    if (fd >= 0) file_ = ::fdopen(fd, "ab");
    if (!file_) {
        if (fd >= 0) ::close(fd);
        log::error("analytics: cannot append to " + path + (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    // Set only on success, as rotate() and the error messages rely on it naming the open file.
    path_ = path;
    writeFailed_ = false;
    return true;
}

void Analytics::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// The compact form has no line breaks and JSON escapes those inside strings, so an event stays on
// one line whatever its text holds. The caller adds the newline.
std::string Analytics::toJsonLine(const AnalyticsEvent& event) {
    return dump(toObject(event));
}

std::string Analytics::toJson() const {
    nlohmann::json arr = nlohmann::json::array();
    for (const AnalyticsEvent& e : events_) arr.push_back(toObject(e));
    return dump(arr);
}

}  // namespace eng
