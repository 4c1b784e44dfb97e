// Where playback channels end up: a device (OpenAL) or nothing at all (LogicalBackend).
// Backends are driven by AudioSystem, which checks ids and keeps the state the game reads; a
// backend must accept any call on a channel it created and ignore ids it does not know.
// Positions are in world space (+X right, +Y up, +Z forward, as everywhere in the engine).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/audio/clip.h"
#include "engine/core/math.h"

namespace eng::audio {

using ChannelId = std::uint32_t;  // 0 is never a channel

// Who hears the placed sounds: where, looking along `forward` with `up` as up.
struct Listener {
    vec3 position{0.0f};
    vec3 forward{0.0f, 0.0f, 1.0f};
    vec3 up{0.0f, 1.0f, 0.0f};
};

// How loud a placed sound is at `distance` from the listener, as a share of its volume: all of it
// within `minDistance`, then minDistance / distance (6 dB quieter for each doubling), and no
// quieter beyond `maxDistance`. Every backend uses this model; OpenAL is given the same one.
float distanceGain(float distance, float minDistance, float maxDistance);

class AudioBackend {
public:
    virtual ~AudioBackend();
    virtual const char* name() const = 0;

    virtual ChannelId createChannel() = 0;  // 0 when no more channels can be made
    virtual void destroyChannel(ChannelId channel) = 0;
    virtual void setClip(ChannelId channel, const Clip* clip) = 0;  // stops the channel
    virtual void play(ChannelId channel) = 0;                       // from the start
    virtual void stop(ChannelId channel) = 0;
    virtual void setVolume(ChannelId channel, float volume) = 0;
    virtual void setPitch(ChannelId channel, float pitch) = 0;
    virtual void setLooping(ChannelId channel, bool looping) = 0;
    // A channel with a position is heard from there, quieter with distance; without one it is
    // heard flat, whatever the listener does (music, the interface).
    virtual void place(ChannelId channel, const std::optional<vec3>& position) = 0;
    virtual void setDistances(ChannelId channel, float minDistance, float maxDistance) = 0;
    virtual void setListener(const Listener& listener) = 0;
    virtual bool isPlaying(ChannelId channel) const = 0;
    virtual void update(float realDt) = 0;
    // Holds every sound where it is until resumed: nothing is heard, no sound advances, and a sound
    // started meanwhile waits for the resume too.
    virtual void setPaused(bool paused) = 0;
};

// Position in a clip that advances with the time given to it: what "playing" means without a
// device. A one-shot ends when the position reaches the clip's length, so it lasts length/pitch.
struct PlayClock {
    bool playing = false;
    float position = 0.0f;  // seconds of the clip

    void start() {
        playing = true;
        position = 0.0f;
    }
    void stop() { playing = false; }
    void advance(float realDt, float clipLength, float pitch, bool looping);
};

// Headless playback: keeps every channel's state and plays nothing.
class LogicalBackend final : public AudioBackend {
public:
    const char* name() const override { return "logical"; }
    ChannelId createChannel() override;
    void destroyChannel(ChannelId channel) override;
    void setClip(ChannelId channel, const Clip* clip) override;
    void play(ChannelId channel) override;
    void stop(ChannelId channel) override;
    void setVolume(ChannelId channel, float volume) override;
    void setPitch(ChannelId channel, float pitch) override;
    void setLooping(ChannelId channel, bool looping) override;
    // Where a sound is heard from changes nothing about how long it plays.
    void place(ChannelId, const std::optional<vec3>&) override {}
    void setDistances(ChannelId, float, float) override {}
    void setListener(const Listener&) override {}
    bool isPlaying(ChannelId channel) const override;
    void update(float realDt) override;
    void setPaused(bool paused) override { paused_ = paused; }

private:
    struct Channel {
        const Clip* clip = nullptr;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool looping = false;
        PlayClock clock;
    };
    std::unordered_map<ChannelId, Channel> channels_;
    ChannelId next_ = 1;
    bool paused_ = false;
};

}  // namespace eng::audio
