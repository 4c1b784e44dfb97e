// The primary ad network's SDK, simulated: banners, interstitials and rewarded ads made by the
// network, each loaded (exactly one of loaded / failed-to-load per load, after the latency, fill
// drawn then), shown and destroyed. Full-screen ads open, then close after the show duration (or
// at the overlay's button); a rewarded ad watched to its end earns its reward before it closes.
// Callbacks run from the frame loop only. A full-screen ad is used up by showing it: load again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ad_sim.h"

namespace eng {

class PrimaryAdNetwork;

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
inline constexpr std::string_view kAdPositionNames[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                                        "BottomLeft", "BottomRight", "Center"};
constexpr std::span<const std::string_view> enumNames(AdPosition) {
    return kAdPositionNames;
}

// Density-independent pixels, as the SDK's standard sizes.
struct AdSize {
    int width = 320;
    int height = 50;
    bool operator==(const AdSize&) const = default;
    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize largeBanner() { return {320, 100}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
    static constexpr AdSize fullBanner() { return {468, 60}; }
    static constexpr AdSize leaderboard() { return {728, 90}; }
};

struct Reward {
    std::string type;
    double amount = 0;
};

// An ad made by the network. Calls on it after the network is gone, or after destroy(), are
// ignored with a log line; a destroyed ad (or one the game let go of) gets no further callbacks.
class AdUnit : public std::enable_shared_from_this<AdUnit> {
public:
    virtual ~AdUnit();
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onFailedToLoad;
    std::function<void()> onOpening;

    void load();
    void destroy();
    const std::string& unitId() const { return unitId_; }
    AdKind kind() const { return kind_; }
    bool isLoaded() const { return loaded_; }
    bool isDestroyed() const { return destroyed_; }

protected:
    AdUnit(PrimaryAdNetwork* network, AdKind kind, std::string unitId)
        : network_(network), kind_(kind), unitId_(std::move(unitId)) {}
    bool usable(std::string_view what) const;  // logs why not
    PrimaryAdNetwork& network() const { return *network_; }

private:
    friend class PrimaryAdNetwork;
    PrimaryAdNetwork* network_;
    AdKind kind_;
    std::string unitId_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

// Shown once loaded unless hidden; show() and hide() take effect at once.
class BannerView final : public AdUnit {
public:
    void show();
    void hide();
    // The player taps the banner (the overlay): onOpening follows, if the banner is visible.
    void tap();
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool isVisible() const { return shown_ && isLoaded() && !isDestroyed(); }

private:
    friend class PrimaryAdNetwork;
    BannerView(PrimaryAdNetwork* n, std::string unit, AdSize size, AdPosition position)
        : AdUnit(n, AdKind::Banner, std::move(unit)), size_(size), position_(position) {}
    AdSize size_;
    AdPosition position_;
    bool shown_ = true;
};

// show() without a loaded ad (or while another is up) does nothing but log.
class InterstitialAd final : public AdUnit {
public:
    std::function<void()> onClosed;
    void show();

private:
    friend class PrimaryAdNetwork;
    InterstitialAd(PrimaryAdNetwork* n, std::string unit)
        : AdUnit(n, AdKind::Interstitial, std::move(unit)) {}
};

// show() without a loaded ad, or while another is up, gives onFailedToShow.
class RewardedAd final : public AdUnit {
public:
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
    void show();

private:
    friend class PrimaryAdNetwork;
    RewardedAd(PrimaryAdNetwork* n, std::string unit) : AdUnit(n, AdKind::Rewarded, std::move(unit)) {}
};

class PrimaryAdNetwork final : public AdNetworkSim {
public:
    // Unit ids that always serve test ads, one per kind.
    static constexpr std::string_view kTestBannerUnit = "test-unit/banner";
    static constexpr std::string_view kTestInterstitialUnit = "test-unit/interstitial";
    static constexpr std::string_view kTestRewardedUnit = "test-unit/rewarded";

    explicit PrimaryAdNetwork(AdSimSettings settings = {}, std::optional<std::uint64_t> seed = std::nullopt)
        : AdNetworkSim(std::move(settings), seed) {}
    ~PrimaryAdNetwork() override;

    // onComplete runs from the frame loop after the settings' init delay; ads may be made and
    // loaded before that.
    void initialize(std::function<void()> onComplete);
    bool isInitialized() const { return initialized_; }
    int initializeCount() const { return initializeCount_; }

    std::shared_ptr<BannerView> createBanner(std::string unitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(std::string unitId);
    std::shared_ptr<RewardedAd> createRewarded(std::string unitId);

    // Banners on screen, for the overlay.
    std::vector<std::shared_ptr<BannerView>> visibleBanners() const;

private:
    friend class AdUnit;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardedAd;
    void loadAd(AdUnit& ad);
    void destroyAd(AdUnit& ad);
    void setBannerShown(BannerView& banner, bool shown);
    void tapBanner(BannerView& banner);
    void showInterstitial(InterstitialAd& ad);
    void showRewarded(RewardedAd& ad);
    void forget(AdUnit& ad);  // the game let go of the ad
    template <class T>
    std::shared_ptr<T> adopt(T* ad);

    std::vector<std::weak_ptr<AdUnit>> ads_;
    bool initialized_ = false;
    int initializeCount_ = 0;
};

}  // namespace eng
