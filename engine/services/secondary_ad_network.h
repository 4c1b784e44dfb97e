// The secondary ad network's SDK, simulated: initialise with a game id, load placements, show a
// ready one; a listener hears onReady / onError / onStart / onFinish(Failed, Skipped, Finished).
// Loads made before initialisation completes resolve after it; without initialize() they fail.
// Showing uses the placement up. Callbacks run from the frame loop only, to the listener set at
// that moment; the game clears its listener before it goes away.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ad_sim.h"

namespace eng {

class SecondaryAdNetwork final : public AdNetworkSim {
public:
    enum class Result { Failed, Skipped, Finished };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onReady(std::string_view placementId) = 0;
        virtual void onError(std::string_view message) = 0;
        virtual void onStart(std::string_view placementId) = 0;
        virtual void onFinish(std::string_view placementId, Result result) = 0;
    };

    static constexpr std::string_view kTestGameId = "test-game";
    static constexpr std::string_view kDefaultPlacement = "video";

    struct Initialization {
        std::string gameId;
        bool testMode = false;
    };

    explicit SecondaryAdNetwork(AdSimSettings settings = {}, std::optional<std::uint64_t> seed = std::nullopt)
        : AdNetworkSim(std::move(settings), seed) {}

    void setListener(Listener* listener) { listener_ = listener; }
    void clearListener() { listener_ = nullptr; }
    Listener* listener() const { return listener_; }

    // Completes after the settings' init delay; a second call is recorded and otherwise ignored.
    void initialize(std::string gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    const std::vector<Initialization>& initializations() const { return initializations_; }

    bool isReady(std::string_view placementId = kDefaultPlacement) const;
    void load(std::string placementId = std::string(kDefaultPlacement));
    // A placement that is not ready (or another ad up) finishes at once as Failed.
    void show(std::string placementId = std::string(kDefaultPlacement));

private:
    Listener* listener_ = nullptr;
    std::vector<Initialization> initializations_;
    bool initialized_ = false;
    double initDoneAt_ = 0;
    std::set<std::string, std::less<>> ready_;
};

}  // namespace eng
