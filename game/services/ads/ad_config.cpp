/*
 * Turns the ad settings file into an AdConfig and installs it in the world together with the two
 * ad network simulators. Loading reads the text, parse() lays the valid values over the built-in
 * defaults, and each problem is collected as a message and logged. Since a bad value only leaves
 * its default in place, callers get a usable config from any input. Other ad code reads the result
 * through adConfig(), which works with or without an installed config.
 */
#include "game/services/ads/ad_config.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/content/json_reader.h"
#include "engine/core/log.h"
#include "engine/services/primary_ad_network.h"
#include "engine/services/secondary_ad_network.h"

namespace VornaPkg {

namespace {

using eng::json::Value;

// Reads one typed value at `key` of `obj` into `out`; a wrong type is an error, absence is not.
// Each message names the file, the line and column and the JSON path.
struct Reader {
    // Both members are borrowed, so a Reader must not outlive the file name and the error list
    // given to parse().
    std::string_view file;
    std::vector<std::string>& errors;

    void fail(const Value& at, const char* expected) {
        errors.push_back(eng::json::message(file, at, std::string("expected ") + expected));
    }
    void str(const Value& obj, const char* key, std::string& out) {
        if (const Value* v = obj.find(key)) {
            if (v->isString()) out = v->string();
            else fail(*v, "a string");
        }
    }
    void num(const Value& obj, const char* key, float& out) {
        if (const Value* v = obj.find(key)) {
            if (v->isNumber()) out = static_cast<float>(v->number());
            else fail(*v, "a number");
        }
    }
    void integer(const Value& obj, const char* key, int& out) {
        if (const Value* v = obj.find(key)) {
            // The range is checked before the cast, which would otherwise change a large value.
            // 3000000000 is a whole number but above INT32_MAX (2147483647), so it is reported and
            // `out` keeps its default.
            if (v->isInteger() && v->integer() >= INT32_MIN && v->integer() <= INT32_MAX)
                out = static_cast<int>(v->integer());
            else fail(*v, "a whole number");
        }
    }
    void flag(const Value& obj, const char* key, bool& out) {
        if (const Value* v = obj.find(key)) {
            if (v->isBoolean()) out = v->boolean();
            else fail(*v, "true or false");
        }
    }
    template <std::size_t N>
    void slots(const Value& obj, const char* key, std::array<std::string, N>& out) {
        const Value* v = obj.find(key);
        if (!v) return;
        // A list longer than N is refused as a whole. A shorter one is accepted and sets only the
        // leading slots: one string for three slots replaces slot 0 and leaves 1 and 2 as they
        // were.
        if (!v->isArray() || v->size() > N) return fail(*v, "a list of at most 3 strings");
        // The strings are gathered in a copy, so a wrong element halfway through leaves `out`
        // untouched instead of half replaced.
        std::array<std::string, N> read = out;
        for (std::size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].isString()) return fail((*v)[i], "a list of at most 3 strings");
            read[i] = (*v)[i].string();
        }
        out = std::move(read);
    }
    void strings(const Value& obj, const char* key, std::vector<std::string>& out) {
        const Value* v = obj.find(key);
        if (!v) return;
        if (!v->isArray()) return fail(*v, "a list of strings");
        // Unlike slots(), this starts from an empty list: a valid array replaces the old one
        // entirely, and an empty array clears it.
        std::vector<std::string> list;
        for (const Value& e : v->elements()) {
            if (!e.isString()) return fail(e, "a list of strings");
            list.push_back(e.string());
        }
        out = std::move(list);
    }
    void simulator(const Value& obj, eng::AdSimSettings& out) {
        const Value* v = section(obj, "simulator");
        if (!v) return;
        num(*v, "fillRate", out.fillRate);
        num(*v, "latency", out.latency);
        num(*v, "showDuration", out.showDuration);
        num(*v, "initDelay", out.initDelay);
        flag(*v, "autoClose", out.autoClose);
        // The position of the name in kRewardChoiceNames is cast straight to the enum, so the
        // table and eng::RewardChoice must keep the same order. A value that is not a string ends
        // in the same error as an unknown name.
        if (const Value* c = v->find("rewardedChoice")) {
            bool known = false;
            if (c->isString())
                for (std::size_t i = 0; i < std::size(eng::kRewardChoiceNames); ++i)
                    if (c->string() == eng::kRewardChoiceNames[i]) {
                        out.rewardedChoice = static_cast<eng::RewardChoice>(i);
                        known = true;
                    }
            if (!known) fail(*c, "\"WatchToEnd\" or \"CloseEarly\"");
        }
    }
    const Value* section(const Value& obj, const char* key) {
        const Value* v = obj.find(key);
        // Null means there is nothing to read: an absent section gives it silently, a section of
        // the wrong type gives it with one error. Callers can therefore skip the section on null
        // without telling the cases apart.
        if (v && !v->isObject()) {
            fail(*v, "an object");
            return nullptr;
        }
        return v;
    }
};

}  // namespace

