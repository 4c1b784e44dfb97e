#include "game/services/ads/ad_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"

namespace VornaPkg {

namespace {

using nlohmann::json;

// Reads one typed value at `key` of `obj` into `out`; a wrong type is an error, absence is not.
struct Reader {
    std::vector<std::string>& errors;

    static const json* at(const json& obj, const char* key) {
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
    void fail(std::string_view path, const char* key, const char* expected) {
        errors.push_back(std::string(path) + "/" + key + ": expected " + expected);
    }
    void str(const json& obj, std::string_view path, const char* key, std::string& out) {
        if (const json* v = at(obj, key)) {
            if (v->is_string()) out = v->get<std::string>();
            else fail(path, key, "a string");
        }
    }
    void num(const json& obj, std::string_view path, const char* key, float& out) {
        if (const json* v = at(obj, key)) {
            if (v->is_number()) out = v->get<float>();
            else fail(path, key, "a number");
        }
    }
    void integer(const json& obj, std::string_view path, const char* key, int& out) {
        if (const json* v = at(obj, key)) {
            if (v->is_number_integer()) out = v->get<int>();
            else fail(path, key, "a whole number");
        }
    }
    void flag(const json& obj, std::string_view path, const char* key, bool& out) {
        if (const json* v = at(obj, key)) {
            if (v->is_boolean()) out = v->get<bool>();
            else fail(path, key, "true or false");
        }
    }
    template <std::size_t N>
    void slots(const json& obj, std::string_view path, const char* key, std::array<std::string, N>& out) {
        const json* v = at(obj, key);
        if (!v) return;
        if (!v->is_array() || v->size() > N) return fail(path, key, "a list of at most 3 strings");
        for (std::size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_string()) return fail(path, key, "a list of at most 3 strings");
            out[i] = (*v)[i].get<std::string>();
        }
    }
    void strings(const json& obj, std::string_view path, const char* key, std::vector<std::string>& out) {
        const json* v = at(obj, key);
        if (!v) return;
        if (!v->is_array()) return fail(path, key, "a list of strings");
        std::vector<std::string> list;
        for (const json& e : *v) {
            if (!e.is_string()) return fail(path, key, "a list of strings");
            list.push_back(e.get<std::string>());
        }
        out = std::move(list);
    }
    void simulator(const json& obj, std::string_view path, eng::AdSimSettings& out) {
        const json* v = at(obj, "simulator");
        if (!v) return;
        if (!v->is_object()) return fail(path, "simulator", "an object");
        std::string p = std::string(path) + "/simulator";
        num(*v, p, "fillRate", out.fillRate);
        num(*v, p, "latency", out.latency);
        num(*v, p, "showDuration", out.showDuration);
        num(*v, p, "initDelay", out.initDelay);
        flag(*v, p, "autoClose", out.autoClose);
        if (const json* c = at(*v, "rewardedChoice")) {
            bool known = false;
            if (c->is_string())
                for (std::size_t i = 0; i < std::size(eng::kRewardChoiceNames); ++i)
                    if (c->get<std::string>() == eng::kRewardChoiceNames[i]) {
                        out.rewardedChoice = static_cast<eng::RewardChoice>(i);
                        known = true;
                    }
            if (!known) fail(p, "rewardedChoice", "\"WatchToEnd\" or \"CloseEarly\"");
        }
    }
    const json* section(const json& doc, const char* key) {
        const json* v = at(doc, key);
        if (v && !v->is_object()) {
            fail("", key, "an object");
            return nullptr;
        }
        return v;
    }
};

}  // namespace

AdConfig::AdConfig() {
    // A headless run or a test sees every ad fill quickly and every rewarded video watched.
    for (eng::AdSimSettings* s : {&primary.simulator, &secondary.simulator}) {
        s->fillRate = 1.f;
        s->latency = 0.2f;
        s->rewardedChoice = eng::RewardChoice::WatchToEnd;
        s->showDuration = 1.f;
        s->initDelay = 0.1f;
    }
}

AdConfig AdConfig::parse(std::string_view text, std::vector<std::string>& errors) {
    AdConfig c;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back("/: expected a JSON object");
        return c;
    }
    Reader r{errors};
    if (const json* p = r.section(doc, "primary")) {
        r.slots(*p, "/primary", "bannerIds", c.primary.bannerIds);
        r.slots(*p, "/primary", "rectIds", c.primary.rectIds);
        r.slots(*p, "/primary", "interstitialIds", c.primary.interstitialIds);
        r.slots(*p, "/primary", "interstitialVideoIds", c.primary.interstitialVideoIds);
        r.str(*p, "/primary", "rewardedId", c.primary.rewardedId);
        r.strings(*p, "/primary", "testDeviceIds", c.primary.testDeviceIds);
        r.simulator(*p, "/primary", c.primary.simulator);
    }
    if (const json* s = r.section(doc, "secondary")) {
        r.str(*s, "/secondary", "gameId", c.secondary.gameId);
        r.str(*s, "/secondary", "defaultGameId", c.secondary.defaultGameId);
        r.str(*s, "/secondary", "interstitialPlacement", c.secondary.interstitialPlacement);
        r.str(*s, "/secondary", "rewardedPlacement", c.secondary.rewardedPlacement);
        r.simulator(*s, "/secondary", c.secondary.simulator);
    }
    if (const json* l = r.section(doc, "links")) {
        r.str(*l, "/links", "storePage", c.links.storePage);
        r.str(*l, "/links", "privacyPolicy", c.links.privacyPolicy);
        r.str(*l, "/links", "promotionStorePage", c.links.promotionStorePage);
    }
    if (const json* i = r.section(doc, "interstitials")) {
        r.num(*i, "/interstitials", "minSecondsApart", c.interstitials.minSecondsApart);
        r.integer(*i, "/interstitials", "fromLevel", c.interstitials.fromLevel);
        r.flag(*i, "/interstitials", "onPause", c.interstitials.onPause);
    }
    return c;
}

AdConfig AdConfig::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        eng::log::warn("ads: no settings file " + file.generic_string() +
                       "; ad units are empty and links are refused");
        return AdConfig();
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    AdConfig c = parse(text.str(), errors);
    for (const std::string& e : errors) eng::log::error(file.generic_string() + ": " + e);
    return c;
}

const AdConfig& adConfig(eng::World* world) {
    if (world)
        if (const AdConfig* c = world->system<AdConfig>()) return *c;
    static const AdConfig defaults;
    return defaults;
}

void installAdServices(eng::World& world, const std::filesystem::path& file) {
    auto config = std::make_unique<AdConfig>(file.empty() ? AdConfig() : AdConfig::load(file));
    eng::AdSimSettings primary = config->primary.simulator;
    eng::AdSimSettings secondary = config->secondary.simulator;
    world.addSystem(std::move(config));
    world.addSystem(std::make_unique<eng::PrimaryAdNetwork>(primary));
    world.addSystem(std::make_unique<eng::SecondaryAdNetwork>(secondary));
}

}  // namespace VornaPkg
