// What the two ad network simulators share: the outcome settings (fill, latency, the player's
// choice on a rewarded ad), a queue of timed callbacks, the one full-screen ad that can be up at a
// time (for the desktop's test-ad overlay and its buttons) and a log of what the game asked for.
// Every callback to the game runs from the frame loop's update step, never inside the call that
// caused it. Times are real seconds: ads keep their pace while the game is paused.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace eng {

enum class RewardChoice { WatchToEnd, CloseEarly };
inline constexpr std::string_view kRewardChoiceNames[] = {"WatchToEnd", "CloseEarly"};
constexpr std::span<const std::string_view> enumNames(RewardChoice) {
    return kRewardChoiceNames;
}

struct AdSimSettings {
    float fillRate = 1.f;  // 0..1: the chance that a load succeeds
    float latency = 0.5f;  // real seconds from load() to its loaded or failed callback
    RewardChoice rewardedChoice = RewardChoice::WatchToEnd;
    float showDuration = 1.f;  // real seconds a full-screen ad stays up (a player closing early: half)
    bool autoClose = true;     // false: it stays up until closeCurrent() (the desktop's close button)
    float initDelay = 0.1f;    // real seconds until initialisation completes
    std::string rewardType = "reward";
    double rewardAmount = 1.0;
};

enum class AdKind { Banner, Interstitial, Rewarded, Video };
inline constexpr std::string_view kAdKindNames[] = {"Banner", "Interstitial", "Rewarded", "Video"};
constexpr std::span<const std::string_view> enumNames(AdKind) {
    return kAdKindNames;
}

enum class AdErrorCode { NoFill, NoConnection, NotReady, AlreadyShowing };
struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

// The full-screen ad on screen, for the overlay.
struct ShowingAd {
    AdKind kind = AdKind::Interstitial;
    std::string unitId;     // a placement id on the secondary network
    float remaining = 0.f;  // real seconds until the ad has played to its end
    bool rewarded = false;  // whether watching to the end earns a reward (skipToReward applies)
};

enum class AdAction { Create, Load, Show, Hide, Destroy };
struct AdRequest {
    AdAction action = AdAction::Load;
    AdKind kind = AdKind::Banner;
    std::string unitId;
    bool operator==(const AdRequest&) const = default;
};

class AdNetworkSim : public System {
public:
    ~AdNetworkSim() override;
    AdNetworkSim(const AdNetworkSim&) = delete;
    AdNetworkSim& operator=(const AdNetworkSim&) = delete;

    // New settings apply to loads and shows that start afterwards (values are clamped).
    const AdSimSettings& settings() const { return settings_; }
    void setSettings(const AdSimSettings& settings);

    std::optional<ShowingAd> currentlyShowing() const;
    // The overlay's buttons: close now (a rewarded ad not yet watched to its end earns nothing),
    // or jump to the end of a rewarded ad (reward, then close). The callbacks follow in the next
    // update step; the ad is off the screen at once.
    void closeCurrent();
    void skipToReward();

    const std::vector<AdRequest>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

    void onInput(World& world) override { world_ = &world; }
    void onUpdate(World& world) override;

protected:
    // Without a seed of its own, fill draws come from the world's Random (the run's seed).
    AdNetworkSim(AdSimSettings settings, std::optional<std::uint64_t> seed);

    double now() const;
    void post(double delay, std::function<void()> fn);
    // Drawn when a load resolves: nothing on fill, else why it failed (no fill, or the device
    // reports no network).
    std::optional<AdError> drawLoadOutcome();
    void record(AdAction action, AdKind kind, std::string unitId);

    struct ShowHooks {
        std::function<void()> opened;
        std::function<void()> rewarded;
        std::function<void(bool rewardGiven)> closed;
    };
    bool isShowing() const { return showing_ != nullptr; }
    // Puts a full-screen ad up (false if one already is); `owner` identifies it for cancelShow.
    bool beginShow(const void* owner, AdKind kind, std::string unitId, bool rewarded, ShowHooks hooks);
    // The ad went away (destroyed): off the screen, and none of its callbacks run any more.
    void cancelShow(const void* owner);

private:
    struct Show;
    struct Pending {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    void advanceShow();
    void finishShow(const std::shared_ptr<Show>& show);
    World* world() const;

    AdSimSettings settings_;
    std::optional<std::mt19937_64> rng_;
    World* world_ = nullptr;
    std::vector<Pending> queue_;
    std::uint64_t seq_ = 0;
    std::shared_ptr<Show> showing_;
    std::vector<AdRequest> requests_;
};

}  // namespace eng
