// Reading recipe files. Every value is checked; the first problem becomes the one error message,
// naming the file, the line and column, the JSON pointer of the value and what was expected.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <span>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/content/json_reader.h"

namespace eng::audio {
namespace {

using json::Value;

// Limits an effect's loop and also the computed length of a whole recipe, since fields that are
// each in range can still add up to a clip that is too long.
constexpr double kMaxClipSeconds = 120.0;
[[maybe_unused]] constexpr std::size_t kMaxRenderThreads = 3;  // besides the caller's (none in a browser)

// %g drops trailing zeros and keeps six significant digits, so limits read as they were written:
// 0.001, 0.5, 20000.
std::string formatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Both ends are included. They are doubles so that a JSON number is compared before it is narrowed
// to float.
struct Range {
    double lo;
    double hi;
};

// Checks values and holds the first error. A check returns true when it passes, and fail returns
// false, so the readers chain checks with && and stop at the first problem. An out parameter is
// written only after its value has passed.
class Reader {
public:
    explicit Reader(std::string_view file) : file_(file) {}

    bool fail(const Value& at, const std::string& what) {
        // A message already held is kept, so a later failure cannot hide the first one.
        if (error_.empty()) error_ = json::message(file_, at, what);
        return false;
    }
    // About `key` of the object `obj`: there when present, at the object when missing.
    bool fail(const Value& obj, std::string_view key, const std::string& what) {
        if (error_.empty()) error_ = json::message(file_, obj, key, what);
        return false;
    }
    bool fail(const json::Member& m, const std::string& what) {
        if (error_.empty()) error_ = json::message(file_, m, what);
        return false;
    }
    const std::string& error() const { return error_; }

    // The object readers call this before they look up a field, so it has to stay first in their
    // chains.
    bool object(const Value& j) { return j.isObject() || fail(j, "expected an object, got " + j.brief()); }

    bool onlyKeys(const Value& obj, std::initializer_list<std::string_view> allowed) {
        // Turns the list into a span so that literal lists and the prebuilt key vectors go through
        // one check.
        return onlyKeys(obj, std::span(allowed.begin(), allowed.size()));
    }
    bool onlyKeys(const Value& obj, std::span<const std::string_view> allowed) {
        // Without this check a misspelt optional field would be passed over in silence and its
        // default used.
        for (const json::Member& m : obj.members()) {
            bool known = false;
            for (std::string_view a : allowed) known = known || a == m.key;
            if (known) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            return fail(m, "unknown field (expected one of " + list + ")");
        }
        return true;
    }

    static std::string expectation(Range r) {
        return "expected a number from " + formatNumber(r.lo) + " to " + formatNumber(r.hi);
    }

    bool number(const Value& j, Range r, float& out) {
        if (!j.isNumber()) return fail(j, expectation(r) + ", got " + j.brief());
        const double v = j.number();
        // Written as a negated test so that NaN fails too. Comparing before the cast keeps a value
        // just past a limit from rounding onto it.
        if (!(v >= r.lo && v <= r.hi)) return fail(j, expectation(r) + ", got " + j.brief());
        out = static_cast<float>(v);
        return true;
    }

    // A field that may be absent (out keeps its default).
    bool optionalNumber(const Value& obj, const char* key, Range r, float& out) {
        const Value* v = obj.find(key);
        // An absent field counts as a pass, so the chain goes on. One that is present but of the
        // wrong type or out of range still fails.
        return !v || number(*v, r, out);
    }

    bool requiredNumber(const Value& obj, const char* key, Range r, float& out) {
        const Value* v = obj.find(key);
        if (!v) return fail(obj, key, "missing (" + expectation(r) + ")");
        return number(*v, r, out);
    }

