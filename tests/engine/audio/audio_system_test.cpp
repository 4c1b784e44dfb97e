/*
 * Checks when sounds count as playing, which events get recorded, how distance changes loudness
 * and what reaches a backend, all without sound hardware. Time passes only through update calls,
 * so the timing tests step a simulated clock and look just before and just after a sound should
 * end. Those tests run twice, once against a bare LogicalBackend and once against an AudioSystem
 * wrapped in the same interface, which holds both to the same rules. A recording backend with
 * limited room then shows what the system forwards, and the last test opens real or missing
 * devices and expects the same behaviour from the channel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <tuple>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace eng::audio {
namespace {

// At the default rate one sample is one millisecond, so 0.5 seconds gives 500 zero samples. The
// content is irrelevant to these tests, only the length counts.
Clip silentClip(const char* name, float seconds, int rate = 1000) {
    return Clip{name, rate,
                std::vector<std::int16_t>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0)};
}

// The two places that keep "is it playing" without a device: the system itself and the logical
// backend. Both must agree on every timing rule.
struct Player {
    // Streamed into failure messages, since the same assertions run for both players.
    const char* what;
    // Builds a fresh backend per call, so no channel or pause state leaks from one case into the
    // next.
    std::function<std::unique_ptr<AudioBackend>()> make;  // an AudioBackend to drive directly
};

class SystemAsBackend final : public AudioBackend {  // drives an AudioSystem through the backend calls
public:
    const char* name() const override { return "system"; }
    ChannelId createChannel() override { return sys_.createChannel(); }
    void destroyChannel(ChannelId c) override { sys_.destroyChannel(c); }
    void setClip(ChannelId c, const Clip* clip) override { sys_.setClip(c, clip); }
    void play(ChannelId c) override { sys_.play(c); }
    void stop(ChannelId c) override { sys_.stop(c); }
    void setVolume(ChannelId c, float v) override { sys_.setVolume(c, v); }
    void setPitch(ChannelId c, float p) override { sys_.setPitch(c, p); }
    void setLooping(ChannelId c, bool l) override { sys_.setLooping(c, l); }
    void place(ChannelId c, const std::optional<vec3>& p) override { sys_.place(c, p); }
    void setDistances(ChannelId c, float min, float max) override { sys_.setDistances(c, min, max); }
    void setListener(const Listener& l) override { sys_.setListener(l); }
    bool isPlaying(ChannelId c) const override { return sys_.isPlaying(c); }
    void update(float dt) override { sys_.update(dt); }
    void setPaused(bool paused) override { sys_.setPaused(paused); }

private:
    // Has its own LogicalBackend underneath, so this player needs no device either.
    AudioSystem sys_{std::make_unique<LogicalBackend>()};
};

const Player kPlayers[] = {
    {"AudioSystem", [] { return std::make_unique<SystemAsBackend>(); }},
    {"LogicalBackend", [] { return std::make_unique<LogicalBackend>(); }},
};

// Rounds to the nearest whole number of steps: the half step in the condition absorbs float error
// in t. For 0.1 s at 1/60 the sixth pass sees 0.083 + 0.008 < 0.1 and runs, while the seventh sees
// 0.108 and stops, so update is called six times. Comparing t alone could let a rounding error add
// a seventh.
void advance(AudioBackend& b, float seconds, float step = 1.0f / 60.0f) {
    for (float t = 0; t + step * 0.5f < seconds; t += step) b.update(step);
}

// Brackets the end of the sound: at pitch 2 the 1 s clip lasts 0.5 s, so it must still play after
// 0.45 s and be over after 0.55 s. The margin of 0.05 s is three steps, wide enough that the step
// size doesn't decide the result.
TEST(Playback, OneShotLastsItsLengthOverPitch) {
    const Clip clip = silentClip("one", 1.0f);
    for (const Player& p : kPlayers) {
        for (float pitch : {1.0f, 2.0f, 0.5f}) {
            auto b = p.make();
            const ChannelId ch = b->createChannel();
            b->setClip(ch, &clip);
            b->setPitch(ch, pitch);
            b->play(ch);
            const float lasts = clip.length() / pitch;
            advance(*b, lasts - 0.05f);
            EXPECT_TRUE(b->isPlaying(ch)) << p.what << " pitch " << pitch;
            advance(*b, 0.1f);
            EXPECT_FALSE(b->isPlaying(ch)) << p.what << " pitch " << pitch;
        }
    }
}

TEST(Playback, LoopingAndMutedChannelsKeepPlaying) {
    const Clip clip = silentClip("loop", 0.5f);
    for (const Player& p : kPlayers) {
        auto b = p.make();
        const ChannelId looping = b->createChannel();
        const ChannelId muted = b->createChannel();
        for (ChannelId ch : {looping, muted}) b->setClip(ch, &clip);
        b->setLooping(looping, true);
        b->setVolume(muted, 0.0f);
        b->setLooping(muted, true);
        b->play(looping);
        b->play(muted);
        // Twenty passes of the half-second clip, so neither channel can still be in its first
        // pass.
        advance(*b, 10.0f);
        EXPECT_TRUE(b->isPlaying(looping)) << p.what;
        EXPECT_TRUE(b->isPlaying(muted)) << p.what;
        b->setLooping(looping, false);  // finishes the current pass, then stops
        // At most one pass of 0.5 s can be left, wherever in the clip looping was switched off, so
        // 0.6 s is enough.
        advance(*b, 0.6f);
        EXPECT_FALSE(b->isPlaying(looping)) << p.what;
        // This channel still loops, so only the explicit stop can end it.
        b->stop(muted);
        EXPECT_FALSE(b->isPlaying(muted)) << p.what;
    }
}

// The ten seconds spent paused are far longer than the 1 s clip, so any time leaking through the
// pause would end both sounds.
TEST(Playback, PauseHoldsEverySoundWhereItIs) {
    const Clip clip = silentClip("c", 1.0f);
    for (const Player& p : kPlayers) {
        auto b = p.make();
        const ChannelId early = b->createChannel();
        const ChannelId late = b->createChannel();
        for (ChannelId ch : {early, late}) b->setClip(ch, &clip);
        b->play(early);
        advance(*b, 0.5f);
        b->setPaused(true);
        advance(*b, 5.0f);
        b->play(late);  // started while paused: it waits too
        advance(*b, 5.0f);
        EXPECT_TRUE(b->isPlaying(early)) << p.what;
        EXPECT_TRUE(b->isPlaying(late)) << p.what;
        b->setPaused(false);
        // The early sound had 0.5 s left and ends here, while the late one has used 0.6 s of its
        // full second. The next 0.5 s brings it to 1.1 s and ends it too.
        advance(*b, 0.6f);
        EXPECT_FALSE(b->isPlaying(early)) << p.what << ": half a second was left";
        EXPECT_TRUE(b->isPlaying(late)) << p.what;
        advance(*b, 0.5f);
        EXPECT_FALSE(b->isPlaying(late)) << p.what;
    }
}

TEST(Playback, PlayRestartsAndPitchChangesMidway) {
    const Clip clip = silentClip("c", 1.0f);
    for (const Player& p : kPlayers) {
        auto b = p.make();
        const ChannelId ch = b->createChannel();
        b->setClip(ch, &clip);
        b->play(ch);
        advance(*b, 0.8f);
        b->play(ch);  // from the start again: a full second more
        // Without the restart the clip would have reached 1.7 s and been over, so still playing
        // proves that play went back to the start.
        advance(*b, 0.9f);
        EXPECT_TRUE(b->isPlaying(ch)) << p.what;
        b->setPitch(ch, 4.0f);  // 0.1 s of clip left, now 0.025 s
        // One step of 0.05 s at pitch 4 uses up 0.2 s of clip, more than the 0.1 s left. The new
        // pitch applies only to what remains, not to the part already played.
        b->update(0.05f);
        EXPECT_FALSE(b->isPlaying(ch)) << p.what;
        b->setClip(ch, nullptr);
        b->play(ch);
        EXPECT_FALSE(b->isPlaying(ch)) << p.what << ": nothing to play without a clip";
    }
}

TEST(AudioSystem, RecordsPlaysAndStopsThatCutASound) {
    const Clip shot = silentClip("TankShot", 0.5f);
    const Clip boom = silentClip("Explosion", 2.0f);
    auto audio = AudioSystem::headless();
    EXPECT_STREQ(audio->backendName(), "logical");
    const ChannelId a = audio->createChannel();
    const ChannelId b = audio->createChannel();
    audio->setClip(a, &shot);
    audio->setClip(b, &boom);
    audio->setVolume(a, 0.5f);
    audio->play(a);
    audio->play(b);
    // Ends the 0.5 s shot but leaves the 2 s explosion halfway through, so the later clip change
    // has something to cut.
    audio->update(1.0f);  // the shot ends by itself: no event
    audio->stop(a);       // not playing: no event
    // Set before the cut, because a Stop event carries the volume at the moment of the stop and
    // not the one the sound started with.
    audio->setVolume(b, 0.25f);
    audio->setClip(b, &shot);  // cuts the explosion
    audio->play(b);
    audio->destroyChannel(b);  // cuts the shot

    using E = AudioSystem::Event;
    // The order matters as much as the content. Channel b never had its volume set before its
    // first play, so that entry also pins the default of 1. The volumes 0.5 and 0.25 are exact in
    // binary, so comparing floats for equality works here.
    const std::vector<std::tuple<E::Kind, ChannelId, std::string, float>> want = {
        {E::Play, a, "TankShot", 0.5f},
        {E::Play, b, "Explosion", 1.0f},
        {E::Stop, b, "Explosion", 0.25f},
        {E::Play, b, "TankShot", 0.25f},
        {E::Stop, b, "TankShot", 0.25f}};
    // Copies the events into tuples, which compare member by member and turn the clip into a
    // std::string, so names are compared as text.
    std::vector<std::tuple<E::Kind, ChannelId, std::string, float>> got;
    for (const E& e : audio->events()) got.emplace_back(e.kind, e.channel, e.clip, e.volume);
    EXPECT_EQ(got, want);
    audio->clearEvents();
    EXPECT_TRUE(audio->events().empty());
}

TEST(AudioSystem, ClampsAndIgnoresWhatItCannotUse) {
    const Clip clip = silentClip("c", 1.0f);
    // Collects the log lines that the calls below produce, to be counted at the end.
    log::Capture logs;
    auto audio = AudioSystem::headless();
    const ChannelId ch = audio->createChannel();
    audio->setClip(ch, &clip);
    audio->setVolume(ch, 3.0f);
    EXPECT_EQ(audio->volume(ch), 1.0f);
    audio->setVolume(ch, -1.0f);
    EXPECT_EQ(audio->volume(ch), 0.0f);
    audio->setPitch(ch, 0.0f);
    EXPECT_GT(audio->pitch(ch), 0.0f) << "a zero pitch would never end a one-shot";
    // A NaN step comes before the play and a negative one after it. Neither may disturb the clock,
    // or the one-second sound would not be reported as playing below.
    audio->update(std::numeric_limits<float>::quiet_NaN());
    audio->play(ch);
    audio->update(-1.0f);
    EXPECT_TRUE(audio->isPlaying(ch)) << "time never runs backwards";

    const ChannelId gone = audio->createChannel();
    audio->destroyChannel(gone);
    // Three kinds of unusable id: zero, one already destroyed and one this test was never given.
    for (ChannelId bad : {ChannelId{0}, gone, ChannelId{12345}}) {
        audio->setClip(bad, &clip);
        audio->play(bad);
        audio->setVolume(bad, 1.0f);
        audio->stop(bad);
        audio->destroyChannel(bad);
        EXPECT_FALSE(audio->isPlaying(bad));
        EXPECT_FALSE(audio->exists(bad));
    }
    // Counts only the lines about missing channels, so other log output doesn't affect the result.
    int warnings = 0;
    for (const auto& line : logs.lines())
        warnings += line.text.find("does not exist") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1) << "said once, not on every call";
    EXPECT_EQ(audio->events().size(), 1u) << "only the valid play";
}

TEST(Placement, DistanceGainIsFullNearThenFallsAsOneOverDistanceUntilItsFarEnd) {
    struct Case {
        float distance, min, max, gain;
    };
    // The gain is min divided by the distance, with the distance held between min and max: 20
    // gives 10/20 = 0.5, and 1000 is held at 80 and gives 10/80 = 0.125. The last two cases cover
    // odd ranges: a max below min, and a min of zero, both of which give full gain here.
    const Case cases[] = {
        {0, 10, 80, 1},       {10, 10, 80, 1},        {20, 10, 80, 0.5f}, {40, 10, 80, 0.25f},
        {80, 10, 80, 0.125f}, {1000, 10, 80, 0.125f}, {5, 10, 5, 1},      {50, 0, 80, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(distanceGain(c.distance, c.min, c.max), c.gain)
            << c.distance << " " << c.min << " " << c.max;
}

TEST(Placement, PlacedChannelsAreHeardFromTheirPlaceAndFlatOnesFromEverywhere) {
    const Clip clip = silentClip("Boom", 1.0f);
    auto audio = AudioSystem::headless();
    const ChannelId placed = audio->createChannel();
    const ChannelId flat = audio->createChannel();
    for (ChannelId ch : {placed, flat}) {
        audio->setClip(ch, &clip);
        audio->setVolume(ch, 0.8f);
        audio->setDistances(ch, 10, 80);
    }
    // The three vectors are position, facing direction and up. The source placed next is 40 away,
    // so its gain is 10/40 = 0.25.
    audio->setListener({{100, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    audio->place(placed, vec3(100, 0, 40));
    EXPECT_FLOAT_EQ(audio->heardVolume(placed), 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(audio->heardVolume(flat), 0.8f)
        << "the listener is far off, but a flat sound has no place";
    // Now 5 from the source, inside the near distance of 10, so the gain is 1.
    audio->setListener({{100, 0, 35}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_FLOAT_EQ(audio->heardVolume(placed), 0.8f) << "within the near distance";

    // Broken points are refused rather than passed on: the sound stays where it was.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    audio->place(placed, vec3(nan, 0, 0));
    audio->setListener({{nan, 0, 0}, {0, 0, 1}, {0, 1, 0}});
    // The position is valid but the facing direction has no length, so the whole listener is
    // refused, position included.
    audio->setListener({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    // Must stop the test if there is no position, because the next line dereferences the optional.
    ASSERT_TRUE(audio->position(placed));
    EXPECT_EQ(*audio->position(placed), vec3(100, 0, 40));
    EXPECT_EQ(audio->listener().position, vec3(100, 0, 35));

    audio->play(placed);
    audio->play(flat);
    audio->place(placed, std::nullopt);
    // Replays a channel that is already playing. The three events expected below show that this
    // records another Play and no Stop.
    audio->play(placed);
    const auto& e = audio->events();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].position, std::optional<vec3>(vec3(100, 0, 40))) << "a play says where it was heard from";
    EXPECT_FALSE(e[1].position);
    EXPECT_FALSE(e[2].position) << "placed nowhere: flat again";
    EXPECT_FLOAT_EQ(audio->heardVolume(placed), 0.8f);

    audio->setDistances(placed, -5, 50);
    // One unit from the listener at z = 35, so with the near distance raised from -5 to 0.01 the
    // gain is 0.01 / 1.
    audio->place(placed, vec3(100, 0, 36));
    EXPECT_FLOAT_EQ(audio->heardVolume(placed), 0.8f * 0.01f) << "the nearest kept is 0.01";
    // The far end of -1 is raised to 0.5, which holds the distance of 1 at 0.5 and makes the gain
    // 0.5 / 0.5 = 1.
    audio->setDistances(placed, 0.5f, -1);
    EXPECT_FLOAT_EQ(audio->heardVolume(placed), 0.8f) << "a far end nearer than the near one is the near one";
}

// Records what reaches the backend, and can run out of channels.
class FakeBackend final : public AudioBackend {
public:
    // The -1 defaults differ from the values the test sends, so a setting that was never forwarded
    // shows up as a mismatch.
    struct State {
        const Clip* clip = nullptr;
        float volume = -1, pitch = -1;
        bool looping = false, playing = false;
        std::optional<vec3> position;
        float minDistance = -1, maxDistance = -1;
    };
    // Belongs to the test, so it can still be read after the system and this backend are
    // destroyed.
    std::map<ChannelId, State>& channels;
    Listener listener;
    int capacity;
    FakeBackend(std::map<ChannelId, State>& out, int cap) : channels(out), capacity(cap) {}

    const char* name() const override { return "fake"; }
    ChannelId createChannel() override {
        // Zero tells the system that it got no channel.
        if (static_cast<int>(channels.size()) >= capacity) return 0;
        const auto id = static_cast<ChannelId>(100 + channels.size());
        channels[id];
        return id;
    }
    void destroyChannel(ChannelId c) override { channels.erase(c); }
    // Here and in the setters below, at() throws for an unknown id, so a call forwarded for a
    // channel that was never created fails the test instead of adding an entry.
    void setClip(ChannelId c, const Clip* clip) override { channels.at(c).clip = clip; }
    void play(ChannelId c) override { channels.at(c).playing = true; }
    void stop(ChannelId c) override { channels.at(c).playing = false; }
    void setVolume(ChannelId c, float v) override { channels.at(c).volume = v; }
    void setPitch(ChannelId c, float p) override { channels.at(c).pitch = p; }
    void setLooping(ChannelId c, bool l) override { channels.at(c).looping = l; }
    void place(ChannelId c, const std::optional<vec3>& p) override { channels.at(c).position = p; }
    void setDistances(ChannelId c, float min, float max) override {
        channels.at(c).minDistance = min;
        channels.at(c).maxDistance = max;
    }
    void setListener(const Listener& l) override { listener = l; }
    // Changes only through play and stop, since update does nothing here and no sound ever runs
    // out.
    bool isPlaying(ChannelId c) const override { return channels.at(c).playing; }
    void update(float) override {}
    void setPaused(bool) override {}
};

TEST(AudioSystem, ForwardsToItsBackendAndCarriesOnWhenItIsFull) {
    const Clip clip = silentClip("c", 1.0f);
    std::map<ChannelId, FakeBackend::State> device;
    log::Capture logs;
    {
        auto backend = std::make_unique<FakeBackend>(device, 1);
        // Taken before the move, and usable only while the system that then owns the backend is
        // alive.
        const FakeBackend* fake = backend.get();
        AudioSystem audio(std::move(backend));
        const ChannelId a = audio.createChannel();
        const ChannelId b = audio.createChannel();  // the backend is full
        const ChannelId c = audio.createChannel();
        ASSERT_EQ(device.size(), 1u);
        EXPECT_EQ(logs.lines().size(), 1u) << "running out is said once";
        // Channels b and c have nothing behind them, so their calls must stay inside the system.
        // If one were forwarded, at() would throw.
        for (ChannelId ch : {a, b, c}) {
            audio.setClip(ch, &clip);
            audio.setVolume(ch, 2.0f);
            audio.setPitch(ch, 1.5f);
            audio.setLooping(ch, true);
            audio.setDistances(ch, 5, 50);
            audio.place(ch, vec3(1, 2, 3));
            audio.play(ch);
        }
        audio.setListener({{4, 5, 6}, {1, 0, 0}, {0, 1, 0}});
        // With room for one channel, the only entry is the one behind a.
        const FakeBackend::State& s = device.begin()->second;
        EXPECT_EQ(s.clip, &clip);
        EXPECT_EQ(s.volume, 1.0f) << "the clamped volume";
        EXPECT_EQ(s.pitch, 1.5f);
        EXPECT_TRUE(s.looping);
        EXPECT_TRUE(s.playing);
        EXPECT_EQ(s.position, std::optional<vec3>(vec3(1, 2, 3)));
        EXPECT_EQ(s.minDistance, 5.0f);
        EXPECT_EQ(s.maxDistance, 50.0f);
        EXPECT_EQ(fake->listener.position, vec3(4, 5, 6));
        EXPECT_TRUE(audio.isPlaying(b)) << "a channel without a backend channel still keeps its state";
        audio.stop(a);
        EXPECT_FALSE(device.begin()->second.playing);
    }
    // The block above has ended and destroyed the system, so the map is empty only if the channel
    // was destroyed in the backend too.
    EXPECT_TRUE(device.empty()) << "the system gives its channels back when it goes";
}

TEST(AudioSystem, OpenDeviceFallsBackToLogicalWhenNoDeviceOpens) {
    const Clip clip = silentClip("c", 0.2f);
    {
        log::Capture logs;
        auto audio = AudioSystem::openDevice("no such sound device");
        ASSERT_TRUE(audio);
        EXPECT_STREQ(audio->backendName(), "logical");
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].text.find("no such sound device"), std::string::npos)
            << logs.lines()[0].text;
    }
    // The default device: OpenAL's null output under the tests' ALSOFT_DRIVERS=null, or no device at
    // all elsewhere. Either way the channel behaves the same.
    auto audio = AudioSystem::openDevice();
    ASSERT_TRUE(audio);
    const std::string backend = audio->backendName();
    EXPECT_TRUE(backend == "openal" || backend == "logical") << backend;
    const ChannelId ch = audio->createChannel();
    audio->setClip(ch, &clip);
    audio->play(ch);
    EXPECT_TRUE(audio->isPlaying(ch)) << backend;
    // No real time passes here, so with either backend the answer has to follow the time handed to
    // update: 0.25 s is past the end of the 0.2 s clip.
    audio->update(0.25f);
    EXPECT_FALSE(audio->isPlaying(ch)) << backend;
}

}  // namespace
}  // namespace eng::audio
