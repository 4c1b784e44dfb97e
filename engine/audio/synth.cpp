#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace eng::audio {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxSeconds = 300.0;  // a guard against recipes built in code with absurd values
constexpr int kControlBlock = 32;      // sweeps, vibrato and filter cutoff move every this many samples
constexpr float kPeakLimit = 0.98f;

constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table;
}

// phase in [0, 1)
inline float sineAt(const std::array<float, kSineSize + 1>& table, double phase) {
    const double x = phase * kSineSize;
    const auto i = static_cast<std::size_t>(x);
    const auto f = static_cast<float>(x - static_cast<double>(i));
    return table[i] + (table[i + 1] - table[i]) * f;
}

// Smooths the jump of a saw or square edge over one sample, which removes most of the aliasing.
inline float polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return static_cast<float>(x + x - x * x - 1.0);
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return static_cast<float>(x * x + x + x + 1.0);
    }
    return 0.0f;
}

struct Rng {
    std::uint32_t state;
    float next() {  // [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
};

std::uint32_t mixSeed(std::uint32_t a, std::uint32_t b) {
    std::uint32_t x = a ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x == 0 ? 0x1234567u : x;
}

std::uint32_t hashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

double finite(double v, double fallback = 0.0) {
    return std::isfinite(v) ? v : fallback;
}

long toSamples(double seconds, int sampleRate) {
    return std::lround(std::clamp(finite(seconds), 0.0, kMaxSeconds) * sampleRate);
}

template <Wave W>
void renderLoop(const Voice& v, Rng rng, int sampleRate, float* out, long count) {
    const auto& table = sineTable();
    const double sr = sampleRate;

    // Envelope phases in samples, shortened in proportion when they do not fit.
    double a = std::max(0.0, finite(v.envelope.attack)) * sr;
    double d = std::max(0.0, finite(v.envelope.decay)) * sr;
    double r = std::max(0.0, finite(v.envelope.release)) * sr;
    if (a + d + r > static_cast<double>(count)) {
        const double k = static_cast<double>(count) / (a + d + r);
        a *= k;
        d *= k;
        r *= k;
    }
    const long attackEnd = std::lround(a);
    const long decayEnd = attackEnd + std::lround(d);
    const long releaseLen = std::lround(r);
    const long releaseStart = count - releaseLen;
    const auto sustain = static_cast<float>(std::clamp(finite(v.envelope.sustain), 0.0, 1.0));
    const float attackStep = attackEnd > 0 ? 1.0f / static_cast<float>(attackEnd) : 0.0f;
    const float decayStep =
        decayEnd > attackEnd ? (1.0f - sustain) / static_cast<float>(decayEnd - attackEnd) : 0.0f;
    const float releaseStep = releaseLen > 0 ? sustain / static_cast<float>(releaseLen) : 0.0f;

    double freq = finite(v.freq);
    if (W == Wave::Noise && freq <= 0.0) freq = sr;
    freq = std::max(freq, 0.0);
    const double freqEnd = finite(v.freqEnd);
    const double freqRatio =
        freqEnd > 0.0 && freq > 0.0 ? std::pow(freqEnd / freq, 1.0 / static_cast<double>(count)) : 1.0;

    const double cutoff = std::max(0.0, finite(v.lowPass));
    const double cutoffEnd = finite(v.lowPassEnd);
    const double cutoffRatio = cutoff > 0.0 && cutoffEnd > 0.0
                                   ? std::pow(cutoffEnd / cutoff, 1.0 / static_cast<double>(count))
                                   : 1.0;
    const bool filtered = cutoff > 0.0;

    const double vibRate = std::max(0.0, finite(v.vibrato.rate));
    const double vibDepth = finite(v.vibrato.depth) / 12.0;
    const bool vibrato = vibRate > 0.0 && vibDepth != 0.0;

    const double duty = std::clamp(finite(v.duty, 0.5), 0.01, 0.99);
    const auto volume = static_cast<float>(std::max(0.0, finite(v.volume)));

    double phase = 0.0;
    float coef = 1.0f;
    float low1 = 0.0f;
    float low2 = 0.0f;
    float held = rng.next();

    for (long block = 0; block < count; block += kControlBlock) {
        const long blockEnd = std::min(count, block + kControlBlock);
        // Values at the middle of the block, so a sweep is not half a block late.
        const double mid = 0.5 * static_cast<double>(block + blockEnd);
        double f = freq * std::pow(freqRatio, mid);
        if (vibrato) f *= std::exp2(vibDepth * std::sin(kTwoPi * vibRate * mid / sr));
        const double inc = f / sr;
        if (filtered)
            coef = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff * std::pow(cutoffRatio, mid) / sr));

        for (long i = block; i < blockEnd; ++i) {
            float s;
            if constexpr (W == Wave::Sine) {
                s = sineAt(table, phase);
            } else if constexpr (W == Wave::Square) {
                s = phase < duty ? 1.0f : -1.0f;
                s += polyBlep(phase, inc);
                double p2 = phase + 1.0 - duty;
                p2 -= std::floor(p2);
                s -= polyBlep(p2, inc);
            } else if constexpr (W == Wave::Saw) {
                s = static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, inc);
            } else if constexpr (W == Wave::Triangle) {
                s = static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
            } else {
                s = held;
            }

            phase += inc;
            if (phase >= 1.0) {
                phase -= std::floor(phase);
                if constexpr (W == Wave::Noise) held = rng.next();
            }

