// Reading recipe files. Every value is checked; the first problem becomes the one error message,
// naming the file, the JSON pointer of the value and what was expected.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kMaxClipSeconds = 120.0;

std::string formatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string describe(const Json& j) {
    switch (j.type()) {
    case Json::value_t::string: {
        std::string s = j.dump();
        if (s.size() > 42) s = s.substr(0, 40) + "...\"";
        return s;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
    case Json::value_t::boolean:
    case Json::value_t::null: return j.dump();
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
    }
}

std::string pointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string join(const std::string& path, std::string_view key) {
    return path + "/" + pointerToken(key);
}
std::string join(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

struct Range {
    double lo;
    double hi;
};

class Reader {
public:
    explicit Reader(std::string_view file) : file_(file) {}

    bool fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = file_ + ": " + (path.empty() ? "/" : path) + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    bool object(const Json& j, const std::string& path) {
        return j.is_object() || fail(path, "expected an object, got " + describe(j));
    }

    bool onlyKeys(const Json& obj, const std::string& path, std::initializer_list<std::string_view> allowed) {
        for (const auto& [key, value] : obj.items()) {
            bool known = false;
            for (std::string_view a : allowed) known = known || a == key;
            if (known) continue;
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            return fail(join(path, key), "unknown field (expected one of " + list + ")");
        }
        return true;
    }

    static std::string expectation(Range r) {
        return "expected a number from " + formatNumber(r.lo) + " to " + formatNumber(r.hi);
    }

    bool number(const Json& j, const std::string& path, Range r, float& out) {
        if (!j.is_number()) return fail(path, expectation(r) + ", got " + describe(j));
        const double v = j.get<double>();
        if (!(v >= r.lo && v <= r.hi)) return fail(path, expectation(r) + ", got " + describe(j));
        out = static_cast<float>(v);
        return true;
    }

    // A field that may be absent (out keeps its default).
    bool optionalNumber(const Json& obj, const std::string& path, const char* key, Range r, float& out) {
        auto it = obj.find(key);
        return it == obj.end() || number(*it, join(path, key), r, out);
    }

    bool requiredNumber(const Json& obj, const std::string& path, const char* key, Range r, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return fail(join(path, key), "missing (" + expectation(r) + ")");
        return number(*it, join(path, key), r, out);
    }

    template <class E, std::size_t N>
    bool choice(const Json& j, const std::string& path,
                const std::array<std::pair<const char*, E>, N>& options, E& out) {
        if (j.is_string()) {
            for (const auto& [text, value] : options) {
                if (j.get_ref<const std::string&>() == text) {
                    out = value;
                    return true;
                }
            }
        }
        std::string list;
        for (const auto& option : options) list += (list.empty() ? "" : ", ") + std::string(option.first);
        return fail(path, "expected one of " + list + ", got " + describe(j));
    }

private:
    std::string file_;
    std::string error_;
};

constexpr std::array<std::pair<const char*, Wave>, 5> kWaves{{{"sine", Wave::Sine},
                                                              {"square", Wave::Square},
                                                              {"saw", Wave::Saw},
                                                              {"triangle", Wave::Triangle},
                                                              {"noise", Wave::Noise}}};
constexpr std::array<std::pair<const char*, Recipe::Kind>, 2> kKinds{
    {{"effect", Recipe::Kind::Effect}, {"music", Recipe::Kind::Music}}};

constexpr Range kToneHz{1, 20000};
constexpr Range kNoiseHz{1, 96000};
constexpr Range kSeconds{0, 60};
constexpr Range kDuration{0.001, 60};
constexpr Range kVolume{0, 4};
constexpr Range kCutoff{10, 20000};

bool readEnvelope(Reader& r, const Json& j, const std::string& path, Envelope& env) {
    return r.object(j, path) && r.onlyKeys(j, path, {"attack", "decay", "sustain", "release"}) &&
           r.optionalNumber(j, path, "attack", kSeconds, env.attack) &&
           r.optionalNumber(j, path, "decay", kSeconds, env.decay) &&
           r.optionalNumber(j, path, "sustain", {0, 1}, env.sustain) &&
           r.optionalNumber(j, path, "release", kSeconds, env.release);
}

bool readVibrato(Reader& r, const Json& j, const std::string& path, Vibrato& vib) {
    return r.object(j, path) && r.onlyKeys(j, path, {"rate", "depth"}) &&
           r.requiredNumber(j, path, "rate", {0, 100}, vib.rate) &&
           r.requiredNumber(j, path, "depth", {0, 24}, vib.depth);
}

// The sound fields voices and tracks share.
bool readSound(Reader& r, const Json& j, const std::string& path, Voice& v) {
    auto wave = j.find("wave");
    if (wave == j.end())
        return r.fail(join(path, "wave"), "missing (expected one of sine, square, saw, triangle, noise)");
    if (!r.choice(*wave, join(path, "wave"), kWaves, v.wave)) return false;
    if (!r.optionalNumber(j, path, "volume", kVolume, v.volume)) return false;
    if (auto it = j.find("envelope");
        it != j.end() && !readEnvelope(r, *it, join(path, "envelope"), v.envelope))
        return false;
    if (auto it = j.find("vibrato"); it != j.end() && !readVibrato(r, *it, join(path, "vibrato"), v.vibrato))
        return false;
    if (!r.optionalNumber(j, path, "duty", {0.01, 0.99}, v.duty)) return false;
    if (!r.optionalNumber(j, path, "lowpass", kCutoff, v.lowPass)) return false;
    if (j.contains("lowpassEnd") && !j.contains("lowpass"))
        return r.fail(join(path, "lowpassEnd"), "needs a lowpass cutoff to glide from");
    return r.optionalNumber(j, path, "lowpassEnd", kCutoff, v.lowPassEnd);
}

bool readVoice(Reader& r, const Json& j, const std::string& path, Voice& v) {
    if (!r.object(j, path) ||
        !r.onlyKeys(j, path,
                    {"wave", "freq", "freqEnd", "at", "duration", "envelope", "volume", "lowpass",
                     "lowpassEnd", "vibrato", "duty"}) ||
        !readSound(r, j, path, v))
        return false;
    const Range hz = v.wave == Wave::Noise ? kNoiseHz : kToneHz;
    if (v.wave == Wave::Noise) {
        v.freq = 0.0f;  // white unless told
        if (!r.optionalNumber(j, path, "freq", hz, v.freq)) return false;
    } else if (!r.requiredNumber(j, path, "freq", hz, v.freq)) {
        return false;
    }
    if (j.contains("freqEnd") && v.freq <= 0.0f)
        return r.fail(join(path, "freqEnd"), "needs a freq to glide from");
    return r.optionalNumber(j, path, "freqEnd", hz, v.freqEnd) &&
           r.optionalNumber(j, path, "at", kSeconds, v.offset) &&
           r.requiredNumber(j, path, "duration", kDuration, v.duration);
}

bool readNote(Reader& r, const Json& j, const std::string& path, Range hz, Note& note) {
    if (!j.is_array() || j.size() != 2)
        return r.fail(path, "expected [pitch, beats] such as [\"C4\", 1], got " + describe(j));
    const Json& pitch = j[0];
    const std::string pitchPath = join(path, std::size_t{0});
    if (pitch.is_string()) {
        const auto& text = pitch.get_ref<const std::string&>();
        if (text == "-" || text == "rest") {
            note.freq = 0.0f;
        } else if (auto f = noteFrequency(text);
                   f && static_cast<double>(*f) >= hz.lo && static_cast<double>(*f) <= hz.hi) {
            note.freq = *f;
        } else {
            return r.fail(pitchPath,
                          "expected a note name such as \"C4\", \"F#3\" or \"Bb2\", a frequency, or \"-\" "
                          "for a rest, got " +
                              describe(pitch));
        }
    } else if (pitch.is_number()) {
        if (!r.number(pitch, pitchPath, hz, note.freq)) return false;
    } else {
        return r.fail(pitchPath, "expected a note name, a frequency or \"-\", got " + describe(pitch));
    }
    return r.number(j[1], join(path, std::size_t{1}), {1.0 / 64.0, 1024}, note.beats);
}

bool readTrack(Reader& r, const Json& j, const std::string& path, Track& t) {
    if (!r.object(j, path) ||
        !r.onlyKeys(j, path,
                    {"wave", "volume", "envelope", "lowpass", "lowpassEnd", "vibrato", "duty", "slide",
                     "gate", "notes"}) ||
        !readSound(r, j, path, t.voice) || !r.optionalNumber(j, path, "slide", {0.01, 100}, t.slide) ||
        !r.optionalNumber(j, path, "gate", {0.01, 1}, t.gate))
        return false;
    auto notes = j.find("notes");
    const std::string notesPath = join(path, "notes");
    if (notes == j.end()) return r.fail(notesPath, "missing (expected an array of [pitch, beats])");
    if (!notes->is_array() || notes->empty())
        return r.fail(notesPath, "expected a non-empty array of [pitch, beats], got " + describe(*notes));
    const Range hz = t.voice.wave == Wave::Noise ? kNoiseHz : kToneHz;
    t.notes.resize(notes->size());
    for (std::size_t i = 0; i < notes->size(); ++i)
        if (!readNote(r, (*notes)[i], join(notesPath, i), hz, t.notes[i])) return false;
    return true;
}

template <class T, class ReadOne>
bool readList(Reader& r, const Json& obj, const std::string& path, const char* key, const char* what,
              std::vector<T>& out, ReadOne readOne) {
    auto it = obj.find(key);
    const std::string listPath = join(path, key);
    if (it == obj.end())
        return r.fail(listPath, std::string("missing (expected a non-empty array of ") + what + ")");
    if (!it->is_array() || it->empty())
        return r.fail(listPath,
                      std::string("expected a non-empty array of ") + what + ", got " + describe(*it));
    out.resize(it->size());
    for (std::size_t i = 0; i < it->size(); ++i)
        if (!readOne(r, (*it)[i], join(listPath, i), out[i])) return false;
    return true;
}

bool readRecipe(Reader& r, const Json& j, const std::string& path, Recipe& recipe) {
    if (!r.object(j, path)) return false;
    if (auto it = j.find("kind"); it != j.end() && !r.choice(*it, join(path, "kind"), kKinds, recipe.kind))
        return false;
    if (!r.optionalNumber(j, path, "volume", kVolume, recipe.volume)) return false;
    if (auto it = j.find("seed"); it != j.end()) {
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > 0xffffffffu)
            return r.fail(join(path, "seed"),
                          "expected a whole number from 0 to 4294967295, got " + describe(*it));
        recipe.seed = static_cast<std::uint32_t>(it->get<std::uint64_t>());
    }
    if (recipe.kind == Recipe::Kind::Music) {
        return r.onlyKeys(j, path, {"kind", "volume", "seed", "tempo", "beats", "tracks"}) &&
               r.requiredNumber(j, path, "tempo", {20, 400}, recipe.tempo) &&
               r.optionalNumber(j, path, "beats", {1.0 / 64.0, 4096}, recipe.beats) &&
               readList(r, j, path, "tracks", "tracks", recipe.tracks, readTrack);
    }
    return r.onlyKeys(j, path, {"kind", "volume", "seed", "voices"}) &&
           readList(r, j, path, "voices", "voices", recipe.voices, readVoice);
}

}  // namespace

