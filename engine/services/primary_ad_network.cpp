/*
 * Runs simulated ads as shared objects that the caller owns. A call on an ad passes usable() and
 * goes on to a private method of the network, which updates the ad's flags and queues later
 * results with post(); callbacks come back through fire(). The network holds weak pointers to its
 * ads and they hold a raw pointer to it, so each destructor has to tell the other side. For a
 * full-screen ad the order is create, load, wait for onLoaded, show, then load again.
 */
#include "engine/services/primary_ad_network.h"

#include "engine/core/log.h"

namespace eng {
namespace {

// The kind's numeric value is the index, so the name table must keep the enumerators' order.
std::string describe(const AdUnit& ad) {
    return std::string(kAdKindNames[static_cast<int>(ad.kind())]) + " '" + ad.unitId() + "'";
}

// Calls one of the ad's callbacks through a copy, so that a callback may replace itself, and only
// while the ad is alive and not destroyed.
template <class A, class Member, class... Args>
void fire(const std::weak_ptr<A>& weak, Member member, const Args&... args) {
    // Holding a strong reference keeps the ad alive until the callback returns, even if the
    // callback drops the game's last one.
    std::shared_ptr<A> ad = weak.lock();
    if (!ad || ad->isDestroyed()) return;
    auto fn = (*ad).*member;
    if (fn) fn(args...);
}

}  // namespace

AdUnit::~AdUnit() {
    // Weak pointers to this ad have expired by now, so forget() works from the address alone; the
    // stale entry in ads_ goes at the next adopt().
    if (network_) network_->forget(*this);
}

// network() dereferences its pointer without a test, so the public calls ask here first.
bool AdUnit::usable(std::string_view what) const {
    if (destroyed_) {
        log::warn("ads: " + std::string(what) + " on destroyed " + describe(*this) + " ignored");
        return false;
    }
    if (!network_) {
        log::warn("ads: " + std::string(what) + " on " + describe(*this) +
                  " ignored: the ad network is gone");
        return false;
    }
    return true;
}

void AdUnit::load() {
    if (usable("load")) network_->loadAd(*this);
}

void AdUnit::destroy() {
    // Testing destroyed_ first makes a repeated destroy() silent; usable() would log it.
    if (!destroyed_ && usable("destroy")) network_->destroyAd(*this);
}

void BannerView::show() {
    if (usable("show")) network().setBannerShown(*this, true);
}

void BannerView::hide() {
    if (usable("hide")) network().setBannerShown(*this, false);
}

void BannerView::tap() {
    if (usable("tap")) network().tapBanner(*this);
}

void InterstitialAd::show() {
    if (usable("show")) network().showInterstitial(*this);
}

void RewardedAd::show() {
    if (usable("show")) network().showRewarded(*this);
}

PrimaryAdNetwork::~PrimaryAdNetwork() {
    // Ads may outlive the network. With the pointer cleared, their later calls end in usable() and
    // their destructors skip forget().
    for (auto& weak : ads_)
        if (auto ad = weak.lock()) ad->network_ = nullptr;
}

void PrimaryAdNetwork::initialize(std::function<void()> onComplete) {
    ++initializeCount_;
    // The flag is set before done runs, so the callback already sees isInitialized() as true. Each
    // repeated call queues a completion of its own.
    post(settings().initDelay, [this, done = std::move(onComplete)] {
        initialized_ = true;
        if (done) done();
    });
}

template <class T>
std::shared_ptr<T> PrimaryAdNetwork::adopt(T* raw) {
    // The ad constructors are private, which rules out make_shared. Creating the shared_ptr here
    // also sets up weak_from_this(), which loading, tapping and showing depend on.
    std::shared_ptr<T> ad(raw);
    std::erase_if(ads_, [](const std::weak_ptr<AdUnit>& w) { return w.expired(); });
    ads_.push_back(ad);
    record(AdAction::Create, ad->kind(), ad->unitId());
    return ad;
}

std::shared_ptr<BannerView> PrimaryAdNetwork::createBanner(std::string unitId, AdSize size,
                                                           AdPosition position) {
    return adopt(new BannerView(this, std::move(unitId), size, position));
}

std::shared_ptr<InterstitialAd> PrimaryAdNetwork::createInterstitial(std::string unitId) {
    return adopt(new InterstitialAd(this, std::move(unitId)));
}

std::shared_ptr<RewardedAd> PrimaryAdNetwork::createRewarded(std::string unitId) {
    return adopt(new RewardedAd(this, std::move(unitId)));
}

std::vector<std::shared_ptr<BannerView>> PrimaryAdNetwork::visibleBanners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (const auto& weak : ads_)
        if (auto ad = weak.lock(); ad && ad->kind() == AdKind::Banner) {
            // The kind is fixed by the constructor and only BannerView passes Banner, so the
            // static cast matches the real type.
            auto banner = std::static_pointer_cast<BannerView>(ad);
            if (banner->isVisible()) out.push_back(std::move(banner));
        }
    return out;
}