            if (filtered) {
                low1 += coef * (s - low1);
                low2 += coef * (low1 - low2);
                s = low2;
            }

            float level;
            if (i < attackEnd) {
                level = static_cast<float>(i) * attackStep;
            } else if (i < decayEnd) {
                level = 1.0f - static_cast<float>(i - attackEnd) * decayStep;
            } else if (i < releaseStart) {
                level = sustain;
            } else {
                level = static_cast<float>(count - i) * releaseStep;
            }
            out[i] += s * level * volume;
        }
    }
}

void renderVoice(const Voice& v, std::uint32_t seed, int sampleRate, std::vector<float>& mix) {
    const long start = toSamples(v.offset, sampleRate);
    const auto size = static_cast<long>(mix.size());
    if (start >= size) return;
    const long count = std::min(toSamples(v.duration, sampleRate), size - start);
    if (count <= 0) return;
    const Rng rng{seed};
    float* out = mix.data() + start;
    switch (v.wave) {
    case Wave::Sine: renderLoop<Wave::Sine>(v, rng, sampleRate, out, count); break;
    case Wave::Square: renderLoop<Wave::Square>(v, rng, sampleRate, out, count); break;
    case Wave::Saw: renderLoop<Wave::Saw>(v, rng, sampleRate, out, count); break;
    case Wave::Triangle: renderLoop<Wave::Triangle>(v, rng, sampleRate, out, count); break;
    case Wave::Noise: renderLoop<Wave::Noise>(v, rng, sampleRate, out, count); break;
    }
}

double trackBeats(const Track& track) {
    double sum = 0.0;
    for (const Note& n : track.notes) sum += std::max(0.0, finite(n.beats));
    return sum;
}

double loopBeats(const Recipe& recipe) {
    if (finite(recipe.beats) > 0.0) return recipe.beats;
    double longest = 0.0;
    for (const Track& t : recipe.tracks) longest = std::max(longest, trackBeats(t));
    return longest;
}

double secondsPerBeat(const Recipe& recipe) {
    const double tempo = finite(recipe.tempo);
    return tempo > 0.0 ? 60.0 / tempo : 0.0;
}

}  // namespace

float recipeLength(const Recipe& recipe) {
    double length = 0.0;
    if (recipe.kind == Recipe::Kind::Music) {
        length = loopBeats(recipe) * secondsPerBeat(recipe);
    } else {
        for (const Voice& v : recipe.voices) length = std::max(length, finite(v.offset) + finite(v.duration));
    }
    return static_cast<float>(std::max(0.0, finite(length)));
}

Clip synthesize(std::string name, const Recipe& recipe, int sampleRate) {
    Clip clip;
    clip.sampleRate = std::clamp(sampleRate, 1000, 192000);
    const std::uint32_t base = mixSeed(hashName(name), recipe.seed);
    clip.name = std::move(name);
    std::vector<float> mix(static_cast<std::size_t>(toSamples(recipeLength(recipe), clip.sampleRate)), 0.0f);

    std::uint32_t voiceIndex = 0;
    if (recipe.kind == Recipe::Kind::Music) {
        const double total = loopBeats(recipe);
        const double spb = secondsPerBeat(recipe);
        for (const Track& track : recipe.tracks) {
            if (trackBeats(track) <= 0.0 || spb <= 0.0) continue;
            const double gate = std::clamp(finite(track.gate, 1.0), 0.0, 1.0);
            const double slide = finite(track.slide, 1.0);
            double t = 0.0;
            for (std::size_t k = 0; t < total - 1e-9; ++k) {
                const Note& note = track.notes[k % track.notes.size()];
                const double beats = std::max(0.0, finite(note.beats));
                if (beats <= 0.0) continue;
                ++voiceIndex;
                if (finite(note.freq) > 0.0) {
                    Voice v = track.voice;
                    v.freq = note.freq;
                    v.freqEnd = slide > 0.0 && slide != 1.0
                                    ? static_cast<float>(static_cast<double>(note.freq) * slide)
                                    : 0.0f;
                    v.offset = static_cast<float>(t * spb);
                    v.duration = static_cast<float>(std::min(beats, total - t) * spb * gate);
                    renderVoice(v, mixSeed(base, voiceIndex), clip.sampleRate, mix);
                }
                t += beats;
            }
        }
    } else {
        for (const Voice& v : recipe.voices)
            renderVoice(v, mixSeed(base, ++voiceIndex), clip.sampleRate, mix);
    }

    const auto master = static_cast<float>(std::max(0.0, finite(recipe.volume, 1.0)));
    float peak = 0.0f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    float scale = master;
    if (peak * master > kPeakLimit) scale = kPeakLimit / peak;
    clip.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        clip.samples[i] =
            static_cast<std::int16_t>(std::lrintf(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return clip;
}

std::optional<float> noteFrequency(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    static constexpr std::array<int, 7> kSemitone{9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    int semitone = 0;
    if (letter >= 'A' && letter <= 'G') {
        semitone = kSemitone[static_cast<std::size_t>(letter - 'A')];
    } else if (letter >= 'a' && letter <= 'g') {
        semitone = kSemitone[static_cast<std::size_t>(letter - 'a')];
    } else {
        return std::nullopt;
    }
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    bool negative = false;
    if (i < name.size() && name[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    const int octave = (negative ? -1 : 1) * (name[i] - '0');
    if (octave < -1) return std::nullopt;
    const int midi = (octave + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

}  // namespace eng::audio
