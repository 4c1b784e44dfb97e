/*
 * Prints log lines to stderr, subject to a switch and a minimum level, then hands them to the
 * installed sinks, which neither filter affects. The functions share one state, built on first
 * use, so TANK_LOG is read just once. A Capture is a sink that stays registered as long as the
 * object lives.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace eng::log {
namespace {

struct State {
    bool console = true;
    Level minimum = Level::Info;  // TANK_LOG=quiet starts at Warning
    int nextId = 1;
    std::vector<std::pair<int, Sink>> sinks;
};

State& state() {
    static State s = [] {
        State init;
        const char* env = std::getenv("TANK_LOG");
        if (env && std::string_view(env) == "quiet") init.minimum = Level::Warning;
        return init;
    }();
    return s;
}

}  // namespace

void write(Level level, std::string_view text) {
    State& s = state();
    if (s.console && level >= s.minimum) {
        const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (!s.sinks.empty()) {
        Line line{level, std::string(text)};
        // The loop walks the live vector, so a sink must not add or remove sinks while it runs.
        for (auto& [id, sink] : s.sinks) sink(line);
    }
}

void setConsoleEnabled(bool on) {
    state().console = on;
}
void setConsoleLevel(Level min) {
    state().minimum = min;
}
bool consoleEnabled() {
    return state().console;
}

int addSink(Sink sink) {
    State& s = state();
    // Ids count up and are not reused, so removing an old id cannot hit a newer sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void removeSink(int id) {
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

Capture::Capture() {
    // The sink holds this object's address, hence the removal in the destructor.
    id_ = addSink([this](const Line& line) { lines_.push_back(line); });
}

Capture::~Capture() {
    removeSink(id_);
}

bool Capture::contains(std::string_view text) const {
    for (const Line& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int Capture::count(std::string_view text) const {
    int n = 0;
    for (const Line& l : lines_)
        if (l.text == text) ++n;
    return n;
}

}  // namespace eng::log