    // Matches the text exactly, case included, and hands out the value paired with it. The error
    // lists the names from the same table, and a value that is not a string ends in that error
    // too.
    template <class E, std::size_t N>
    bool choice(const Value& j, const std::array<std::pair<const char*, E>, N>& options, E& out) {
        if (j.isString()) {
            for (const auto& [text, value] : options) {
                if (j.string() == text) {
                    out = value;
                    return true;
                }
            }
        }
        std::string list;
        for (const auto& option : options) list += (list.empty() ? "" : ", ") + std::string(option.first);
        return fail(j, "expected one of " + list + ", got " + j.brief());
    }

private:
    std::string file_;
    std::string error_;
};

// The count is part of the type, so a new wave needs a larger number here as well as its entry.
constexpr std::array<std::pair<const char*, Wave>, 6> kWaves{{{"sine", Wave::Sine},
                                                              {"square", Wave::Square},
                                                              {"saw", Wave::Saw},
                                                              {"triangle", Wave::Triangle},
                                                              {"noise", Wave::Noise},
                                                              {"crackle", Wave::Crackle}}};
constexpr std::array<std::pair<const char*, Recipe::Kind>, 2> kKinds{
    {{"effect", Recipe::Kind::Effect}, {"music", Recipe::Kind::Music}}};

constexpr Range kToneHz{1, 20000};
constexpr Range kNoiseHz{1, 96000};
constexpr Range kSeconds{0, 60};
constexpr Range kDuration{0.001, 60};
constexpr Range kVolume{0, 4};
constexpr Range kCutoff{10, 20000};
constexpr Range kDrive{0, 20};

// Each field is optional, and what env already holds stands for those left out. A failure midway
// leaves the earlier fields written, which does not matter because parseRecipes then returns
// nothing.
bool readEnvelope(Reader& r, const Value& j, Envelope& env) {
    return r.object(j) && r.onlyKeys(j, {"attack", "decay", "sustain", "release", "curve"}) &&
           r.optionalNumber(j, "attack", kSeconds, env.attack) &&
           r.optionalNumber(j, "decay", kSeconds, env.decay) &&
           r.optionalNumber(j, "sustain", {0, 1}, env.sustain) &&
           r.optionalNumber(j, "release", kSeconds, env.release) &&
           r.optionalNumber(j, "curve", {0.1, 10}, env.curve);
}

// A sound may do without a vibrato, but one that is given needs both numbers.
bool readVibrato(Reader& r, const Value& j, Vibrato& vib) {
    return r.object(j) && r.onlyKeys(j, {"rate", "depth"}) &&
           r.requiredNumber(j, "rate", {0, 100}, vib.rate) &&
           r.requiredNumber(j, "depth", {0, 24}, vib.depth);
}

// Only the mix is required; the other fields keep the defaults they came with.
bool readReverb(Reader& r, const Value& j, Reverb& reverb) {
    return r.object(j) && r.onlyKeys(j, {"mix", "time", "damp", "predelay"}) &&
           r.requiredNumber(j, "mix", {0, 1}, reverb.mix) &&
           r.optionalNumber(j, "time", {0.05, 10}, reverb.time) &&
           r.optionalNumber(j, "damp", {50, 20000}, reverb.damp) &&
           r.optionalNumber(j, "predelay", {0, 0.5}, reverb.predelay);
}

// A cutoff that may glide: `key` and `key` + "End", which needs the first.
bool readCutoff(Reader& r, const Value& j, const char* key, const char* endKey, float& cutoff, float& end) {
    if (!r.optionalNumber(j, key, kCutoff, cutoff)) return false;
    // Asks whether the key was written, not what cutoff holds, so a default cannot serve as the
    // start. A lone "lowpassEnd" of 400 is refused, while "lowpass" 2000 with "lowpassEnd" 400
    // passes. The end may lie above or below the start.
    if (j.contains(endKey) && !j.contains(key))
        return r.fail(j, endKey, std::string("needs a ") + key + " cutoff to glide from");
    return r.optionalNumber(j, endKey, kCutoff, end);
}

// The sound fields voices and tracks share.
constexpr std::array<std::string_view, 12> kSoundKeys = {"wave",       "volume",    "envelope", "lowpass",
                                                         "lowpassEnd", "resonance", "highpass", "highpassEnd",
                                                         "vibrato",    "duty",      "drive",    "sweep"};

// Expects the caller to have checked that j is an object with known keys, as voices and tracks add
// different ones of their own. The callers use v.wave afterwards to choose the range of
// frequencies.
bool readSound(Reader& r, const Value& j, Voice& v) {
    // Wave is the one required field here. The names in the message below are written out by hand,
    // so they have to be kept in step with kWaves.
    const Value* wave = j.find("wave");
    if (!wave)
        return r.fail(j, "wave", "missing (expected one of sine, square, saw, triangle, noise, crackle)");
    if (!r.choice(*wave, kWaves, v.wave)) return false;
    if (!r.optionalNumber(j, "volume", kVolume, v.volume)) return false;
    if (const Value* e = j.find("envelope"); e && !readEnvelope(r, *e, v.envelope)) return false;
    if (const Value* vib = j.find("vibrato"); vib && !readVibrato(r, *vib, v.vibrato)) return false;
    return r.optionalNumber(j, "duty", {0.01, 0.99}, v.duty) &&
           readCutoff(r, j, "lowpass", "lowpassEnd", v.lowPass, v.lowPassEnd) &&
           r.optionalNumber(j, "resonance", {0, 0.95}, v.resonance) &&
           readCutoff(r, j, "highpass", "highpassEnd", v.highPass, v.highPassEnd) &&
           r.optionalNumber(j, "drive", kDrive, v.drive) && r.optionalNumber(j, "sweep", kDuration, v.sweep);
}

// Joins the shared keys with a reader's own. A field added to readSound must be listed in
// kSoundKeys too, or onlyKeys refuses it before it is read. The views point at string literals,
// which last as long as the program, so callers may keep the result in a static.
std::vector<std::string_view> keys(std::initializer_list<std::string_view> own) {
    std::vector<std::string_view> all(kSoundKeys.begin(), kSoundKeys.end());
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

bool readVoice(Reader& r, const Value& j, Voice& v) {
    static const std::vector<std::string_view> kVoiceKeys = keys({"freq", "freqEnd", "at", "duration"});
    if (!r.object(j) || !r.onlyKeys(j, kVoiceKeys) || !readSound(r, j, v)) return false;
    // The wave sets the range, so this has to follow readSound: a freq of 50000 passes for noise
    // or crackle and is refused for a sine.
    const Range hz = v.wave == Wave::Noise || v.wave == Wave::Crackle ? kNoiseHz : kToneHz;
    if (v.wave == Wave::Noise) {
        v.freq = 0.0f;  // white unless told
        if (!r.optionalNumber(j, "freq", hz, v.freq)) return false;
    } else if (!r.requiredNumber(j, "freq", hz, v.freq)) {
        return false;
    }
    // Only noise can arrive here with a freq of 0, because the other waves had to give one of at
    // least 1.
    if (j.contains("freqEnd") && v.freq <= 0.0f) return r.fail(j, "freqEnd", "needs a freq to glide from");
    return r.optionalNumber(j, "freqEnd", hz, v.freqEnd) && r.optionalNumber(j, "at", kSeconds, v.offset) &&
           r.requiredNumber(j, "duration", kDuration, v.duration);
}

// Reads one pair, whose pitch is a note name, a number or a rest. A rest is stored as frequency 0;
// both ranges start at 1, so a pitch given as a number cannot be mistaken for one. ["-", 2] is
// thus two beats of rest.
bool readNote(Reader& r, const Value& j, Range hz, Note& note) {
    if (!j.isArray() || j.size() != 2)
        return r.fail(j, "expected [pitch, beats] such as [\"C4\", 1], got " + j.brief());
    const Value& pitch = j[0];
    if (pitch.isString()) {
        const std::string& text = pitch.string();
        if (text == "-" || text == "rest") {
            note.freq = 0.0f;
        } else if (auto f = noteFrequency(text);
                   f && static_cast<double>(*f) >= hz.lo && static_cast<double>(*f) <= hz.hi) {
            note.freq = *f;
        } else {
            return r.fail(pitch,
                          "expected a note name such as \"C4\", \"F#3\" or \"Bb2\", a frequency, or \"-\" "
                          "for a rest, got " +
                              pitch.brief());
        }
    } else if (pitch.isNumber()) {
        if (!r.number(pitch, hz, note.freq)) return false;
    } else {
        return r.fail(pitch, "expected a note name, a frequency or \"-\", got " + pitch.brief());
    }
    // The lower limit keeps a note from taking no time at all.
    return r.number(j[1], {1.0 / 64.0, 1024}, note.beats);
}

bool readTrack(Reader& r, const Value& j, Track& t) {
    static const std::vector<std::string_view> kTrackKeys = keys({"slide", "gate", "notes"});
    if (!r.object(j) || !r.onlyKeys(j, kTrackKeys) || !readSound(r, j, t.voice) ||
        !r.optionalNumber(j, "slide", {0.01, 100}, t.slide) ||
        !r.optionalNumber(j, "gate", {0.01, 1}, t.gate))
        return false;
    const Value* notes = j.find("notes");
    if (!notes) return r.fail(j, "notes", "missing (expected an array of [pitch, beats])");
    if (!notes->isArray() || notes->size() == 0)
        return r.fail(*notes, "expected a non-empty array of [pitch, beats], got " + notes->brief());
    // Chosen once for the whole track, by the same rule as for a voice, since the notes share its
    // wave.
    const Range hz = t.voice.wave == Wave::Noise || t.voice.wave == Wave::Crackle ? kNoiseHz : kToneHz;
    t.notes.resize(notes->size());
    for (std::size_t i = 0; i < notes->size(); ++i)
        if (!readNote(r, (*notes)[i], hz, t.notes[i])) return false;
    return true;
}

// Fills out from an array that must be present and not empty, in the array's order, with readOne
// checking and storing each element. The name in what serves only the messages.
template <class T, class ReadOne>
bool readList(Reader& r, const Value& obj, const char* key, const char* what, std::vector<T>& out,
              ReadOne readOne) {
    const Value* list = obj.find(key);
    if (!list) return r.fail(obj, key, std::string("missing (expected a non-empty array of ") + what + ")");
    if (!list->isArray() || list->size() == 0)
        return r.fail(*list, std::string("expected a non-empty array of ") + what + ", got " + list->brief());
    // Sized first, so that each element is read in place over its type's defaults.
    out.resize(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
        if (!readOne(r, (*list)[i], out[i])) return false;
    return true;
}

// Reads the fields both kinds share and then those of the one chosen. The kind comes first because
// the set of known keys depends on it: "tempo" is accepted in music and refused in an effect, and
// "loop" the other way round. Without a "kind", the Recipe's default decides.
bool readRecipe(Reader& r, const Value& j, Recipe& recipe) {
    if (!r.object(j)) return false;
    if (const Value* kind = j.find("kind"); kind && !r.choice(*kind, kKinds, recipe.kind)) return false;
    if (!r.optionalNumber(j, "volume", kVolume, recipe.volume)) return false;
    if (const Value* seed = j.find("seed")) {
        // The upper limit makes the cast below exact; 4294967296 would otherwise wrap to 0.
        if (!seed->isUnsigned() || seed->unsignedInteger() > 0xffffffffu)
            return r.fail(*seed, "expected a whole number from 0 to 4294967295, got " + seed->brief());
        recipe.seed = static_cast<std::uint32_t>(seed->unsignedInteger());
    }
    if (!r.optionalNumber(j, "drive", kDrive, recipe.drive)) return false;
    if (const Value* reverb = j.find("reverb"); reverb && !readReverb(r, *reverb, recipe.reverb))
        return false;
    if (recipe.kind == Recipe::Kind::Music) {
        return r.onlyKeys(j, {"kind", "volume", "seed", "drive", "reverb", "tempo", "beats", "tracks"}) &&
               r.requiredNumber(j, "tempo", {20, 400}, recipe.tempo) &&
               r.optionalNumber(j, "beats", {1.0 / 64.0, 4096}, recipe.beats) &&
               readList(r, j, "tracks", "tracks", recipe.tracks, readTrack);
    }
    return r.onlyKeys(j, {"kind", "volume", "seed", "drive", "reverb", "loop", "voices"}) &&
           r.optionalNumber(j, "loop", {0.05, kMaxClipSeconds}, recipe.loop) &&
           readList(r, j, "voices", "voices", recipe.voices, readVoice);
}

// Clips are independent of each other, so a few threads render them at once, the longest first;
// each clip's samples are the same whichever thread makes them. Where threads cannot be had (a
// browser build without them, or none left to start) the caller's thread renders them all.
template <class RenderOne, class Cost>
void renderAll(std::size_t count, RenderOne renderOne, Cost cost) {
    // Positions sorted by cost, the highest first, because a long clip begun last would keep one
    // thread busy after the others had run out of work. Costs of 10, 40 and 20 give the order 1,
    // 2, 0.
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        // The atomic counter hands each position to one thread, so no clip is rendered twice and
        // the threads share the load without a lock.
        for (std::size_t k = next++; k < count; k = next++) {
            // An exception that left a thread's function would end the program. The first one is
            // kept for the caller instead, and the remaining clips are still rendered.
            try {
                renderOne(order[k]);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it cannot tell, which means no helpers, as does a
    // single core. Two clips on eight cores give min(2, 3, 7) = 2.
    const std::size_t wanted = std::min<std::size_t>({count, kMaxRenderThreads, cores > 1 ? cores - 1 : 0});
    try {
        // If the exception got out of here, the helpers already running would be destroyed without
        // a join, which ends the program.
        for (std::size_t i = 0; i < wanted; ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {  // fewer helpers, or none: the work gets done all the same
    }
#endif
    work();
    // The helpers use order, next, failure and its lock by reference, so they must all be done
    // before failure is read and before these go out of scope.
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

// All or nothing: one bad recipe fails the whole text, and error is then set. An empty "clips"
// object is no failure and gives an empty list.
std::optional<RecipeList> parseRecipes(std::string_view text, std::string_view fileLabel,
                                       std::string& error) {
    std::optional<json::Document> doc = json::parse(text, fileLabel, error);
    if (!doc) return std::nullopt;
    const Value& root = doc->root();

    Reader r(fileLabel);
    RecipeList recipes;
    const auto check = [&]() -> bool {
        if (!r.object(root) || !r.onlyKeys(root, {"clips"})) return false;
        const Value* clips = root.find("clips");
        if (!clips) return r.fail(root, "clips", "missing (expected an object of named recipes)");
        if (!r.object(*clips)) return false;
        for (const json::Member& m : clips->members()) {
            if (m.key.empty()) return r.fail(m.value, "a clip needs a name");
            // A fresh recipe for each clip, so that a field left out takes its default and not the
            // previous clip's value.
            Recipe recipe;
            if (!readRecipe(r, m.value, recipe)) return false;
            // The length depends on several fields together, so it can be checked only once the
            // whole recipe has been read.
            if (const double length = recipeLength(recipe); length > kMaxClipSeconds)
                return r.fail(m.value, "lasts " + formatNumber(length) + " s, expected at most " +
                                           formatNumber(kMaxClipSeconds) + " s");
            recipes.emplace_back(m.key, std::move(recipe));
        }
        return true;
    };
    bool ok = false;
    try {
        ok = check();
    } catch (const std::exception& e) {  // a reader bug must not take the game down
        // Has no effect when a check has already recorded its own message.
        r.fail(root, std::string("unexpected error: ") + e.what());
    }
    if (!ok) {
        error = r.error();
        return std::nullopt;
    }
    return recipes;
}

// Reads the whole file into memory before parsing it. The path also serves as the label in
// messages, written with forward slashes on each platform.
std::optional<RecipeList> loadRecipes(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.generic_string() + ": cannot open the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = file.generic_string() + ": cannot read the file";
        return std::nullopt;
    }
    return parseRecipes(text.str(), file.generic_string(), error);
}

std::vector<Clip> synthesizeAll(const RecipeList& recipes, int sampleRate) {
    // Sized before a thread starts: each render assigns to its own element and the vector does not
    // grow meanwhile, so no lock is needed. The clips come out in recipe order, whichever is
    // finished first.
    std::vector<Clip> clips(recipes.size());
    renderAll(
        recipes.size(),
        [&](std::size_t i) { clips[i] = synthesize(recipes[i].first, recipes[i].second, sampleRate); },
        [&](std::size_t i) { return recipeFrames(recipes[i].second, sampleRate); });
    return clips;
}

namespace {
// The last step of both library functions. An empty recipes means that parsing or loading failed
// and has already set the error, so it is just passed on. With render false the clips carry their
// lengths without samples, in the same order.
std::optional<std::vector<Clip>> clipsOf(std::optional<RecipeList> recipes, int sampleRate, bool render) {
    if (!recipes) return std::nullopt;
    if (render) return synthesizeAll(*recipes, sampleRate);
    std::vector<Clip> clips;
    clips.reserve(recipes->size());
    for (const auto& [name, recipe] : *recipes) clips.push_back(lengthOnly(name, recipe, sampleRate));
    return clips;
}
}  // namespace

std::optional<std::vector<Clip>> parseClipLibrary(std::string_view text, std::string_view fileLabel,
                                                  std::string& error, int sampleRate, bool render) {
    return clipsOf(parseRecipes(text, fileLabel, error), sampleRate, render);
}

std::optional<std::vector<Clip>> loadClipLibrary(const std::filesystem::path& file, std::string& error,
                                                 int sampleRate, bool render) {
    return clipsOf(loadRecipes(file, error), sampleRate, render);
}

}  // namespace eng::audio
