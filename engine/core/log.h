// The engine's log: one line per call, to stderr and to any sinks a test or front end installs.
// Runtime faults log and carry on; nothing here throws. Output can be switched off as a whole
// (the device's "log output" switch), which silences stderr but not the sinks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::log {

enum class Level { Info, Warning, Error };

struct Line {
    Level level;
    std::string text;
};

void write(Level level, std::string_view text);
inline void info(std::string_view text) {
    write(Level::Info, text);
}
inline void warn(std::string_view text) {
    write(Level::Warning, text);
}
inline void error(std::string_view text) {
    write(Level::Error, text);
}

// Console output on or off (the log lines still reach the sinks).
void setConsoleEnabled(bool on);
bool consoleEnabled();
// The lowest level the console shows (TANK_LOG=quiet starts it at Warning).
void setConsoleLevel(Level min);

// Sinks receive every line; the returned id removes it again.
using Sink = std::function<void(const Line&)>;
int addSink(Sink sink);
void removeSink(int id);

// Collects lines while alive; used by tests to check what was logged.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;  // lines exactly equal to text
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_ = 0;
};

}  // namespace eng::log
