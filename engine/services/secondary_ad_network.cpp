/*
 * Simulates a network that works by placement name, with a single listener for all of them.
 * initialize() comes first; a successful load() puts the name into ready_, and show() takes it out
 * once the show has been accepted. Each queued callback tests listener_ when it runs, so clearing
 * the listener silences results already on their way.
 */
#include "engine/services/secondary_ad_network.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

void SecondaryAdNetwork::initialize(std::string gameId, bool testMode) {
    // Read before the push below, after which the list is never empty.
    const bool first = initializations_.empty();
    initializations_.push_back({std::move(gameId), testMode});
    if (!first) {
        log::warn("ads: the secondary network was initialised again; the second call is ignored");
        return;
    }
    initDoneAt_ = now() + static_cast<double>(settings().initDelay);
    post(settings().initDelay, [this] { initialized_ = true; });
}

bool SecondaryAdNetwork::isReady(std::string_view placementId) const {
    return initialized_ && ready_.find(placementId) != ready_.end();
}

void SecondaryAdNetwork::load(std::string placementId) {
    record(AdAction::Load, AdKind::Video, placementId);
    if (initializations_.empty()) {
        post(0, [this, message = "placement '" + placementId + "' loaded before initialize()"] {
            if (listener_) listener_->onError(message);
        });
        return;
    }
    // Adds what is left of the initialisation to the latency: with 1.5 left and a latency of 1 the
    // wait is 2.5. Once initialisation is over, max() keeps the first part at 0.
    const double wait = std::max(0.0, initDoneAt_ - now()) + static_cast<double>(settings().latency);
    post(wait, [this, placementId = std::move(placementId)] {
        if (std::optional<AdError> error = drawLoadOutcome()) {
            if (listener_) listener_->onError("placement '" + placementId + "': " + error->message);
            return;
        }
        // A set holds each name once, so loading a ready placement again still allows only one
        // show.
        ready_.insert(placementId);
        if (listener_) listener_->onReady(placementId);
    });
}

void SecondaryAdNetwork::show(std::string placementId) {
    record(AdAction::Show, AdKind::Video, placementId);
    auto fail = [this, &placementId](const char* why) {
        log::warn("ads: placement '" + placementId + "' " + why + "; it finishes as failed");
        // Captures its own copy of the name, since the parameter is gone when this runs.
        post(0, [this, placementId] {
            if (listener_) listener_->onFinish(placementId, Result::Failed);
        });
    };
    if (!isReady(placementId)) return fail("is not ready");
    ShowHooks hooks;
    hooks.opened = [this, placementId] {
        if (listener_) listener_->onStart(placementId);
    };
    hooks.closed = [this, placementId](bool rewardGiven) {
        if (listener_) listener_->onFinish(placementId, rewardGiven ? Result::Finished : Result::Skipped);
    };
    if (!beginShow(this, AdKind::Video, placementId, true, std::move(hooks)))
        return fail("was shown while another ad is up");
    // A refused show has returned above, leaving the placement ready for another try.
    ready_.erase(ready_.find(placementId));
}

}  // namespace eng