void PrimaryAdNetwork::loadAd(AdUnit& ad) {
    record(AdAction::Load, ad.kind(), ad.unitId());
    // The weak capture means a pending load does not keep an ad alive; one released or destroyed
    // meanwhile gets no outcome at all.
    post(settings().latency, [this, weak = ad.weak_from_this()] {
        std::shared_ptr<AdUnit> a = weak.lock();
        if (!a || a->destroyed_) return;
        if (std::optional<AdError> error = drawLoadOutcome()) {
            error->message += " for " + describe(*a);
            fire(weak, &AdUnit::onFailedToLoad, *error);
        } else {
            a->loaded_ = true;  // a failed reload leaves an earlier ad loaded
            fire(weak, &AdUnit::onLoaded);
        }
    });
}

void PrimaryAdNetwork::destroyAd(AdUnit& ad) {
    record(AdAction::Destroy, ad.kind(), ad.unitId());
    ad.destroyed_ = true;
    ad.loaded_ = false;
    // Uses the same address that the show methods gave beginShow(), so only this ad's own show is
    // meant.
    cancelShow(&ad);
}

void PrimaryAdNetwork::forget(AdUnit& ad) {
    cancelShow(&ad);
}

void PrimaryAdNetwork::setBannerShown(BannerView& banner, bool shown) {
    record(shown ? AdAction::Show : AdAction::Hide, AdKind::Banner, banner.unitId());
    // Only the wish is stored. isVisible() also needs a loaded ad, so a show() made before loading
    // counts once the load succeeds.
    banner.shown_ = shown;
}

void PrimaryAdNetwork::tapBanner(BannerView& banner) {
    if (!banner.isVisible()) return;
    std::weak_ptr<AdUnit> weak = banner.weak_from_this();
    // Posted even with no delay, so onOpening runs from the frame loop and not inside tap().
    post(0, [weak] { fire(weak, &AdUnit::onOpening); });
}

void PrimaryAdNetwork::showInterstitial(InterstitialAd& ad) {
    record(AdAction::Show, AdKind::Interstitial, ad.unitId());
    if (!ad.loaded_) {
        log::warn("ads: " + describe(ad) + " shown before it loaded; nothing shown");
        return;
    }
    std::weak_ptr<InterstitialAd> weak = std::static_pointer_cast<InterstitialAd>(ad.shared_from_this());
    ShowHooks hooks;
    hooks.opened = [weak] { fire(weak, &InterstitialAd::onOpening); };
    hooks.closed = [weak](bool) { fire(weak, &InterstitialAd::onClosed); };
    if (!beginShow(&ad, AdKind::Interstitial, ad.unitId(), false, std::move(hooks))) {
        log::warn("ads: " + describe(ad) + " shown while another ad is up; nothing shown");
        return;
    }
    // Cleared only once the show was accepted; an ad refused because another is up stays loaded
    // and can be shown later.
    ad.loaded_ = false;
}

void PrimaryAdNetwork::showRewarded(RewardedAd& ad) {
    record(AdAction::Show, AdKind::Rewarded, ad.unitId());
    std::weak_ptr<RewardedAd> weak = std::static_pointer_cast<RewardedAd>(ad.shared_from_this());
    // Failures are posted, so the game hears them after show() has returned. The error is moved
    // into the queued call, which outlives this function's locals.
    auto failToShow = [&](AdErrorCode code, std::string message) {
        post(0, [weak, error = AdError{code, std::move(message)}] {
            fire(weak, &RewardedAd::onFailedToShow, error);
        });
    };
    if (!ad.loaded_) {
        failToShow(AdErrorCode::NotReady, describe(ad) + " is not loaded");
        return;
    }
    ShowHooks hooks;
    hooks.opened = [weak] { fire(weak, &RewardedAd::onOpening); };
    // The reward is read from the settings now, so changing them during the show does not alter
    // what this ad pays.
    hooks.rewarded = [weak, reward = Reward{settings().rewardType, settings().rewardAmount}] {
        fire(weak, &RewardedAd::onUserEarnedReward, reward);
    };
    hooks.closed = [weak](bool) { fire(weak, &RewardedAd::onClosed); };
    if (!beginShow(&ad, AdKind::Rewarded, ad.unitId(), true, std::move(hooks))) {
        failToShow(AdErrorCode::AlreadyShowing, "another ad is showing");
        return;
    }
    ad.loaded_ = false;
}

}  // namespace eng
