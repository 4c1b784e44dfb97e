#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

struct Level {
    double peak = 0;  // of full scale
    double rms = 0;
    double clipped = 0;  // fraction of samples at full scale
};

Level measure(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    Level l;
    if (from >= to) return l;
    double sum = 0;
    std::size_t clipped = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = s[i] / 32767.0;
        l.peak = std::max(l.peak, std::fabs(v));
        sum += v * v;
        clipped += std::abs(s[i]) >= 32767 ? 1 : 0;
    }
    l.rms = std::sqrt(sum / static_cast<double>(to - from));
    l.clipped = static_cast<double>(clipped) / static_cast<double>(to - from);
    return l;
}

int signChanges(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    return n;
}

Voice tone(Wave wave, float freq, float duration) {
    Voice v;
    v.wave = wave;
    v.freq = freq;
    v.duration = duration;
    v.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    v.volume = 0.5f;
    return v;
}

Recipe effect(std::vector<Voice> voices) {
    Recipe r;
    r.voices = std::move(voices);
    return r;
}

TEST(Synth, SameRecipeAndNameGiveTheSameSamples) {
    Voice noise = tone(Wave::Noise, 0, 0.3f);
    Recipe r = effect({noise, tone(Wave::Saw, 220, 0.2f)});
    const Clip a = synthesize("Boom", r, 22050);
    const Clip b = synthesize("Boom", r, 22050);
    EXPECT_EQ(a.samples, b.samples);
    r.seed = 2;
    EXPECT_NE(synthesize("Boom", r, 22050).samples, a.samples) << "the seed must reach the noise";
}

TEST(Synth, LengthAndSampleRateFollowTheRecipe) {
    Voice late = tone(Wave::Sine, 440, 0.25f);
    late.offset = 0.5f;
    Recipe music;
    music.kind = Recipe::Kind::Music;
    music.tempo = 120;  // half a second a beat
    music.tracks.push_back(Track{tone(Wave::Sine, 0, 0), 1.0f, 0.9f, {{440, 1}, {0, 2}}});
    Recipe fixedLoop = music;
    fixedLoop.beats = 8;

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
    };
    for (const Case& c : cases) {
        const Clip clip = synthesize("x", c.recipe, c.rate);
        EXPECT_EQ(clip.sampleRate, c.rate) << c.what;
        EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(std::lround(c.seconds * c.rate))) << c.what;
        EXPECT_NEAR(clip.length(), c.seconds, 1e-4) << c.what;
        EXPECT_NEAR(recipeLength(c.recipe), c.seconds, 1e-4) << c.what;
    }
}

TEST(Synth, EveryWaveSoundsAtItsFrequency) {
    // A 441 Hz tone crosses zero twice a period: 441 crossings in half a second.
    for (Wave w : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
        const Clip c = synthesize("t", effect({tone(w, 441, 0.5f)}), 22050);
        EXPECT_NEAR(signChanges(c.samples, 0, c.samples.size()), 441, 3) << static_cast<int>(w);
        const Level l = measure(c.samples);
        EXPECT_NEAR(l.peak, 0.5, 0.08) << "volume 0.5 at full level, wave " << static_cast<int>(w);
    }
    // Noise is not periodic: far more crossings than any tone here, and still loud.
    const Clip n = synthesize("n", effect({tone(Wave::Noise, 0, 0.5f)}), 22050);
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
    EXPECT_NEAR(first / 0.2, 200 * std::pow(4.0, 0.05), 12);
    EXPECT_NEAR(last / 0.2, 200 * std::pow(4.0, 0.95), 20);
}

TEST(Synth, EnvelopeShapesTheLevel) {
    Voice v = tone(Wave::Square, 441, 1.0f);
    v.volume = 0.8f;
    v.envelope = {0.1f, 0.1f, 0.5f, 0.2f};
    const Clip c = synthesize("e", effect({v}), 22050);
    EXPECT_LT(measure(c.samples, 0, 100).peak, 0.04) << "starts from silence";
    EXPECT_NEAR(measure(c.samples, 2100, 2300).peak, 0.8, 0.08) << "full level after the attack";
    EXPECT_NEAR(measure(c.samples, 5000, 15000).peak, 0.4, 0.05) << "sustain level times volume";
    EXPECT_NEAR(measure(c.samples, 19845, 20100).peak, 0.2, 0.04) << "halfway through the release";
    EXPECT_LT(measure(c.samples, 21900, 22050).peak, 0.02) << "ends in silence";
}