// These values are the base that parse() starts from, so a simulator setting left out of the file
// keeps the value given here.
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

// New messages are added to `errors` without clearing it, so a caller that wants only this
// document's problems must pass an empty list.
AdConfig AdConfig::parse(std::string_view text, std::vector<std::string>& errors, std::string_view file) {
    AdConfig c;
    std::string error;
    std::optional<eng::json::Document> doc = eng::json::parse(text, file, error);
    if (!doc) {
        // A syntax error leaves no document to read, so this single message is reported and the
        // plain defaults are returned.
        errors.push_back(error);
        return c;
    }
    Reader r{file, errors};
    if (!doc->root().isObject()) {
        r.fail(doc->root(), "an object");
        return c;
    }
    // Sections are independent: a wrong type in one neither stops the reading of the others nor
    // undoes values already taken.
    if (const Value* p = r.section(doc->root(), "primary")) {
        r.slots(*p, "bannerIds", c.primary.bannerIds);
        r.slots(*p, "rectIds", c.primary.rectIds);
        r.slots(*p, "interstitialIds", c.primary.interstitialIds);
        r.slots(*p, "interstitialVideoIds", c.primary.interstitialVideoIds);
        r.str(*p, "rewardedId", c.primary.rewardedId);
        r.strings(*p, "testDeviceIds", c.primary.testDeviceIds);
        r.simulator(*p, c.primary.simulator);
    }
    if (const Value* s = r.section(doc->root(), "secondary")) {
        r.str(*s, "gameId", c.secondary.gameId);
        r.str(*s, "defaultGameId", c.secondary.defaultGameId);
        r.str(*s, "interstitialPlacement", c.secondary.interstitialPlacement);
        r.str(*s, "rewardedPlacement", c.secondary.rewardedPlacement);
        r.simulator(*s, c.secondary.simulator);
    }
    if (const Value* l = r.section(doc->root(), "links")) {
        r.str(*l, "storePage", c.links.storePage);
        r.str(*l, "privacyPolicy", c.links.privacyPolicy);
        r.str(*l, "promotionStorePage", c.links.promotionStorePage);
    }
    if (const Value* i = r.section(doc->root(), "interstitials")) {
        r.num(*i, "minSecondsApart", c.interstitials.minSecondsApart);
        r.integer(*i, "fromLevel", c.interstitials.fromLevel);
        r.flag(*i, "onPause", c.interstitials.onPause);
    }
    return c;
}

AdConfig AdConfig::load(const std::filesystem::path& file) {
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        eng::log::warn("ads: no settings file " + file.generic_string() +
                       "; ad units are empty and links are refused");
        return AdConfig();
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    AdConfig c = parse(text.str(), errors, file.generic_string());
    // Errors do not reject the config; the values that were read correctly are still returned.
    for (const std::string& e : errors) eng::log::error(e);
    return c;
}

// The reference points into the world's own system when one is installed, so it must not be kept
// longer than that system lives. The fallback is one shared static object, created on first use.
const AdConfig& adConfig(eng::World* world) {
    if (world)
        if (const AdConfig* c = world->system<AdConfig>()) return *c;
    static const AdConfig defaults;
    return defaults;
}

void installAdServices(eng::World& world, const std::filesystem::path& file) {
    // An empty path asks for the defaults directly and so avoids the missing-file warning that
    // load() would log.
    auto config = std::make_unique<AdConfig>(file.empty() ? AdConfig() : AdConfig::load(file));
    // The simulator settings are copied out first because `config` is null once it has been moved
    // into the world.
    eng::AdSimSettings primary = config->primary.simulator;
    eng::AdSimSettings secondary = config->secondary.simulator;
    world.addSystem(std::move(config));
    world.addSystem(std::make_unique<eng::PrimaryAdNetwork>(primary));
    world.addSystem(std::make_unique<eng::SecondaryAdNetwork>(secondary));
}

}  // namespace VornaPkg