std::optional<std::vector<Clip>> parseClipLibrary(std::string_view json, std::string_view fileLabel,
                                                  std::string& error, int sampleRate) {
    Reader r(fileLabel);
    Json root;
    try {
        root = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) {
        std::string what = e.what();
        const auto at = what.find("parse error");
        error = std::string(fileLabel) + ": " + (at == std::string::npos ? what : what.substr(at));
        return std::nullopt;
    }

    std::vector<std::pair<std::string, Recipe>> recipes;
    const auto check = [&]() -> bool {
        if (!r.object(root, "") || !r.onlyKeys(root, "", {"clips"})) return false;
        auto clips = root.find("clips");
        if (clips == root.end()) return r.fail("/clips", "missing (expected an object of named recipes)");
        if (!r.object(*clips, "/clips")) return false;
        for (const auto& [name, value] : clips->items()) {
            const std::string path = join("/clips", name);
            if (name.empty()) return r.fail(path, "a clip needs a name");
            Recipe recipe;
            if (!readRecipe(r, value, path, recipe)) return false;
            if (const double length = recipeLength(recipe); length > kMaxClipSeconds)
                return r.fail(path, "lasts " + formatNumber(length) + " s, expected at most " +
                                        formatNumber(kMaxClipSeconds) + " s");
            recipes.emplace_back(name, std::move(recipe));
        }
        return true;
    };
    bool ok = false;
    try {
        ok = check();
    } catch (const std::exception& e) {  // a reader bug must not take the game down
        r.fail("", std::string("unexpected error: ") + e.what());
    }
    if (!ok) {
        error = r.error();
        return std::nullopt;
    }

    std::vector<Clip> clips;
    clips.reserve(recipes.size());
    for (auto& [name, recipe] : recipes) clips.push_back(synthesize(name, recipe, sampleRate));
    return clips;
}

std::optional<std::vector<Clip>> loadClipLibrary(const std::filesystem::path& file, std::string& error,
                                                 int sampleRate) {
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
    return parseClipLibrary(text.str(), file.generic_string(), error, sampleRate);
}

}  // namespace eng::audio
