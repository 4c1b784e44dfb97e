// OpenAL itself, through a loopback device: it mixes only when asked, so these runs are exact and
// need no sound hardware.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/audio/openal_backend.h"
#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

// The clips here are made at 22050 Hz, so the mixer also resamples them by two on their way to
// this output rate.
constexpr int kRate = 44100;

// 16-bit output is dithered, so silence is a least significant bit or two.
constexpr int kSilence = 4;

// Each value is widened to int before abs, so -32768 gives 32768, which 16 bits cannot hold. An
// empty buffer gives 0 and would pass as silence.
int peakOf(const std::vector<std::int16_t>& s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// Volume 0.5 puts the peak near 16383, far above the 3000 the tests ask for. With no attack or
// release the level holds to the last sample, so a check just before the end still finds it loud.
Clip beep(float seconds) {
    Voice v;
    v.wave = Wave::Sine;
    v.freq = 441;
    v.duration = seconds;
    v.envelope = {0, 0, 1, 0};
    v.volume = 0.5f;
    Recipe r;
    r.voices = {v};
    return synthesize("beep", r, 22050);
}

class Loopback : public ::testing::Test {
protected:
    virtual bool stereo() const { return false; }
    void SetUp() override {
        std::string why;
        auto backend = OpenAlBackend::openLoopback(kRate, &why, stereo());
        ASSERT_TRUE(backend) << why;
        device = backend.get();
        audio = std::make_unique<AudioSystem>(std::move(backend));
    }

    int renderPeak(float seconds) {
        std::vector<std::int16_t> out;
        EXPECT_TRUE(device->renderSamples(static_cast<int>(seconds * kRate), out));
        return peakOf(out);
    }
    // A looping beep placed at `where`, with the mixer settled on it.
    ChannelId placedBeep(vec3 where) {
        const ChannelId ch = audio->createChannel();
        audio->setClip(ch, &clip);
        audio->setLooping(ch, true);
        audio->setDistances(ch, 10, 80);
        audio->place(ch, where);
        audio->play(ch);
        renderPeak(0.05f);
        return ch;
    }

    // Channels are given this clip's address. Declared before audio, it is destroyed after it.
    const Clip clip = beep(0.1f);
    // Not owned: audio holds the backend. It lets a test ask the device itself what is playing.
    OpenAlBackend* device = nullptr;
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(Loopback, PlayedClipSoundsAndSilencesWhenStoppedOrMuted) {
    const ChannelId ch = audio->createChannel();
    audio->setClip(ch, &clip);
    EXPECT_LE(renderPeak(0.02f), kSilence) << "nothing plays yet";
    // Without the loop, the 0.1 s clip would run out during the muted renders, and the check for
    // sound after unmuting would fail.
    audio->setLooping(ch, true);
    audio->play(ch);
    EXPECT_GT(renderPeak(0.05f), 3000);
    audio->setVolume(ch, 0.0f);
    renderPeak(0.05f);  // lets the gain change settle
    EXPECT_LE(renderPeak(0.05f), kSilence) << "muted";
    EXPECT_TRUE(audio->isPlaying(ch));
    audio->setVolume(ch, 1.0f);
    renderPeak(0.05f);
    EXPECT_GT(renderPeak(0.05f), 3000) << "a muted channel kept playing";
    audio->stop(ch);
    renderPeak(0.05f);
    EXPECT_LE(renderPeak(0.05f), kSilence) << "stopped";
}

TEST_F(Loopback, SourceStopsWhenItsBufferRunsOut) {
    for (float pitch : {1.0f, 2.0f}) {
        const ChannelId ch = device->createChannel();
        device->setClip(ch, &clip);
        device->setPitch(ch, pitch);
        device->play(ch);
        // Pitch shortens the playing time: at pitch 2 the 0.1 s clip lasts 0.05 s. The renders
        // below stop at 0.04 s, still playing, and at 0.06 s, finished.
        const float lasts = clip.length() / pitch;
        EXPECT_GT(renderPeak(lasts - 0.01f), 3000) << "pitch " << pitch;
        EXPECT_TRUE(device->isPlaying(ch)) << "pitch " << pitch;
        renderPeak(0.02f);
        EXPECT_FALSE(device->isPlaying(ch)) << "pitch " << pitch;
        EXPECT_LE(renderPeak(0.02f), kSilence) << "pitch " << pitch;
        device->destroyChannel(ch);
    }
}

TEST_F(Loopback, LoopingSourceKeepsSoundingAndClipsCanBeSwapped) {
    const Clip longer = beep(0.3f);
    const ChannelId a = audio->createChannel();
    const ChannelId b = audio->createChannel();
    audio->setClip(a, &clip);
    audio->setLooping(a, true);
    audio->play(a);
    renderPeak(0.5f);
    EXPECT_GT(renderPeak(0.05f), 3000) << "five times the clip's length later";
    // OpenAL rejects a buffer change on a source that is playing or paused, so the stop comes
    // before the new clip.
    audio->stop(a);
    audio->setClip(a, &longer);  // same channel, a new buffer
    audio->setClip(b, &longer);  // a second channel shares it
    audio->setLooping(a, false);
    audio->play(a);
    audio->play(b);
    EXPECT_GT(renderPeak(0.25f), 5000) << "two sources mixed";
    // This reaches 0.35 s, past the 0.3 s that both clips last, so neither may sound any more.
    renderPeak(0.1f);
    EXPECT_LE(renderPeak(0.05f), kSilence);
}

TEST_F(Loopback, PausedDeviceIsSilentAndPlaysOnWhereItStood) {
    const Clip longer = beep(0.3f);
    const ChannelId held = audio->createChannel();
    const ChannelId replayed = audio->createChannel();
    const ChannelId stopped = audio->createChannel();
    const ChannelId late = audio->createChannel();
    for (ChannelId ch : {held, replayed, stopped, late}) audio->setClip(ch, &longer);
    for (ChannelId ch : {held, replayed, stopped}) audio->play(ch);
    EXPECT_GT(renderPeak(0.1f), 3000);
    audio->setPaused(true);
    audio->play(late);      // waits for the resume
    audio->play(replayed);  // from the start, once the pause lifts
    for (ChannelId ch : {held, replayed, stopped, late})
        EXPECT_TRUE(device->isPlaying(ch)) << "waiting " << ch;
    renderPeak(0.01f);  // the mixer fades out what it was playing
    EXPECT_LE(renderPeak(0.5f), kSilence) << "paused";
    audio->stop(stopped);
    EXPECT_FALSE(device->isPlaying(stopped));
    audio->setPaused(false);
    for (ChannelId ch : {held, replayed, late}) EXPECT_TRUE(device->isPlaying(ch)) << "resumed " << ch;
    EXPECT_FALSE(device->isPlaying(stopped)) << "a sound stopped while paused stays stopped";
    EXPECT_GT(renderPeak(0.15f), 3000) << "plays on after the pause";
    renderPeak(0.1f);
    EXPECT_FALSE(device->isPlaying(held)) << "0.2 s were left of it, not the whole clip";
    EXPECT_TRUE(device->isPlaying(late)) << "it waited: all of its 0.3 s are still to come";
    EXPECT_TRUE(device->isPlaying(replayed)) << "started again, not played on";
    // A channel that goes while paused keeps no other sound from playing on.
    audio->play(held);
    audio->setPaused(true);
    audio->destroyChannel(late);
    audio->setPaused(false);
    EXPECT_TRUE(device->isPlaying(held));
    EXPECT_GT(renderPeak(0.05f), 3000);
}

// What OpenAL makes of a placed sound must be what distanceGain says the game hears.
TEST_F(Loopback, PlacedSoundFallsOffWithDistanceAsDistanceGainSays) {
    const ChannelId ch = placedBeep({0, 0, 0});
    const int full = renderPeak(0.05f);
    ASSERT_GT(full, 3000);
    audio->setListener({{3, 1, -2}, {0, 0, 1}, {0, 1, 0}});
    for (float distance : {5.0f, 20.0f, 40.0f, 80.0f, 1000.0f}) {
        audio->place(ch, vec3(3, 1, -2 + distance));  // straight ahead of the listener
        renderPeak(0.05f);
        const double heard = renderPeak(0.05f);
        EXPECT_NEAR(heard / full, distanceGain(distance, 10, 80), 0.03) << distance;
    }
    audio->place(ch, std::nullopt);
    renderPeak(0.05f);
    EXPECT_NEAR(renderPeak(0.05f), full, full * 0.03)
        << "flat again: the listener's distance no longer counts";
}

struct StereoLoopback : Loopback {
    bool stereo() const override { return true; }
    // Peaks of the left and the right channel over the next `seconds`.
    std::pair<int, int> renderSides(float seconds) {
        std::vector<std::int16_t> out;
        EXPECT_TRUE(device->renderSamples(static_cast<int>(seconds * kRate), out));
        int left = 0, right = 0;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            left = std::max(left, std::abs(static_cast<int>(out[i])));
            right = std::max(right, std::abs(static_cast<int>(out[i + 1])));
        }
        return {left, right};
    }
};

// The engine's space is left-handed and OpenAL's right-handed: a sound on the listener's right
// must come out of the right speaker, whichever way the listener faces.
TEST_F(StereoLoopback, ASoundOnTheListenersRightIsHeardOnTheRight) {
    struct Case {
        const char* what;
        Listener listener;
        vec3 source;
        bool right;
    };
    const Case cases[] = {
        {"facing +z, source at +x", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {5, 0, 0}, true},
        {"facing +z, source at -x", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {-5, 0, 0}, false},
        {"facing -z, source at +x", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {5, 0, 0}, false},
        {"facing +x from afar, source at -z", {{20, 0, 20}, {1, 0, 0}, {0, 1, 0}}, {20, 0, 15}, true},
    };
    for (const Case& c : cases) {
        audio->setListener(c.listener);
        const ChannelId ch = placedBeep(c.source);
        const auto [left, right] = renderSides(0.05f);
        EXPECT_GT(c.right ? right : left, 2 * (c.right ? left : right))
            << c.what << ": " << left << " " << right;
        audio->destroyChannel(ch);
        renderSides(0.05f);
    }
}

}  // namespace
}  // namespace eng::audio
