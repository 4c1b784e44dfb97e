// The analytics sink: progression, design and custom events, kept in memory in the order they
// came (the latest ones, within a bound) and, once a file is opened, appended to it as one JSON
// object per line, flushed line by line so that a killed process keeps every event it had
// recorded. The file stays a log: a line a full disk tore is ended before the next run appends,
// and at a size limit the file is rotated, keeping one old file. Events carry only what the game
// passes in: no personal data, no device identifier, no clock.
#pragma once

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace eng {

enum class ProgressionStatus { Start, Complete, Fail };
inline constexpr std::string_view kProgressionStatusNames[] = {"Start", "Complete", "Fail"};
constexpr std::span<const std::string_view> enumNames(ProgressionStatus) {
    return kProgressionStatusNames;
}

struct AnalyticsEvent {
    enum class Kind { Progression, Design, Custom };
    Kind kind = Kind::Design;
    ProgressionStatus status = ProgressionStatus::Start;  // progression events only
    std::string text;                                     // progression and design events
    std::string name;                                     // custom events
    std::map<std::string, std::string> params;            // custom events
};

class Analytics final : public System {
public:
    Analytics() = default;
    ~Analytics() override;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // The game's facade initialises the service once; the count lets tests see that it did.
    void initialise() { ++initialiseCount_; }
    bool initialised() const { return initialiseCount_ > 0; }
    int initialiseCount() const { return initialiseCount_; }

    void addProgressionEvent(ProgressionStatus status, std::string text);
    void addDesignEvent(std::string text);
    void addCustomEvent(std::string name, std::map<std::string, std::string> params = {});

    // At most this many events stay in memory: the oldest go first.
    static constexpr std::size_t kKeptEvents = 10000;
    // A file that reaches this size is renamed to "<path>.1" (replacing an older one) and a new
    // one is started.
    static constexpr long long kFileLimit = 1 << 20;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // Events recorded but no longer in events() (dropped for the bound, or cleared): the first of
    // events() is event number droppedCount() of the run.
    std::size_t droppedCount() const { return dropped_; }
    void clear() {
        dropped_ += events_.size();
        events_.clear();
    }

    // Appends to the file (its folder is made if missing); false with a log line when it cannot
    // be opened. Only a regular file is used, never through a symbolic link; a new one is made
    // with mode 0600 and an old one loses group and other permission bits. Events recorded before
    // the file was opened are not written to it.
    bool openFile(const std::string& path);
    void closeFile();
    bool fileOpen() const { return file_ != nullptr; }

    // {"kind":"progression","status":"Start","text":"..."}, {"kind":"design","text":"..."},
    // {"kind":"custom","name":"...","params":{...}}; text that is not UTF-8 is written with
    // replacement characters.
    static std::string toJsonLine(const AnalyticsEvent& event);
    // Every event in memory as one JSON array, for reports.
    std::string toJson() const;

private:
    void record(AnalyticsEvent event);
    void writeLine(const std::string& line);
    bool rotate();

    std::vector<AnalyticsEvent> events_;
    std::size_t dropped_ = 0;
    std::FILE* file_ = nullptr;
    std::string path_;
    long long fileSize_ = 0;
    bool writeFailed_ = false;
    int initialiseCount_ = 0;
};

}  // namespace eng
