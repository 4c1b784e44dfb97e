/*
 * Runs the timing of simulated ads on one queue of delayed callbacks and a single full-screen ad.
 * beginShow puts the ad up and queues its opening; onUpdate runs the callbacks that have come due,
 * then lets advanceShow measure the open ad against its duration, give the reward and close it.
 * closeCurrent and skipToReward take the ad down at once and queue what is left to report, while
 * cancelShow silences an ad that is still up.
 */
#include "engine/services/ad_sim.h"

#include <algorithm>
#include <iterator>

#include "engine/core/random.h"
#include "engine/services/device.h"

namespace eng {
namespace {
constexpr double kTimeSlack = 1e-6;  // float frame steps summed in double land a hair short
}

// Shared by showing_ and the queued callbacks, so it lives on after the ad has left the screen.
// Duration, choice and autoClose are copied from the settings in beginShow, so a later setSettings
// doesn't change an ad already up.
struct AdNetworkSim::Show {
    const void* owner = nullptr;
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    bool rewarded = false;
    float duration = 0.f;
    RewardChoice choice = RewardChoice::WatchToEnd;
    bool autoClose = true;
    ShowHooks hooks;
    bool opened = false;
    bool rewardGiven = false;
    bool cancelled = false;
    double startedAt = 0;
};

AdNetworkSim::AdNetworkSim(AdSimSettings settings, std::optional<std::uint64_t> seed) {
    setSettings(settings);
    if (seed) rng_.emplace(*seed);
}

AdNetworkSim::~AdNetworkSim() = default;

void AdNetworkSim::setSettings(const AdSimSettings& settings) {
    settings_ = settings;
    settings_.fillRate = std::clamp(settings.fillRate, 0.f, 1.f);
    settings_.latency = std::max(settings.latency, 0.f);
    settings_.showDuration = std::max(settings.showDuration, 0.f);
    settings_.initDelay = std::max(settings.initDelay, 0.f);
}

// world_ is null until the first onInput or onUpdate; until then the current world stands in.
World* AdNetworkSim::world() const {
    return world_ ? world_ : World::current();
}

double AdNetworkSim::now() const {
    World* w = world();
    return w ? w->time().realTime() : 0.0;
}

void AdNetworkSim::post(double delay, std::function<void()> fn) {
    // seq_ breaks ties: callbacks due at the same time run in the order they were posted.
    queue_.push_back({now() + delay, seq_++, std::move(fn)});
}

std::optional<AdError> AdNetworkSim::drawLoadOutcome() {
    if (World* w = world())
        if (const Device* d = w->system<Device>(); d && d->reachability() == Reachability::NotReachable)
            return AdError{AdErrorCode::NoConnection, "no network connection"};
    const float fill = settings_.fillRate;
    bool filled = fill >= 1.f;
    // A rate of exactly 0 or 1 is settled without a draw and leaves the random sequence where it
    // was. In between, at a rate of 0.25, a draw of 0.2 fills and one of 0.3 doesn't.
    if (fill > 0.f && fill < 1.f) {
        double u = rng_ ? static_cast<double>((*rng_)()) / static_cast<double>(std::mt19937_64::max())
                        : Random::of(world()).unit();
        filled = u < static_cast<double>(fill);
    }
    if (filled) return std::nullopt;
    return AdError{AdErrorCode::NoFill, "no fill"};
}

void AdNetworkSim::record(AdAction action, AdKind kind, std::string unitId) {
    requests_.push_back({action, kind, std::move(unitId)});
}

std::optional<ShowingAd> AdNetworkSim::currentlyShowing() const {
    if (!showing_) return std::nullopt;
    const Show& s = *showing_;
    float remaining = s.duration;
    // Until the ad has opened, its full duration remains. After that, 0.4 s into a 1 s ad leaves
    // 0.6; the floor of 0 matters when autoClose is off and the ad stays up past its end.
    if (s.opened) remaining = std::max(0.f, s.duration - static_cast<float>(now() - s.startedAt));
    return ShowingAd{s.kind, s.unitId, remaining, s.rewarded};
}

bool AdNetworkSim::beginShow(const void* owner, AdKind kind, std::string unitId, bool rewarded,
                             ShowHooks hooks) {
    if (showing_) return false;
    auto s = std::make_shared<Show>();
    s->owner = owner;
    s->kind = kind;
    s->unitId = std::move(unitId);
    s->rewarded = rewarded;
    s->duration = settings_.showDuration;
    s->choice = settings_.rewardedChoice;
    s->autoClose = settings_.autoClose;
    s->hooks = std::move(hooks);
    showing_ = s;
    // The countdown starts when the ad has opened, so it never closes before it opened.
    post(0, [this, s] {
        if (s->cancelled) return;
        s->opened = true;
        s->startedAt = now();
        if (auto fn = s->hooks.opened) fn();
    });
    return true;
}

void AdNetworkSim::cancelShow(const void* owner) {
    if (showing_ && showing_->owner == owner) {
        showing_->cancelled = true;
        showing_.reset();
    }
}

void AdNetworkSim::closeCurrent() {
    if (!showing_) return;
    // The slot is free from here on, so another show can begin before this callback runs.
    std::shared_ptr<Show> s = std::move(showing_);
    showing_.reset();
    post(0, [s] {
        if (s->cancelled) return;
        if (auto fn = s->hooks.closed) fn(s->rewardGiven);
    });
}

void AdNetworkSim::skipToReward() {
    if (!showing_) return;
    if (!showing_->rewarded) {
        closeCurrent();
        return;
    }
    std::shared_ptr<Show> s = std::move(showing_);
    showing_.reset();
    post(0, [s] {
        if (s->cancelled) return;
        // A reward given earlier isn't repeated; only the closed callback follows then.
        if (!s->rewardGiven) {
            s->rewardGiven = true;
            if (auto fn = s->hooks.rewarded) fn();
        }
        if (s->cancelled) return;
        if (auto fn = s->hooks.closed) fn(true);
    });
}

void AdNetworkSim::onUpdate(World& world) {
    world_ = &world;
    const double t = now() + kTimeSlack;
    // Take the due callbacks out first: the ones they post wait for a later update.
    auto split =
        std::stable_partition(queue_.begin(), queue_.end(), [t](const Pending& p) { return p.due > t; });
    std::vector<Pending> due(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
    queue_.erase(split, queue_.end());
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (Pending& p : due) p.fn();
    // Comes after the queue, so an ad opened in this update is already measured: with a duration
    // of 0 it opens and closes in the same update.
    advanceShow();
}

void AdNetworkSim::finishShow(const std::shared_ptr<Show>& show) {
    // Cleared before the closed callback, which can therefore begin the next show itself.
    if (showing_ == show) showing_.reset();
    if (show->cancelled) return;
    if (auto fn = show->hooks.closed) fn(show->rewardGiven);
}

void AdNetworkSim::advanceShow() {
    std::shared_ptr<Show> s = showing_;
    if (!s || !s->opened) return;
    const double elapsed = now() - s->startedAt + kTimeSlack;
    const double duration = static_cast<double>(s->duration);
    if (!s->rewarded) {
        if (s->autoClose && elapsed >= duration) finishShow(s);
        return;
    }
    // Closes at half the duration, 0.5 s into a 1 s ad, with rewardGiven still false.
    if (s->choice == RewardChoice::CloseEarly) {
        if (s->autoClose && elapsed >= duration / 2) finishShow(s);
        return;
    }
    // The flag keeps the reward to one time: with autoClose off the ad stays up and this check is
    // reached again on later updates.
    if (elapsed >= duration && !s->rewardGiven) {
        s->rewardGiven = true;
        if (auto fn = s->hooks.rewarded) fn();
    }
    // The reward callback may have closed or destroyed the ad itself.
    if (s->rewardGiven && s->autoClose && showing_ == s) finishShow(s);
}

}  // namespace eng
