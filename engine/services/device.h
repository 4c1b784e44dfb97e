// The phone the game runs on, as far as the game asks about it: vibration, opening a link, quitting,
// the package identifier, whether this is a development build, network reachability, and the log
// output switch. Links open only for https addresses; the actual opener (a browser on the desktop)
// is injected by the front end and absent by default, so tests and headless runs only record.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace eng {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalNetwork };
inline constexpr std::string_view kReachabilityNames[] = {"NotReachable", "ViaCarrierData",
                                                          "ViaLocalNetwork"};
constexpr std::span<const std::string_view> enumNames(Reachability) {
    return kReachabilityNames;
}

class Device final : public System {
public:
    struct Settings {
        std::string packageIdentifier = "com.studio.tankgame";
        bool developmentBuild = false;
        Reachability reachability = Reachability::ViaLocalNetwork;
    };
    // Opens a link for real; returns false when it could not.
    using UrlOpener = std::function<bool(const std::string& url)>;

    Device() = default;
    explicit Device(Settings settings) : settings_(std::move(settings)) {}

    // Counted and recorded with the world's real time of each call.
    void vibrate();
    int vibrateCount() const { return static_cast<int>(vibrations_.size()); }
    const std::vector<double>& vibrations() const { return vibrations_; }

    // False, with a log line, for anything but a well-formed https address (a host, no spaces or
    // control characters). An accepted link is recorded and handed to the opener, if there is one.
    bool openUrl(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
    static bool isOpenableUrl(std::string_view url);

    // The front end ends the run when it sees the flag.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    const std::string& packageIdentifier() const { return settings_.packageIdentifier; }
    void setPackageIdentifier(std::string id) { settings_.packageIdentifier = std::move(id); }
    bool isDevelopmentBuild() const { return settings_.developmentBuild; }
    void setDevelopmentBuild(bool on) { settings_.developmentBuild = on; }
    Reachability reachability() const { return settings_.reachability; }
    void setReachability(Reachability r) { settings_.reachability = r; }

    // Switches the engine log's console output (log sinks keep receiving every line).
    void setLogEnabled(bool on);
    bool logEnabled() const;

    void onInput(World& world) override { world_ = &world; }

private:
    Settings settings_;
    UrlOpener opener_;
    std::vector<double> vibrations_;
    std::vector<std::string> openedUrls_;
    bool quitRequested_ = false;
    World* world_ = nullptr;
};

}  // namespace eng
