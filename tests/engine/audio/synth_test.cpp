/*
 * Renders small recipes to 16-bit samples and judges them by measurement, not against stored
 * audio. A plain voice is built and altered, wrapped in a recipe and synthesised; peak, rms and
 * counts of sign changes over chosen spans then show loudness, pitch and envelope. Other cases
 * compare two renderings sample by sample, for repeatability and for loops. Test recipes render
 * mostly at 22050 Hz, so a sample index is a time multiplied by that rate. The cases on the game's
 * own sounds open content/sounds.json by a relative path and need a working directory that holds
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

// All three stay zero when the measured span is empty.
struct Level {
    double peak = 0;  // of full scale
    double rms = 0;
    double clipped = 0;  // fraction of samples at full scale
};

// Covers from up to but not including to. The end is clamped to the number of samples, so the
// default means "to the end".
Level measure(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    Level l;
    // Leaves before the divisions by to - from, which would be by zero for an empty span.
    if (from >= to) return l;
    double sum = 0;
    std::size_t clipped = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = s[i] / 32767.0;
        l.peak = std::max(l.peak, std::fabs(v));
        sum += v * v;
        // The sample is widened to int before abs, so -32768 gives 32768 without overflow and
        // counts as full scale, as do 32767 and -32767.
        clipped += std::abs(s[i]) >= 32767 ? 1 : 0;
    }
    l.rms = std::sqrt(sum / static_cast<double>(to - from));
    l.clipped = static_cast<double>(clipped) / static_cast<double>(to - from);
    return l;
}

// Zero counts as positive: 5, 0, -5 is one change and 5, 0, 5 is none. The end is not clamped, so
// callers must keep it within the samples. A periodic tone changes sign twice a period, so changes
// divided by twice the span in seconds give its frequency.
int signChanges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    return n;
}

// A voice with nothing to colour a measurement: no attack, decay or release, full sustain, and
// half volume to leave headroom. Tracks pass zero for the frequency and duration, since their
// notes bring pitch and beats.
Voice tone(Wave wave, float freq, float duration) {
    Voice v;
    v.wave = wave;
    v.freq = freq;
    v.duration = duration;
    v.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    v.volume = 0.5f;
    return v;
}

// One clip's recipe from the game's file, as JSON text.
std::string recipeText(const char* name) {
    // The parsed json is mutable, so [] on an unknown name adds a null member and the text
    // returned is "null" rather than an error.
    return nlohmann::json::parse(std::ifstream("content/sounds.json"))["clips"][name].dump();
}

Recipe effect(std::vector<Voice> voices) {
    Recipe r;
    r.voices = std::move(voices);
    return r;
}

// One of everything the synthesiser can do, for the cases that must hold whatever a recipe uses.
Recipe everything() {
    // The waves are mixed on purpose: noise and crackle make the result depend on the seed, while
    // the tones exercise sweep, drive, vibrato, duty and both filters.
    Voice thump = tone(Wave::Sine, 150, 0.4f);
    thump.freqEnd = 40;
    thump.sweep = 0.08f;
    // Attack, decay, sustain and release, then the curve that bends the decay.
    thump.envelope = {0.002f, 0.35f, 0.0f, 0.0f, 3.0f};
    thump.drive = 2;
    Voice body = tone(Wave::Noise, 6000, 0.5f);
    body.lowPass = 3000;
    body.lowPassEnd = 300;
    body.resonance = 0.5f;
    Voice crack = tone(Wave::Crackle, 300, 0.3f);
    crack.highPass = 1500;
    crack.highPassEnd = 800;
    Voice buzz = tone(Wave::Square, 110, 0.3f);
    buzz.vibrato = {6, 0.5f};
    buzz.duty = 0.3f;
    Recipe r =
        effect({thump, body, crack, buzz, tone(Wave::Saw, 220, 0.2f), tone(Wave::Triangle, 330, 0.2f)});
    r.drive = 1.5f;
    r.reverb = {0.3f, 0.4f, 5000, 0.02f};
    return r;
}

TEST(Synth, SameRecipeAndNameGiveTheSameSamples) {
    Recipe r = everything();
    const Clip a = synthesize("Boom", r, 22050);
    const Clip b = synthesize("Boom", r, 22050);
    EXPECT_EQ(a.samples, b.samples);
    // The difference can show because the recipe holds random voices; the name is the one thing
    // changed here.
    EXPECT_NE(synthesize("Bang", r, 22050).samples, a.samples) << "the name seeds the noise";
    r.seed = 2;
    EXPECT_NE(synthesize("Boom", r, 22050).samples, a.samples) << "the seed must reach the noise";
}

TEST(Synth, LengthAndSampleRateFollowTheRecipe) {
    Voice late = tone(Wave::Sine, 440, 0.25f);
    // Ends at 0.5 + 0.25 = 0.75 s, later than the 0.1 s voice it is paired with below, so the
    // offset has to count.
    late.offset = 0.5f;
    Recipe music;
    music.kind = Recipe::Kind::Music;
    music.tempo = 120;  // half a second a beat
    // One beat of tone and two of rest are three beats, 1.5 s at this tempo: a rest at the end
    // still takes its time.
    music.tracks.push_back(Track{tone(Wave::Sine, 0, 0), 1.0f, 0.9f, {{440, 1}, {0, 2}}});
    Recipe fixedLoop = music;
    // Eight beats are 4 s and win over the 1.5 s that the notes add up to.
    fixedLoop.beats = 8;
    Recipe withTail = effect({late});
    // The tail of 0.5 s and the predelay of 0.05 s come on top of the voice's 0.75 s, which makes
    // 1.3 s.
    withTail.reverb = {0.3f, 0.5f, 6000, 0.05f};
    Recipe effectLoop = withTail;  // a loop's tail wraps round: it adds nothing to the length
    // Shorter than the voice, which ends at 0.75 s: the loop's length decides, whatever runs past
    // it.
    effectLoop.loop = 0.6f;

    struct Case {
        const char* what;
        Recipe recipe;
        int rate;
        double seconds;
    };
    const Case cases[] = {
        {"the latest voice end", effect({tone(Wave::Sine, 440, 0.1f), late}), 22050, 0.75},
        {"another sample rate", effect({late}), 44100, 0.75},
        {"music: the longest track", music, 22050, 1.5},
        {"music: the given beats", fixedLoop, 22050, 4.0},
        {"the reverb's predelay and tail", withTail, 22050, 1.3},
        {"an effect loop", effectLoop, 22050, 0.6},
    };
    for (const Case& c : cases) {
        const Clip clip = synthesize("x", c.recipe, c.rate);
        EXPECT_EQ(clip.sampleRate, c.rate) << c.what;
        // Lengths round to the nearest sample: 0.75 s at 22050 Hz is 16537.5, so 16538 samples.
        // That rounding moves the length by at most half a sample, about 0.00002 s, which the
        // tolerance of 1e-4 below allows.
        EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(std::lround(c.seconds * c.rate))) << c.what;
        EXPECT_NEAR(clip.length(), c.seconds, 1e-4) << c.what;
        EXPECT_NEAR(recipeLength(c.recipe), c.seconds, 1e-4) << c.what;
        const Clip measured = lengthOnly("x", c.recipe, c.rate);
        EXPECT_TRUE(measured.samples.empty()) << c.what;
        EXPECT_EQ(measured.frameCount(), clip.samples.size()) << c.what;
        // Compared exactly, not nearly: a length given out before rendering must not shift once
        // the samples exist.
        EXPECT_EQ(measured.length(), clip.length()) << c.what;
    }
}

TEST(Synth, EveryWaveSoundsAtItsFrequency) {
    // A 441 Hz tone crosses zero twice a period: 441 crossings in half a second.
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
        // At 22050 Hz a period of 441 Hz is exactly 50 samples. The tolerance of 3 covers
        // crossings gained or lost at the ends of the clip.
        const Clip c = synthesize("t", effect({tone(w, 441, 0.5f)}), 22050);
        EXPECT_NEAR(signChanges(c.samples, 0, c.samples.size()), 441, 3) << static_cast<int>(w);
        const Level l = measure(c.samples);
        EXPECT_NEAR(l.peak, 0.5, 0.08) << "volume 0.5 at full level, wave " << static_cast<int>(w);
    }
    // Noise is not periodic: far more crossings than any tone here, and still loud.
    const Clip n = synthesize("n", effect({tone(Wave::Noise, 0, 0.5f)}), 22050);
    // Independent random signs would change at about half of the 11025 samples, some 5500 times,
    // while the tones above manage 441.
    EXPECT_GT(signChanges(n.samples, 0, n.samples.size()), 3000);
    EXPECT_GT(measure(n.samples).rms, 0.2);
}

TEST(Synth, SweepGlidesExponentiallyToItsEnd) {
    Voice v = tone(Wave::Sine, 200, 1.0f);
    v.freqEnd = 800;
    const Clip c = synthesize("s", effect({v}), 22050);
    // Over the first and last tenth the frequency is near 200*4^0.05 and 200*4^0.95.
    const int first = signChanges(c.samples, 0, 2205);
    const int last = signChanges(c.samples, 19845, 22050);
    // The span is 0.1 s with two crossings a period, hence the division by 0.2. The expected
    // values are about 214 and 746 Hz, the pitch at the middle of each span. A linear glide would
    // give 230 and 770 Hz there and miss both tolerances.
    EXPECT_NEAR(first / 0.2, 200 * std::pow(4.0, 0.05), 12);
    EXPECT_NEAR(last / 0.2, 200 * std::pow(4.0, 0.95), 20);

    // A sweep of a fifth of the voice: there after 0.2 s, and held there.
    v.sweep = 0.2f;
    const Clip quick = synthesize("s", effect({v}), 22050);
    // Samples 2205 to 4410 run from 0.1 to 0.2 s. Their middle, 0.15 s, is three quarters of the
    // way through the sweep, where the pitch is about 566 Hz.
    EXPECT_NEAR(signChanges(quick.samples, 2205, 4410) / 0.2, 200 * std::pow(4.0, 0.75), 30);
    // From 0.25 s to the end the sweep is over. The 0.75 s hold two crossings a period, so the
    // count is divided by 1.5.
    EXPECT_NEAR(signChanges(quick.samples, 5512, 22050) / 1.5, 800, 8);
}

TEST(Synth, EnvelopeShapesTheLevel) {
    // A square wave sits at its full level all the time, so the peak of even a short span reads
    // the envelope directly.
    Voice v = tone(Wave::Square, 441, 1.0f);
    v.volume = 0.8f;
    // Attack to 0.1 s, decay to 0.2 s, sustain at half, and a release that takes the last 0.2 s of
    // the voice instead of adding to it.
    v.envelope = {0.1f, 0.1f, 0.5f, 0.2f};
    const Clip c = synthesize("e", effect({v}), 22050);
    // 100 samples are 4.5% of the attack, so the level has reached about 0.036.
    EXPECT_LT(measure(c.samples, 0, 100).peak, 0.04) << "starts from silence";
    EXPECT_NEAR(measure(c.samples, 2100, 2300).peak, 0.8, 0.08) << "full level after the attack";
    EXPECT_NEAR(measure(c.samples, 5000, 15000).peak, 0.4, 0.05) << "sustain level times volume";
    // Sample 19845 is 0.9 s, the middle of the release: half of the sustained 0.4 is left.
    EXPECT_NEAR(measure(c.samples, 19845, 20100).peak, 0.2, 0.04) << "halfway through the release";
    EXPECT_LT(measure(c.samples, 21900, 22050).peak, 0.02) << "ends in silence";

    // A curve of 3 falls to an eighth of the way down by the middle of the decay, not half.
    v.envelope = {0.0f, 1.0f, 0.0f, 0.0f, 3.0f};
    const Clip bent = synthesize("e", effect({v}), 22050);
    // The decay now spans the whole second, so these samples lie around 0.5 s, where the level is
    // 0.5 cubed. The next check is around 0.25 s, where it is 0.75 cubed, about 0.42.
    EXPECT_NEAR(measure(bent.samples, 10900, 11150).peak, 0.8 * 0.125, 0.02);
    EXPECT_NEAR(measure(bent.samples, 5400, 5650).peak, 0.8 * std::pow(0.75, 3), 0.03);
}

TEST(Synth, FiltersShapeTheSound) {
    const auto rms = [](const Voice& v) { return measure(synthesize("f", effect({v}), 22050).samples).rms; };
    struct Case {
        const char* what;
        Voice voice;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*filter)(Voice&);
        double lo, hi;  // filtered rms over open rms
    };
    const Case cases[] = {
        {"a low-pass darkens a bright tone", tone(Wave::Square, 2000, 0.3f),
         [](Voice& v) { v.lowPass = 300; }, 0.01, 0.3},
        {"a high-pass thins a low tone", tone(Wave::Sine, 100, 0.3f), [](Voice& v) { v.highPass = 2000; },
         0.0, 0.05},
        {"a high-pass keeps a high tone", tone(Wave::Sine, 4000, 0.3f), [](Voice& v) { v.highPass = 200; },
         0.9, 1.1},
        // Without resonance a tone at the cutoff is halved; with it, it rings louder than it went in.
        {"no resonance", tone(Wave::Sine, 1000, 0.3f), [](Voice& v) { v.lowPass = 1000; }, 0.45, 0.55},
        {"resonance", tone(Wave::Sine, 1000, 0.3f),
         [](Voice& v) {
             // This case turns the volume down as well, while the open voice stays at 0.5. Its
             // bounds are therefore gains of 2 and 3 scaled by 0.2 / 0.5, that is 0.8 and 1.2. At
             // volume 0.5 a gain of 2.5 would pass full scale, and scaling the mix down would hide
             // the resonance.
             v.lowPass = 1000;
             v.resonance = 0.8f;
             v.volume = 0.2f;  // rings up to 2.5 times: under the limit
         },
         2.0 * 0.2 / 0.5, 3.0 * 0.2 / 0.5},
    };
    for (const Case& c : cases) {
        // The filter changes a copy, so the case's own voice stays open and serves as the divisor.
        Voice filtered = c.voice;
        c.filter(filtered);
        const double ratio = rms(filtered) / rms(c.voice);
        EXPECT_GE(ratio, c.lo) << c.what;
        EXPECT_LE(ratio, c.hi) << c.what;
    }
}

TEST(Synth, DriveSaturatesTowardASquare) {
    // A sine's peak is 1.41 times its rms, a square's 1: saturation pushes the one toward the other
    // and so makes the sound denser at the same peak.
    const auto crest = [](float drive) {
        Voice v = tone(Wave::Sine, 220, 0.3f);
        v.drive = drive;
        // 0.3 s of 220 Hz is 66 whole periods, so no partial period skews the rms. Dividing peak
        // by rms also cancels any change of loudness the drive brings.
        const Level l = measure(synthesize("d", effect({v}), 22050).samples);
        return l.peak / l.rms;
    };
    // A drive of zero must leave the sine as it was. The checks after it require the ratio to keep
    // falling as the drive grows, without quite reaching a square's 1.
    EXPECT_NEAR(crest(0), std::sqrt(2.0), 0.02);
    EXPECT_LT(crest(3), 1.2);
    EXPECT_LT(crest(10), crest(3));
    EXPECT_GT(crest(10), 1.0);
}

TEST(Synth, CrackleClicksAsOftenAsItsFrequencySays) {
    for (float perSecond : {50.0f, 400.0f}) {
        Voice v = tone(Wave::Crackle, perSecond, 2.0f);
        // Counting samples that are not zero counts clicks only because this voice has no filter
        // or reverb, which would spread a click over its neighbours.
        const Clip c = synthesize("c", effect({v}), 22050);
        const auto clicks =
            std::count_if(c.samples.begin(), c.samples.end(), [](std::int16_t s) { return s != 0; });
        const double expected = 2.0 * static_cast<double>(perSecond);
        // Clicks fall at random, and a random count strays by about the square root of its mean.
        // Four times that allows 100 plus or minus 40 at 50 a second and 800 plus or minus 113 at
        // 400.
        EXPECT_NEAR(static_cast<double>(clicks), expected, 4.0 * std::sqrt(expected)) << perSecond;
    }
}

TEST(Synth, ReverbTailRingsOnAfterTheSoundAndDiesAway) {
    Voice hit = tone(Wave::Noise, 0, 0.05f);
    hit.envelope = {0.0f, 0.05f, 0.0f, 0.0f};
    Recipe r = effect({hit});
    r.reverb = {0.4f, 0.8f, 5000, 0.01f};
    const Clip c = synthesize("r", r, 22050);
    // The hit, the predelay and the tail add up to 0.86 s, or 18963 samples.
    ASSERT_EQ(c.samples.size(), static_cast<std::size_t>(std::lround((0.05 + 0.01 + 0.8) * 22050)));
    // Both windows start after the hit has ended at 0.05 s, so what they measure is the tail
    // alone.
    const double soon = measure(c.samples, 2205, 4410).rms;     // 0.1 to 0.2 s
    const double later = measure(c.samples, 11025, 13230).rms;  // 0.5 to 0.6 s
    EXPECT_GT(soon, 0.005) << "the tail goes on after the hit";
    EXPECT_LT(later, soon / 4) << "and falls";
    EXPECT_LE(std::abs(c.samples.back()), 1) << "the end fades out, it is not cut";
    r.reverb.mix = 0;
    // 0.05 s is 1102.5 samples, rounded up. A mix of zero must drop the tail and predelay from the
    // length too, although their settings are still there.
    EXPECT_EQ(synthesize("r", r, 22050).samples.size(), 1103u) << "no reverb, no tail";
}

TEST(Synth, LoudMixIsScaledInsteadOfClipped) {
    Voice v = tone(Wave::Saw, 110, 0.2f);
    // Two of these and a square at 0.5 can add up to 8.5 times full scale.
    v.volume = 4.0f;
    const Clip c = synthesize("loud", effect({v, v, tone(Wave::Square, 220, 0.2f)}), 22050);
    const Level l = measure(c.samples);
    // Not one sample may touch full scale, which rules out clipping; the peak above 0.9 rules out
    // scaling down further than needed.
    EXPECT_EQ(l.clipped, 0.0);
    EXPECT_GT(l.peak, 0.9);
}

TEST(Synth, MusicRepeatsShortTracksAndRests) {
    Recipe r;
    r.kind = Recipe::Kind::Music;
    r.tempo = 60;  // a second a beat
    r.beats = 4;
    Voice sound = tone(Wave::Sine, 0, 0);
    sound.envelope = {0.01f, 0.0f, 1.0f, 0.05f};
    // Two beats of notes in a clip of four, so the track has to play twice. The 0.5 is the gate:
    // the note is held for half its beat, 11025 samples, and its release of 0.05 s then ends near
    // sample 12128.
    r.tracks.push_back(Track{sound, 1.0f, 0.5f, {{440, 1}, {0, 1}}});  // a note, then a rest
    const Clip c = synthesize("m", r, 22050);
    ASSERT_EQ(c.samples.size(), 4u * 22050);
    for (int beat = 0; beat < 4; ++beat) {
        const auto at = static_cast<std::size_t>(beat) * 22050;
        const bool sounds = beat % 2 == 0;
        // Starts 1000 samples in, past the attack of about 220, and stops before the gate closes.
        // Comparing with sounds also demands that the rests are quiet.
        EXPECT_EQ(measure(c.samples, at + 1000, at + 10000).rms > 0.1, sounds) << "beat " << beat;
        EXPECT_LT(measure(c.samples, at + 12200, at + 22050).peak, 0.01)
            << "the gate and then the release end beat " << beat;
        if (sounds) {
            // Lies between the end of the gate and the end of the release: a note cut off at the
            // gate would be silent here.
            EXPECT_GT(measure(c.samples, at + 11300, at + 11700).peak, 0.1) << "releasing " << beat;
        }
    }
}

// A loop played twice must be what the same sound makes when it is rendered twice as long: then
// nothing marks the point where it starts again. Each fixture has a sound that runs over the end.
TEST(Synth, LoopsWrapRoundWithoutASeam) {
    Recipe song;
    song.kind = Recipe::Kind::Music;
    song.tempo = 120;
    song.beats = 4;
    Voice pad = tone(Wave::Saw, 0, 0);
    // The loop is 2 s long. The last note is held right up to its end, so this release of 0.4 s
    // has to sound over the start.
    pad.envelope = {0.05f, 0.2f, 0.6f, 0.4f};
    pad.lowPass = 2000;
    song.tracks.push_back(Track{pad, 1.0f, 1.0f, {{220, 1}, {0, 2}, {330, 1}}});  // the last rings over
    // Half a beat long, so it repeats eight times in the four beats.
    song.tracks.push_back(Track{tone(Wave::Sine, 0, 0), 1.0f, 0.5f, {{880, 0.5f}}});
    song.reverb = {0.3f, 0.5f, 5000, 0.02f};
    Recipe songTwice = song;
    // Doubling the beats is enough for music, because tracks repeat until the beats are filled.
    songTwice.beats = 8;

    Voice hum = tone(Wave::Triangle, 110, 0.6f);
    hum.offset = 0.7f;  // to 1.3 s of a 1 s loop
    hum.envelope = {0.1f, 0.0f, 1.0f, 0.1f};
    Recipe hiss = effect({hum, tone(Wave::Square, 440, 0.2f)});
    hiss.loop = 1.0f;
    hiss.reverb = {0.2f, 0.3f, 4000, 0.0f};
    Recipe hissTwice = hiss;
    hissTwice.loop = 2.0f;
    // Voices of an effect do not repeat by themselves, so the long take needs a second copy of
    // each, one loop later. The hum's copy runs from 1.7 to 2.3 s and wraps 0.3 s into the 2 s
    // loop, as the first does in the short one. Copies go into the other recipe's list, so the one
    // being walked is not changed.
    for (const Voice& v : hiss.voices) {
        Voice again = v;
        again.offset += 1.0f;
        hissTwice.voices.push_back(again);
    }

    struct Case {
        const char* what;
        Recipe once, twice;
    };
    for (const Case& c : {Case{"music", song, songTwice}, Case{"an effect loop", hiss, hissTwice}}) {
        const Clip once = synthesize("loop", c.once, 22050);
        const Clip twice = synthesize("loop", c.twice, 22050);
        // Must hold before the loop below, which folds index i of the long take back onto the
        // short one.
        ASSERT_EQ(twice.samples.size(), 2 * once.samples.size()) << c.what;
        int worst = 0;
        for (std::size_t i = 0; i < twice.samples.size(); ++i)
            worst = std::max(worst, std::abs(twice.samples[i] - once.samples[i % once.samples.size()]));
        // Two steps out of 32767 leave room for rounding and are far too small for an audible
        // seam.
        EXPECT_LE(worst, 2) << c.what << ": the loop played twice differs from one long take";
    }
}

TEST(Synth, NoteNames) {
    struct Case {
        const char* name;
        float hz;  // 0: not a note
    };
    // Sharps, flats and lower-case letters are accepted, and so is octave -1: C-1 lies 69
    // semitones under A4, at 440 * 2^(-69/12) = 8.18 Hz. Octaves -2 and 10, a missing octave, an
    // unknown letter and a trailing space are refused.
    const Case cases[] = {{"A4", 440.0f}, {"C4", 261.63f}, {"C#5", 554.37f}, {"Bb2", 116.54f}, {"a3", 220.0f},
                          {"C-1", 8.18f}, {"H4", 0},       {"C", 0},         {"C#", 0},        {"C10", 0},
                          {"A4 ", 0},     {"", 0},         {"C-2", 0}};
    for (const Case& c : cases) {
        const auto f = noteFrequency(c.name);
        if (c.hz == 0) {
            EXPECT_FALSE(f) << c.name;
        } else {
            // Has to stop the test when there is no value, because the next line dereferences it.
            ASSERT_TRUE(f) << c.name;
            EXPECT_NEAR(*f, c.hz, 0.01) << c.name;
        }
    }
}

TEST(Synth, GameSoundsLoadAndAreAudible) {
    std::string error;
    const auto clips = loadClipLibrary("content/sounds.json", error);
    ASSERT_TRUE(clips) << error;
    const char* names[] = {
        "ButtonClick",  "MenuBG",       "GamePlayBG",    "ready",           "levelcomplete", "levelfail",
        "moneybag",     "Achievment",   "PowerUp",       "Shoot",           "TankShot",      "ShellHit",
        "EnemyShot",    "EnemyHit",     "BossShot",      "ShotT1",          "ShotT2",        "ShotT3",
        "ShotT4",       "ShotT5",       "LobThunk",      "MortarShot",      "SpecialShot",   "ArmourHit",
        "WallHit",      "SpecialBlast", "TankExplosion", "BarrelExplosion", "PickupHealth",  "PickupShield",
        "PickupDamage", "LavaHiss"};
    // Together with the search for each name, this pins the set of clips: one added to the game's
    // file must be added to the list too.
    EXPECT_EQ(clips->size(), std::size(names));
    for (const char* name : names) {
        auto it = std::find_if(clips->begin(), clips->end(), [&](const Clip& c) { return c.name == name; });
        ASSERT_NE(it, clips->end()) << name;
        // The two background pieces have their own length limits; the other clips must stay under
        // 5 s.
        const bool music = it->name == "MenuBG" || it->name == "GamePlayBG";
        if (music) {
            EXPECT_GE(it->length(), 16.0f) << name;
            EXPECT_LE(it->length(), 32.0f) << name;
        } else {
            EXPECT_GT(it->length(), 0.01f) << name;
            EXPECT_LT(it->length(), 5.0f) << name;
        }
        const Level l = measure(it->samples);
        EXPECT_GT(l.peak, 0.25) << name;
        EXPECT_GT(l.rms, 0.02) << name;
        EXPECT_LT(l.clipped, 0.001) << name;
    }
    // Rendered on several threads, each clip is what rendering it alone gives.
    std::string again;
    const auto one =
        parseClipLibrary(R"({"clips": {"GamePlayBG": )" + recipeText("GamePlayBG") + "}}", "one", again);
    ASSERT_TRUE(one) << again;
    const auto it =
        std::find_if(clips->begin(), clips->end(), [](const Clip& c) { return c.name == "GamePlayBG"; });
    // The clip keeps its name in the one-clip library because the name seeds the noise; under
    // another name the samples could differ.
    EXPECT_EQ(one->front().samples, it->samples);
}

// The game's loops: the step from the last sample to the first is no bigger than the steps
// around it, and music loops after a whole number of beats.
TEST(Synth, GameLoopsJoinSmoothlyAndMusicLoopsOnTheBeat) {
    std::string error;
    const auto clips = loadClipLibrary("content/sounds.json", error);
    ASSERT_TRUE(clips) << error;
    const auto game = nlohmann::json::parse(std::ifstream("content/sounds.json"));
    for (const char* name : {"MenuBG", "GamePlayBG", "LavaHiss"}) {
        const auto it =
            std::find_if(clips->begin(), clips->end(), [&](const Clip& c) { return c.name == name; });
        ASSERT_NE(it, clips->end()) << name;
        const std::vector<std::int16_t>& s = it->samples;
        // At 22050 Hz this is 220 samples.
        const std::size_t near = static_cast<std::size_t>(it->sampleRate / 100);  // 10 ms either side
        // Keeps the two windows below inside the clip and apart from each other.
        ASSERT_GT(s.size(), 4 * near);
        int steps = 0;
        for (std::size_t i = 1; i < near; ++i)
            steps =
                std::max({steps, std::abs(s[i] - s[i - 1]), std::abs(s[s.size() - i] - s[s.size() - i - 1])});
        // Played in a loop, the last sample is followed by the first, so their difference is the
        // step heard at the seam.
        EXPECT_LE(std::abs(s.front() - s.back()), steps) << name;
        EXPECT_GT(steps, 0) << name << " is not silent at its seam";

        // The json is const, so [] may only be given keys that exist; finding the clip above shows
        // that this one does.
        const auto& recipe = game["clips"][name];
        if (recipe.value("kind", "") != "music") continue;
        const double beats =
            static_cast<double>(s.size()) * recipe["tempo"].get<double>() / 60.0 / it->sampleRate;
        // 88200 samples at 22050 Hz and tempo 120 would be 4 s, or 8 beats. The slack of 1/64 beat
        // absorbs the rounding of the clip to whole samples.
        EXPECT_NEAR(beats, std::round(beats), 1.0 / 64) << name;
        EXPECT_EQ(std::fmod(std::round(beats), 4.0), 0.0) << name << ": whole bars of four";
    }
}

TEST(Clip, WavFileHoldsTheSamples) {
    // The two extremes are included to show that neither end of the 16-bit range is altered on the
    // way to the file.
    Clip c{"w", 22050, {0, 1000, -1000, 32767, -32768}};
    const auto file = std::filesystem::path(::testing::TempDir()) / "audio_clip_test.wav";
    std::string error;
    ASSERT_TRUE(writeWav(file, c, error)) << error;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    // A header of 44 bytes and five samples of two bytes. It must hold before the fixed offsets
    // below are read.
    ASSERT_EQ(b.size(), 44u + 10u);
    const auto u32 = [&](std::size_t at) {
        // Little-endian, lowest byte first: 22050 is 0x5622 and is stored as 22 56 00 00.
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
    };
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 54 - 8 = 46.
    EXPECT_EQ(u32(4), 36u + 10u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 22050u);
    // Bytes per second: 22050 samples of two bytes on one channel.
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_EQ(s16(44 + 2 * i), c.samples[i]);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace eng::audio
