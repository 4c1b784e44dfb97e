#include "engine/services/analytics.h"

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
    if (file_ && !writeFailed_) {
        std::string line = toJsonLine(event);
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
            writeFailed_ = true;  // logged once; the events stay in memory
            log::error("analytics: cannot write to " + path_ + "; further events stay in memory only");
        }
    }
    events_.push_back(std::move(event));
}

bool Analytics::openFile(const std::string& path) {
    closeFile();
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Only a plain file: opening a pipe left there would wait for a reader that never comes.
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        log::error("analytics: " + path + " is not a regular file");
        return false;
    }
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) {
        log::error("analytics: cannot open " + path + " for appending");
        return false;
    }
    path_ = path;
    writeFailed_ = false;
    return true;
}

void Analytics::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::string Analytics::toJsonLine(const AnalyticsEvent& event) {
    return dump(toObject(event));
}

std::string Analytics::toJson() const {
    nlohmann::json arr = nlohmann::json::array();
    for (const AnalyticsEvent& e : events_) arr.push_back(toObject(e));
    return dump(arr);
}

}  // namespace eng
