// Web requests without a network: nothing here opens a socket. An address that is not http(s)
// fails at once ("invalid address"); an http(s) one completes after a short real-time delay, failed
// with "no network" unless a test installed a responder (or the device reports no network at all).
// A routine waits for it:  auto req = web->get(url); auto finished = [&req] { return req.done(); };
//                          co_await eng::until(finished);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace eng {

namespace detail {
struct WebRequestState;
}

// A handle to one request; copies share it. An empty handle reads as done and failed.
class WebRequest {
public:
    WebRequest() = default;
    explicit WebRequest(std::shared_ptr<detail::WebRequestState> s) : state_(std::move(s)) {}
    bool done() const;
    bool succeeded() const;
    bool failed() const { return done() && !succeeded(); }
    int status() const;                // the responder's status; 0 when it failed without one
    const std::string& text() const;   // the body of a successful answer
    const std::string& error() const;  // why it failed
    const std::string& url() const;

private:
    std::shared_ptr<detail::WebRequestState> state_;
};

class WebRequests final : public System {
public:
    struct Result {
        bool ok = false;
        int status = 0;
        std::string text;
        std::string error;  // when not ok; "request failed" if left empty
    };
    using Responder = std::function<Result(std::string url)>;

    explicit WebRequests(float delay = 0.5f) : delay_(delay < 0.f ? 0.f : delay) {}
    ~WebRequests() override;

    WebRequest get(std::string url);

    // Answers http(s) requests when they complete (from the frame loop), in place of the network.
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    void clearResponder() { responder_ = nullptr; }
    void setDelay(float seconds) { delay_ = seconds < 0.f ? 0.f : seconds; }
    float delay() const { return delay_; }

    std::size_t pendingCount() const { return pending_.size(); }
    const std::vector<std::string>& requestedUrls() const { return requested_; }

    void onInput(World& world) override { world_ = &world; }
    void onUpdate(World& world) override;

private:
    struct Pending {
        std::shared_ptr<detail::WebRequestState> state;
        double due;
    };
    double now() const;

    float delay_;
    Responder responder_;
    std::vector<Pending> pending_;
    std::vector<std::string> requested_;
    World* world_ = nullptr;
};

}  // namespace eng