TEST(Synth, LowPassDarkensTheSound) {
    Voice bright = tone(Wave::Square, 2000, 0.3f);
    Voice dark = bright;
    dark.lowPass = 300;
    const double open = measure(synthesize("b", effect({bright}), 22050).samples).rms;
    const double filtered = measure(synthesize("d", effect({dark}), 22050).samples).rms;
    EXPECT_LT(filtered, open * 0.3);
    EXPECT_GT(filtered, 0.0);
}

TEST(Synth, LoudMixIsScaledInsteadOfClipped) {
    Voice v = tone(Wave::Saw, 110, 0.2f);
    v.volume = 4.0f;
    const Clip c = synthesize("loud", effect({v, v, tone(Wave::Square, 220, 0.2f)}), 22050);
    const Level l = measure(c.samples);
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
    r.tracks.push_back(Track{sound, 1.0f, 0.5f, {{440, 1}, {0, 1}}});  // a note, then a rest
    const Clip c = synthesize("m", r, 22050);
    ASSERT_EQ(c.samples.size(), 4u * 22050);
    for (int beat = 0; beat < 4; ++beat) {
        const auto at = static_cast<std::size_t>(beat) * 22050;
        const bool sounds = beat % 2 == 0;
        EXPECT_EQ(measure(c.samples, at + 1000, at + 10000).rms > 0.1, sounds) << "beat " << beat;
        EXPECT_LT(measure(c.samples, at + 11500, at + 22050).peak, 0.01) << "the gate ends beat " << beat;
    }
}

TEST(Synth, NoteNames) {
    struct Case {
        const char* name;
        float hz;  // 0: not a note
    };
    const Case cases[] = {{"A4", 440.0f}, {"C4", 261.63f}, {"C#5", 554.37f}, {"Bb2", 116.54f}, {"a3", 220.0f},
                          {"C-1", 8.18f}, {"H4", 0},       {"C", 0},         {"C#", 0},        {"C10", 0},
                          {"A4 ", 0},     {"", 0},         {"C-2", 0}};
    for (const Case& c : cases) {
        const auto f = noteFrequency(c.name);
        if (c.hz == 0) {
            EXPECT_FALSE(f) << c.name;
        } else {
            ASSERT_TRUE(f) << c.name;
            EXPECT_NEAR(*f, c.hz, 0.01) << c.name;
        }
    }
}

TEST(Synth, GameSoundsLoadAndAreAudible) {
    std::string error;
    const auto clips = loadClipLibrary("content/sounds.json", error);
    ASSERT_TRUE(clips) << error;
    const char* names[] = {"ButtonClick",   "MenuBG",    "GamePlayBG", "ready",
                           "levelcomplete", "levelfail", "moneybag",   "Achievment",
                           "PowerUp",       "Shoot",     "TankShot",   "ShellHit",
                           "EnemyShot",     "EnemyHit",  "BossShot",   "Explosion"};
    EXPECT_EQ(clips->size(), std::size(names));
    for (const char* name : names) {
        auto it = std::find_if(clips->begin(), clips->end(), [&](const Clip& c) { return c.name == name; });
        ASSERT_NE(it, clips->end()) << name;
        const bool music = it->name == "MenuBG" || it->name == "GamePlayBG";
        if (music) {
            EXPECT_GE(it->length(), 8.0f) << name;
            EXPECT_LE(it->length(), 16.0f) << name;
        } else {
            EXPECT_GT(it->length(), 0.01f) << name;
            EXPECT_LT(it->length(), 3.0f) << name;
        }
        const Level l = measure(it->samples);
        EXPECT_GT(l.peak, 0.25) << name;
        EXPECT_GT(l.rms, 0.02) << name;
        EXPECT_LT(l.clipped, 0.001) << name;
    }
}

TEST(Clip, WavFileHoldsTheSamples) {
    Clip c{"w", 22050, {0, 1000, -1000, 32767, -32768}};
    const auto file = std::filesystem::path(::testing::TempDir()) / "audio_clip_test.wav";
    std::string error;
    ASSERT_TRUE(writeWav(file, c, error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 44u + 10u);
    const auto u32 = [&](std::size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24;
    };
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | b[at + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + 10u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    for (std::size_t i = 0; i < c.samples.size(); ++i) EXPECT_EQ(s16(44 + 2 * i), c.samples[i]);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace eng::audio
