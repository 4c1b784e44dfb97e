// The ad package's settings, read from content/config/ads.json: unit identifiers, the secondary
// network's game identifier and its test-mode default, test device identifiers, the store, privacy
// and promotion addresses, how often interstitials may show, and how the two network simulators
// behave. Nothing here is code: a
// missing or broken file leaves empty identifiers and refuses every link, with a log line.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/ad_sim.h"
#include "game/services/ads/interstitial_cap.h"

namespace VornaPkg {

struct AdConfig final : eng::System {
    struct Primary {
        std::array<std::string, 3> bannerIds, rectIds, interstitialIds, interstitialVideoIds;
        std::string rewardedId;
        std::vector<std::string> testDeviceIds;
        eng::AdSimSettings simulator;
    };
    struct Secondary {
        std::string gameId;         // empty: start in test mode with defaultGameId
        std::string defaultGameId;  // the built-in test-mode identifier
        std::string interstitialPlacement;
        std::string rewardedPlacement;
        eng::AdSimSettings simulator;
    };
    struct Links {
        std::string storePage;           // followed by a package identifier
        std::string privacyPolicy;       // the whole address
        std::string promotionStorePage;  // followed by a promoted app's package identifier
    };

    Primary primary;
    Secondary secondary;
    Links links;
    InterstitialCapSettings interstitials;

    AdConfig();  // the headless-friendly defaults: every load fills after a short latency
    // Reads a config document; problems are appended to `errors` ("<file>:<line>:<column>: <path>:
    // expected ...") and leave the defaults in place.
    static AdConfig parse(std::string_view text, std::vector<std::string>& errors,
                          std::string_view file = "ads.json");
    // The file's settings, or the defaults (with a log line) when it is missing or broken.
    static AdConfig load(const std::filesystem::path& file);
};

// The world's ad config, or defaults when none was installed (tests of single components).
const AdConfig& adConfig(eng::World* world = eng::World::current());

// Installs the config read from `file` and both ad network simulators set up from it.
void installAdServices(eng::World& world, const std::filesystem::path& file);

}  // namespace VornaPkg
