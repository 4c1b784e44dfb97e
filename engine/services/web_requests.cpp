/*
 * Hands out request handles at once and settles them later from the frame loop. get() creates one
 * shared state, held by the returned handle and, for an http(s) address, by the pending list.
 * onUpdate() picks the entries whose time has come and passes each through finish(), the one place
 * that marks a state done, so a handle's answers change there.
 */
#include "engine/services/web_requests.h"

#include <cctype>
#include <string_view>

#include "engine/services/device.h"

namespace eng {

namespace detail {
struct WebRequestState {
    std::string url;
    bool done = false;
    bool ok = false;
    int status = 0;
    std::string text;
    std::string error;
};
}  // namespace detail

namespace {

// Absorbs rounding in the clock sums: a request due at 10.5 already completes in an update at
// 10.4999995.
constexpr double kTimeSlack = 1e-6;

const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

bool hasWebScheme(std::string_view url) {
    auto startsWith = [url](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// A success leaves error empty and a failure leaves text empty, whatever else the responder filled
// in.
void finish(detail::WebRequestState& s, WebRequests::Result r) {
    s.done = true;
    s.ok = r.ok;
    s.status = r.status;
    if (r.ok) {
        s.text = std::move(r.text);
    } else {
        s.error = r.error.empty() ? "request failed" : std::move(r.error);
    }
}

}  // namespace

bool WebRequest::done() const {
    return !state_ || state_->done;
}
bool WebRequest::succeeded() const {
    return state_ && state_->done && state_->ok;
}
int WebRequest::status() const {
    return state_ ? state_->status : 0;
}
const std::string& WebRequest::text() const {
    return state_ ? state_->text : emptyString();
}
const std::string& WebRequest::error() const {
    static const std::string noRequest = "no request";
    return state_ ? state_->error : noRequest;
}
const std::string& WebRequest::url() const {
    return state_ ? state_->url : emptyString();
}

WebRequests::~WebRequests() {
    // Handles may outlive the service; they end failed rather than waiting forever.
    for (Pending& p : pending_) finish(*p.state, {false, 0, {}, "aborted"});
}

// Before the first onInput() or onUpdate() there is no remembered world, so the current one is
// asked; with neither, time reads as 0.
double WebRequests::now() const {
    World* w = world_ ? world_ : World::current();
    return w ? w->time().realTime() : 0.0;
}

WebRequest WebRequests::get(std::string url) {
    auto state = std::make_shared<detail::WebRequestState>();
    state->url = url;
    requested_.push_back(std::move(url));
    if (!hasWebScheme(state->url)) {
        finish(*state, {false, 0, {}, "invalid address"});
    } else {
        pending_.push_back({state, now() + static_cast<double>(delay_)});
    }
    return WebRequest(std::move(state));
}

void WebRequests::onUpdate(World& world) {
    world_ = &world;
    const double t = now() + kTimeSlack;
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.due > t) return false;
        due.push_back(std::move(p));
        return true;
    });
    const Device* device = world.system<Device>();
    const bool offline = device && device->reachability() == Reachability::NotReachable;
    // Runs after the due entries have left pending_, so a responder that calls get() adds to a
    // list nobody is iterating.
    for (Pending& p : due) {
        if (offline || !responder_) {
            finish(*p.state, {false, 0, {}, "no network"});
        } else {
            finish(*p.state, responder_(p.state->url));
        }
    }
}

}  // namespace eng
