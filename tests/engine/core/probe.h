// A probe component that records every callback it receives, in order, into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace probe {

// Entries have the form "who:what" and stay in order of arrival across all probes that share the
// journal.
struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& who, const char* what) { entries.push_back(who + ":" + what); }
    // Returns one label's callbacks without the prefix: "a:fixed" gives "fixed" for "a". Searching
    // with rfind from position 0 tests the start of the entry only, and the colon keeps "a" from
    // matching "ab:fixed".
    std::vector<std::string> of(const std::string& who) const {
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (e.rfind(who + ":", 0) == 0) out.push_back(e.substr(who.size() + 1));
        return out;
    }
    // Compares whole entries, so the caller passes "a:fixed" and not just "fixed".
    int count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += e == entry;
        return n;
    }
};

class Probe : public eng::Component {
    ENG_COMPONENT(Probe)
public:
    // Not owned. It must outlive the probe's last callback, onDestroy, unless it is reset to null
    // first.
    Journal* journal = nullptr;
    std::string label = "p";
    eng::Ref<eng::GameObject> target;  // a reference field, for instantiate tests
    int hits = 0;
    template <class V>
    void fields(V& v) {
        v("label", label);
        v("target", target);
        v("hits", hits);
    }
    void awake() override { log("awake"); }
    void onEnable() override { log("enable"); }
    void start() override { log("start"); }
    void fixedUpdate() override { log("fixed"); }
    void update() override { log("update"); }
    void lateUpdate() override { log("late"); }
    void onContactBegin(const eng::ContactInfo&) override { log("contact"); }
    void onTriggerEnter(eng::GameObject&) override { log("trigger"); }
    void onDisable() override { log("disable"); }
    void onDestroy() override { log("destroy"); }

private:
    // Without a journal the callback is dropped and not kept for later, which is why callbacks
    // delivered before the assignment never show up.
    void log(const char* what) {
        if (journal) journal->add(label, what);
    }
};

}  // namespace probe
