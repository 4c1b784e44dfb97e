// A static callback list of the ad package: subscribers by owner, raised in subscription order.
// Raising runs over a copy, so a subscriber may subscribe or unsubscribe while it is called.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace VornaPkg {

template <class... Args>
class CallbackList {
public:
    using Fn = std::function<void(Args...)>;

    void add(const void* owner, Fn fn) { entries_.push_back({owner, std::move(fn)}); }
    // Every subscription of `owner`.
    void remove(const void* owner) {
        std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
    }
    bool hasSubscribers() const { return !entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void raise(Args... args) const {
        const std::vector<Entry> copy = entries_;
        for (const Entry& e : copy)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        const void* owner;
        Fn fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace VornaPkg
