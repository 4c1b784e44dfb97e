/*
 * Renders a sound recipe into 16-bit mono samples. synthesize first has the recipe expanded into
 * parts, each a voice with its own seed, and every part is then added into one float buffer. For a
 * loop, whatever rings past the end is folded back onto the start; drive, reverb and a peak limit
 * then act on the whole mix, in that order. Times, rates and most levels pass through finite or a
 * clamp on the way in, so NaN or infinite fields fall back to defaults. Noise comes only from
 * seeds derived from the clip name and the recipe's seed, so equal inputs draw the same random
 * sequence.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace eng::audio {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kMaxSeconds = 300.0;  // a guard against recipes built in code with absurd values
// At 48000 samples a second, 32 samples last about 0.67 ms, so the costly pow, exp2 and tan calls
// run some 1500 times a second for each voice instead of once a sample.
constexpr int kControlBlock = 32;      // glides, vibrato and filter cutoffs move every this many samples
constexpr float kPeakLimit = 0.98f;
constexpr double kTailFade = 0.005;  // seconds: the end of a reverb's tail fades out, it is not cut

// The table holds one entry more than this, so that interpolation from the last index, 4095, can
// still read a right-hand neighbour at 4096.
constexpr int kSineSize = 4096;
const std::array<float, kSineSize + 1>& sineTable() {
    // Built on the first call and shared by all voices afterwards; the language guarantees that a
    // static local is initialised once even if several threads arrive together.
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
    // Here t is the phase since the edge and dt the phase step per sample. The correction runs
    // from -1 at the edge to 0 one sample later, and in the branch below from 0 up to +1 just
    // before the edge. A saw subtracts it, so +1 before the wrap and -1 after it both become 0 and
    // the two sides meet.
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

// A xorshift generator. A state of zero would stay zero forever, which is why mixSeed never
// returns it. step gives the top 24 bits, which a float holds exactly, so next01 cannot round up
// to 1.
struct Rng {
    std::uint32_t state;
    std::uint32_t step() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state >> 8;
    }
    float next() { return static_cast<float>(step()) * (1.0f / 8388608.0f) - 1.0f; }  // [-1, 1)
    float next01() { return static_cast<float>(step()) * (1.0f / 16777216.0f); }      // [0, 1)
};

// Scrambles two numbers into one seed, so that neighbouring voice indices under one base still
// start unrelated noise. The order of the arguments matters.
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
        // The cast to an unsigned byte gives the same hash whether plain char is signed or not on
        // the platform.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

// Replaces NaN and both infinities. It has to come before std::clamp or std::max, since NaN
// compares false with everything and could slip through them.
double finite(double v, double fallback = 0.0) {
    return std::isfinite(v) ? v : fallback;
}

// The lower bound also keeps the filter's range valid: at 1000 Hz its highest cutoff is 450 Hz,
// still above its lowest of 10 Hz.
int clampRate(int sampleRate) {
    return std::clamp(sampleRate, 1000, 192000);
}

long toSamples(double seconds, int sampleRate) {
    return std::lround(std::clamp(finite(seconds), 0.0, kMaxSeconds) * sampleRate);
}

// A rational fit of tanh: exact at 0, smooth and flat at +-3, where it reaches +-1.
inline float softClip(float x) {
    // The formula itself gives 3 * 36 / 108 = 1 at x = 3, so the switch to a constant makes no
    // step. Beyond that point the fraction would grow again.
    if (x >= 3.0f) return 1.0f;
    if (x <= -3.0f) return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Drive 0 passes the signal through; otherwise full scale stays full scale and quieter parts are
// lifted toward it, which is what makes a saturated boom sound dense.
struct Saturator {
    float pre = 1.0f;
    float post = 1.0f;
    bool on = false;
    explicit Saturator(double drive) {
        // Written as a negated test so that zero and negative drive, and a non-finite one turned
        // to 0 by finite, leave the stage off with its neutral gains.
        if (!(finite(drive) > 0.0)) return;
        on = true;
        pre = 1.0f + static_cast<float>(std::min(drive, 100.0));
        // Dividing by the curve's value at full scale maps 1 back to 1. With drive 1, pre is 2 and
        // softClip(2) is 62/63, so an input of 0.5 comes out as 0.778 * 63/62, about 0.79.
        post = 1.0f / softClip(pre);
    }
    float operator()(float x) const { return on ? softClip(x * pre) * post : x; }
};

// A state-variable filter (trapezoidal, so it stays stable up to the top of the band). With no
// resonance it is 12 dB per octave and 6 dB down at its cutoff.
struct Svf {
    // The two integrator states carry the signal's history from sample to sample. tune leaves them
    // alone, so the cutoff can move between blocks without a click from a cleared filter.
    float ic1 = 0.0f;
    float ic2 = 0.0f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float k = 2.0f;

    void tune(double cutoff, double sampleRate, double resonance) {
        // tan grows without limit as the cutoff nears half the sample rate; stopping at 0.45 of
        // the rate keeps g finite.
        const double fc = std::clamp(cutoff, 10.0, 0.45 * sampleRate);
        const double g = std::tan(kPi * fc / sampleRate);
        // Resonance 0 gives damping 2 and resonance 0.95 gives 0.1. The cap keeps some damping,
        // without which the filter would ring on without decaying.
        const double damping = 2.0 - 2.0 * std::clamp(finite(resonance), 0.0, 0.95);
        const double d = 1.0 / (1.0 + g * (g + damping));
        k = static_cast<float>(damping);
        a1 = static_cast<float>(d);
        a2 = static_cast<float>(g * d);
        a3 = static_cast<float>(g * g * d);
    }
    // One sample in; the band-pass and low-pass outputs out.
    void run(float x, float& band, float& low) {
        const float v3 = x - ic2;
        band = a1 * ic1 + a2 * v3;
        low = ic2 + a2 * ic1 + a3 * v3;
        // The states are updated only after both outputs are computed from their old values.
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
    }
    float lowPass(float x) {
        float band, low;
        run(x, band, low);
        return low;
    }
    float highPass(float x) {
        float band, low;
        run(x, band, low);
        return x - k * band - low;
    }
};

// An exponential glide from `from` to `to` over `length` samples, then held.
struct Glide {
    double from = 0.0;
    double ratio = 1.0;
    double length = 1.0;
    Glide(double start, double end, long glideSamples)
        : from(start), length(static_cast<double>(glideSamples)) {
        // A ratio is needed only when both ends are positive; otherwise it stays 1 and at returns
        // the start value throughout. An end of 0 therefore means no glide. From 880 to 440 over
        // 1000 samples, sample 500 gives about 622, halfway in pitch and not in Hz.
        if (start > 0.0 && end > 0.0 && glideSamples > 0) ratio = std::pow(end / start, 1.0 / length);
    }
    double at(double sample) const {
        return ratio == 1.0 ? from : from * std::pow(ratio, std::min(sample, length));
    }
};

// The envelope of one voice, in samples.
struct Shape {
    long attackEnd = 0;
    long decayEnd = 0;
    long releaseStart = 0;
    long count = 0;
    float sustain = 0.0f;
    float curve = 1.0f;
    float attackStep = 0.0f;
    float decayStep = 0.0f;
    float releaseStep = 0.0f;

    Shape(const Envelope& e, double sampleRate, long samples) : count(samples) {
        double a = std::max(0.0, finite(e.attack)) * sampleRate;
        double d = std::max(0.0, finite(e.decay)) * sampleRate;
        double r = std::max(0.0, finite(e.release)) * sampleRate;
        // Stages that do not fit are shrunk in proportion, so the release still ends with the
        // voice. With 1000 samples and stages of 500, 500 and 1000, k is 0.5 and they become 250,
        // 250 and 500.
        if (a + d + r > static_cast<double>(count)) {
            const double k = static_cast<double>(count) / (a + d + r);
            a *= k;
            d *= k;
            r *= k;
        }
        attackEnd = std::lround(a);
        decayEnd = attackEnd + std::lround(d);
        const long releaseLen = std::lround(r);
        // The release is laid out backwards from the end of the voice; whatever is left between
        // decay and release is held at the sustain level.
        releaseStart = count - releaseLen;
        sustain = static_cast<float>(std::clamp(finite(e.sustain), 0.0, 1.0));
        curve = static_cast<float>(std::clamp(finite(e.curve, 1.0), 0.1, 10.0));
        attackStep = attackEnd > 0 ? 1.0f / static_cast<float>(attackEnd) : 0.0f;
        decayStep = decayEnd > attackEnd ? 1.0f / static_cast<float>(decayEnd - attackEnd) : 0.0f;
        releaseStep = releaseLen > 0 ? 1.0f / static_cast<float>(releaseLen) : 0.0f;
    }
    // A curve above 1 makes decay and release drop quickly at first and then flatten out; below 1
    // they hang on and drop late. The attack is always a straight line.
    float bend(float y) const { return curve == 1.0f ? y : std::pow(y, curve); }
    float at(long i) const {
        // The stages are tested in order, so if rounding makes them overlap by a sample the
        // earlier one wins. A stage of length 0 is never entered, which is why its step may be
        // left at 0.
        if (i < attackEnd) return static_cast<float>(i) * attackStep;
        if (i < decayEnd)
            return sustain + (1.0f - sustain) * bend(1.0f - static_cast<float>(i - attackEnd) * decayStep);
        if (i < releaseStart) return sustain;
        // The factor falls from 1 at releaseStart to one step above zero at the last sample. It
        // scales the sustain level, so a voice with sustain 0 is silent here.
        return sustain * bend(static_cast<float>(count - i) * releaseStep);
    }
};

// Adds one voice to out, over whatever is already there. The wave is a template parameter so that
// its choice is made once and not at every sample. count must be at least 1, or the clamp of the
// glide length would have its bounds reversed; renderVoice sees to that.
template <Wave W>
void renderLoop(const Voice& v, Rng rng, int sampleRate, float* out, long count) {
    const auto& table = sineTable();
    const double sr = sampleRate;
    const Shape shape(v.envelope, sr, count);

    // Pitch and both filter cutoffs share this length. Without a sweep time they glide over the
    // whole voice.
    const long glideLen =
        finite(v.sweep) > 0.0 ? std::clamp(toSamples(v.sweep, sampleRate), 1L, count) : count;
    double freq = finite(v.freq);
    // For noise the frequency is how often a new random value is drawn. At the sample rate that is
    // every sample, plain white noise; 4800 at 48000 holds each value for ten samples, which
    // sounds darker.
    if (W == Wave::Noise && freq <= 0.0) freq = sr;
    freq = std::max(freq, 0.0);
    const Glide pitch(freq, finite(v.freqEnd), glideLen);

    const double lowCut = std::max(0.0, finite(v.lowPass));
    const Glide lowGlide(lowCut, finite(v.lowPassEnd), glideLen);
    const bool lowFiltered = lowCut > 0.0;
    const double highCut = std::max(0.0, finite(v.highPass));
    const Glide highGlide(highCut, finite(v.highPassEnd), glideLen);
    const bool highFiltered = highCut > 0.0;
    const double resonance = finite(v.resonance);

    const double vibRate = std::max(0.0, finite(v.vibrato.rate));
    // Depth is in semitones and is turned into octaves for exp2: a depth of 12 swings the pitch
    // from half to double its frequency.
    const double vibDepth = finite(v.vibrato.depth) / 12.0;
    const bool vibrato = vibRate > 0.0 && vibDepth != 0.0;

    const double duty = std::clamp(finite(v.duty, 0.5), 0.01, 0.99);
    const auto volume = static_cast<float>(std::max(0.0, finite(v.volume)));
    const Saturator drive(v.drive);

    double phase = 0.0;
    Svf low;
    Svf high;
    float held = rng.next();

    for (long block = 0; block < count; block += kControlBlock) {
        const long blockEnd = std::min(count, block + kControlBlock);
        // Values at the middle of the block, so a glide is not half a block late.
        const double mid = 0.5 * static_cast<double>(block + blockEnd);
        double f = pitch.at(mid);
        if (vibrato) f *= std::exp2(vibDepth * std::sin(kTwoPi * vibRate * mid / sr));
        const double inc = f / sr;
        // Used by Crackle alone: the frequency is the average number of clicks a second. At 20 and
        // 48000 Hz, each sample has a chance of 1 in 2400.
        const auto chance = static_cast<float>(inc);
        if (lowFiltered) low.tune(lowGlide.at(mid), sr, resonance);
        if (highFiltered) high.tune(highGlide.at(mid), sr, 0.0);

        for (long i = block; i < blockEnd; ++i) {
            float s;
            if constexpr (W == Wave::Sine) {
                s = sineAt(table, phase);
            } else if constexpr (W == Wave::Square) {
                s = phase < duty ? 1.0f : -1.0f;
                s += polyBlep(phase, inc);
                // Shifts the phase so that the falling edge at duty lies at 0, where polyBlep
                // expects it. The rising edge adds its correction and the falling one subtracts
                // it, because they jump in opposite directions.
                double p2 = phase + 1.0 - duty;
                p2 -= std::floor(p2);
                s -= polyBlep(p2, inc);
            } else if constexpr (W == Wave::Saw) {
                s = static_cast<float>(2.0 * phase - 1.0) - polyBlep(phase, inc);
            } else if constexpr (W == Wave::Triangle) {
                s = static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
            } else if constexpr (W == Wave::Noise) {
                s = held;
            } else {
                s = rng.next01() < chance ? rng.next() : 0.0f;
            }

            if constexpr (W != Wave::Crackle) {
                phase += inc;
                if (phase >= 1.0) {
                    // floor and not a plain minus 1, since a frequency above the sample rate can
                    // step over several whole cycles at once.
                    phase -= std::floor(phase);
                    if constexpr (W == Wave::Noise) held = rng.next();
                }
            }

            if (lowFiltered) s = low.lowPass(s);
            if (highFiltered) s = high.highPass(s);
            // The envelope comes before the drive, so saturation eases as the voice fades. Volume
            // comes after it and changes loudness without changing the distortion.
            out[i] += drive(s * shape.at(i)) * volume;
        }
    }
}

void renderVoice(const Voice& v, std::uint32_t seed, int sampleRate, std::vector<float>& mix) {
    const long start = toSamples(v.offset, sampleRate);
    const auto size = static_cast<long>(mix.size());
    if (start >= size) return;
    // A voice running past the buffer is cut here, which keeps every write in renderLoop inside
    // mix.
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
    case Wave::Crackle: renderLoop<Wave::Crackle>(v, rng, sampleRate, out, count); break;
    }
}

double trackBeats(const Track& track) {
    double sum = 0.0;
    for (const Note& n : track.notes) sum += std::max(0.0, finite(n.beats));
    return sum;
}

double loopBeats(const Recipe& recipe) {
    // An explicit length wins over the tracks; without one the longest track sets the loop and
    // shorter ones repeat to fill it.
    if (finite(recipe.beats) > 0.0) return recipe.beats;
    double longest = 0.0;
    for (const Track& t : recipe.tracks) longest = std::max(longest, trackBeats(t));
    return longest;
}

double secondsPerBeat(const Recipe& recipe) {
    const double tempo = finite(recipe.tempo);
    return tempo > 0.0 ? 60.0 / tempo : 0.0;
}

// Both the length calculation and applyReverb ask this, so a recipe gets room for a tail exactly
// when a reverb will be run.
bool hasReverb(const Reverb& r) {
    return finite(r.mix) > 0.0 && finite(r.time) > 0.0;
}

double reverbTail(const Reverb& r) {
    return hasReverb(r) ? std::max(0.0, finite(r.predelay)) + static_cast<double>(r.time) : 0.0;
}

struct Part {
    Voice voice;
    std::uint32_t seed;
};

// Every voice the recipe sounds, each with its own noise seed. Music notes are not cut at the end
// of the loop: their tails are for the loop's start.
std::vector<Part> partsOf(const Recipe& recipe, std::uint32_t base) {
    std::vector<Part> parts;
    std::uint32_t voiceIndex = 0;
    if (recipe.kind != Recipe::Kind::Music) {
        for (const Voice& v : recipe.voices) parts.push_back({v, mixSeed(base, ++voiceIndex)});
        return parts;
    }
    const double total = loopBeats(recipe);
    const double spb = secondsPerBeat(recipe);
    for (const Track& track : recipe.tracks) {
        // Without this test an empty track would divide by zero in the modulo below, and one with
        // only zero-length notes would never advance t.
        if (trackBeats(track) <= 0.0 || spb <= 0.0) continue;
        const double gate = std::clamp(finite(track.gate, 1.0), 0.0, 1.0);
        const double slide = finite(track.slide, 1.0);
        double t = 0.0;
        // The small margin absorbs rounding: beats such as thirds may add up to just under the
        // total, and would otherwise start one more note at the loop's very end. A 3-beat track in
        // an 8-beat loop plays twice and then its first 2 beats.
        for (std::size_t k = 0; t < total - 1e-9; ++k) {
            const Note& note = track.notes[k % track.notes.size()];
            const double beats = std::max(0.0, finite(note.beats));
            if (beats <= 0.0) continue;
            // Counted before the check for a rest, so a rest uses up an index too. Turning a note
            // into a rest leaves the noise of all later notes unchanged.
            ++voiceIndex;
            if (finite(note.freq) > 0.0) {
                Voice v = track.voice;
                v.freq = note.freq;
                // 0 switches the pitch glide off, and replaces any end frequency set in the
                // track's voice. A slide of 2 ends an octave up.
                v.freqEnd = slide > 0.0 && slide != 1.0
                                ? static_cast<float>(static_cast<double>(note.freq) * slide)
                                : 0.0f;
                v.offset = static_cast<float>(t * spb);
                // The gate is when the note is let go; its release rings on after it.
                v.duration = static_cast<float>(beats * spb * gate +
                                                std::max(0.0, finite(track.voice.envelope.release)));
                parts.push_back({v, mixSeed(base, voiceIndex)});
            }
            t += beats;
        }
    }
    return parts;
}

// A small room: a predelay, four early reflections, then eight damped combs into four all-passes
// (the long-established layout of a cheap mono reverb). In a loop the room first hears the loop's
// end, so that the tail of its end is already sounding at its start.
void applyReverb(std::vector<float>& mix, const Reverb& r, int sampleRate, bool loop) {
    if (!hasReverb(r) || mix.empty()) return;
    const double sr = sampleRate;
    const auto delay = [&](double samplesAt44k) {
        // The delays are given for 44.1 kHz and scaled to keep their times: 1116 becomes 1215 at
        // 48 kHz. The minimum of 1 keeps every buffer non-empty, as the wrap in Delay needs.
        return static_cast<std::size_t>(std::max(1L, std::lround(samplesAt44k * sr / 44100.0)));
    };
    const double time = std::max(0.05, finite(r.time, 1.0));
    const auto wet = static_cast<float>(std::clamp(finite(r.mix), 0.0, 1.0));
    // The coefficient of a one-pole low-pass inside each comb. A lower cutoff brings it closer to
    // 1, so highs die away faster than lows.
    const auto damp =
        static_cast<float>(std::exp(-kTwoPi * std::clamp(finite(r.damp, 6000.0), 50.0, 0.45 * sr) / sr));

    constexpr std::array<double, 4> kEarly{0.0, 317.0, 587.0, 863.0};  // at 44.1 kHz, after the predelay
    constexpr std::array<float, 4> kEarlyGain{0.55f, 0.42f, 0.33f, 0.25f};
    constexpr std::array<double, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr std::array<double, 4> kAllPasses{556, 441, 341, 225};

    const std::size_t predelay = static_cast<std::size_t>(toSamples(r.predelay, sampleRate));
    std::array<std::size_t, kEarly.size()> taps{};
    for (std::size_t i = 0; i < kEarly.size(); ++i) taps[i] = predelay + delay(kEarly[i]);
    // The taps ascend, so the last is the longest; one more slot lets the sample just written and
    // the oldest one needed exist together.
    std::vector<float> line(taps.back() + 1, 0.0f);
    std::size_t lineAt = 0;

    // A ring buffer whose delay is its full length. Read before write: write replaces the very
    // slot that read returns and then moves on.
    struct Delay {
        std::vector<float> buffer;
        std::size_t at = 0;
        float feedback = 0.0f;
        float store = 0.0f;
        float read() const { return buffer[at]; }
        void write(float v) {
            buffer[at] = v;
            if (++at == buffer.size()) at = 0;
        }
    };
    std::array<Delay, kCombs.size()> combs;
    for (std::size_t i = 0; i < kCombs.size(); ++i) {
        combs[i].buffer.assign(delay(kCombs[i]), 0.0f);
        // Each pass round the comb loses its share of the 60 dB the tail falls in `time`.
        combs[i].feedback =
            static_cast<float>(std::pow(0.001, static_cast<double>(combs[i].buffer.size()) / (time * sr)));
    }
    std::array<Delay, kAllPasses.size()> allPasses;
    for (std::size_t i = 0; i < kAllPasses.size(); ++i)
        allPasses[i].buffer.assign(delay(kAllPasses[i]), 0.0f);

    // Takes one dry sample and returns one wet sample. The line, combs and all-passes keep their
    // state between calls, so samples must be fed in time order.
    const auto process = [&](float x) {
        line[lineAt] = x;
        float early = 0.0f;
        for (std::size_t i = 0; i < taps.size(); ++i)
            early +=
                line[lineAt >= taps[i] ? lineAt - taps[i] : lineAt + line.size() - taps[i]] * kEarlyGain[i];
        if (++lineAt == line.size()) lineAt = 0;

        const float in = early * 0.12f;
        float tail = 0.0f;
        for (Delay& c : combs) {
            const float y = c.read();
            c.store = y * (1.0f - damp) + c.store * damp;
            c.write(in + c.store * c.feedback);
            tail += y;
        }
        for (Delay& a : allPasses) {
            const float b = a.read();
            a.write(tail + b * 0.5f);
            tail = b - tail;
        }
        return early * 0.5f + tail;
    };

    // A copy is needed because mix is overwritten below while the original samples are still being
    // read.
    const std::vector<float> dry = mix;
    if (loop) {
        // What is older than twice the tail's time has fallen by 120 dB: the loop's last stretch
        // is enough to start from.
        const std::size_t lead =
            std::min(dry.size(), static_cast<std::size_t>(toSamples(2.0 * time, sampleRate)) + line.size() +
                                     delay(kCombs.back()));
        // The output is dropped on purpose; this pass only fills the delay lines. They are not
        // cleared afterwards, so the pass below starts with the loop's end still ringing.
        for (std::size_t i = dry.size() - lead; i < dry.size(); ++i) process(dry[i]);
    }
    for (std::size_t i = 0; i < dry.size(); ++i) mix[i] = dry[i] * (1.0f - wet) + process(dry[i]) * wet;

    if (!loop) {
        // i counts back from the last sample, which is set to 0. Loops skip this, as their end has
        // to run straight into their start.
        const auto fade = std::min(mix.size(), static_cast<std::size_t>(toSamples(kTailFade, sampleRate)));
        for (std::size_t i = 0; i < fade; ++i)
            mix[mix.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
}

}  // namespace

bool isLoop(const Recipe& recipe) {
    return recipe.kind == Recipe::Kind::Music || finite(recipe.loop) > 0.0;
}

float recipeLength(const Recipe& recipe) {
    double length = 0.0;
    if (recipe.kind == Recipe::Kind::Music) {
        // For example, 16 beats at a tempo of 120 last 16 * 0.5 = 8 seconds. Note tails do not
        // lengthen the loop, and a tempo of 0 gives length 0.
        length = loopBeats(recipe) * secondsPerBeat(recipe);
    } else if (isLoop(recipe)) {
        length = recipe.loop;
    } else {
        for (const Voice& v : recipe.voices) length = std::max(length, finite(v.offset) + finite(v.duration));
        length += reverbTail(recipe.reverb);
    }
    return static_cast<float>(std::max(0.0, finite(length)));
}

std::size_t recipeFrames(const Recipe& recipe, int sampleRate) {
    return static_cast<std::size_t>(toSamples(recipeLength(recipe), clampRate(sampleRate)));
}

// Describes the clip without rendering it. The frame count comes from recipeFrames at the same
// clamped rate that synthesize uses, so both agree on the length.
Clip lengthOnly(std::string name, const Recipe& recipe, int sampleRate) {
    Clip clip;
    clip.name = std::move(name);
    clip.sampleRate = clampRate(sampleRate);
    clip.frames = recipeFrames(recipe, clip.sampleRate);
    return clip;
}

Clip synthesize(std::string name, const Recipe& recipe, int sampleRate) {
    Clip clip;
    clip.sampleRate = clampRate(sampleRate);
    // The name must be hashed before it is moved from on the next line. Renaming a clip therefore
    // changes its noise.
    const std::uint32_t base = mixSeed(hashName(name), recipe.seed);
    clip.name = std::move(name);
    const std::size_t frames = recipeFrames(recipe, clip.sampleRate);
    const bool loop = isLoop(recipe);
    const std::vector<Part> parts = partsOf(recipe, base);

    // A loop is rendered as far as its voices reach and what lies past its end is folded back.
    std::size_t reach = frames;
    // With no frames there would be nothing to fold onto and the index j below would never wrap,
    // so reach then stays 0. One-shots also keep reach at frames, and renderVoice cuts what
    // exceeds it.
    if (loop && frames > 0)
        for (const Part& p : parts)
            reach = std::max(reach, static_cast<std::size_t>(toSamples(p.voice.offset, clip.sampleRate) +
                                                             toSamples(p.voice.duration, clip.sampleRate)));
    std::vector<float> mix(reach, 0.0f);
    for (const Part& p : parts) renderVoice(p.voice, p.seed, clip.sampleRate, mix);
    if (reach > frames) {
        // j wraps as often as needed, so a voice longer than the loop piles up on it several
        // times: with 1000 frames, samples 1000 and 2000 both land on 0. This precedes drive and
        // reverb, so they work on the overlapped sound.
        for (std::size_t i = frames, j = 0; i < reach; ++i, j = j + 1 == frames ? 0 : j + 1) mix[j] += mix[i];
        mix.resize(frames);
    }

    if (const Saturator drive(recipe.drive); drive.on)
        for (float& s : mix) s = drive(s);
    applyReverb(mix, recipe.reverb, clip.sampleRate, loop);

    const auto master = static_cast<float>(std::max(0.0, finite(recipe.volume, 1.0)));
    float peak = 0.0f;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    float scale = master;
    // Only ever turns the mix down; quiet clips are not raised. With a peak of 2 and a volume of
    // 0.8 the product 1.6 is over the limit, so the scale is 0.49 and the peak lands at 0.98.
    if (peak * master > kPeakLimit) scale = kPeakLimit / peak;
    clip.samples.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        clip.samples[i] =
            static_cast<std::int16_t>(std::lrintf(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f));
    return clip;
}
// Accepts a letter in either case, an optional # or b, an optional minus and exactly one octave
// digit; everything else gives nullopt. The lowest octave is -1.
std::optional<float> noteFrequency(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Semitones above C, because octave numbers change at C and not at A.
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
    // Only the second character can be a flat sign, so "Bb3" is read as the note B lowered by one.
    // The size check above makes this access valid.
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
    // The length is tested first, so "C#", which ends before its digit, is refused without reading
    // past the end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    const int octave = (negative ? -1 : 1) * (name[i] - '0');
    if (octave < -1) return std::nullopt;
    // A4 gives 5 * 12 + 9 = 69, hence exactly 440 Hz. The semitone may be -1 or 12, which carries
    // into the next octave: Cb4 gives 59, the same as B3.
    const int midi = (octave + 1) * 12 + semitone;
    return static_cast<float>(440.0 * std::exp2((midi - 69) / 12.0));
}

}  // namespace eng::audio
