// Where playback channels end up: a device (OpenAL) or nothing at all (LogicalBackend).
// Backends are driven by AudioSystem, which checks ids and keeps the state the game reads; a
// backend must accept any call on a channel it created and ignore ids it does not know.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/audio/clip.h"

namespace eng::audio {

using ChannelId = std::uint32_t;  // 0 is never a channel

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
