// The engine's audio: playback channels the game creates, sets a clip on, plays and stops.
// The system keeps every channel's state itself (playing, volume, pitch, loop), advanced by the
// real time given to update(), so isPlaying reads the same whichever backend makes the sound:
// a one-shot plays for clip length / pitch, a looping one until stopped, a muted one still plays.
// A channel is heard flat (music, the interface) until it is given a position; then it is heard
// from there by the listener, quieter with distance (distanceGain), and the system keeps where it
// is so that headless runs can tell what would be heard. Unknown channel ids are ignored (logged
// once). Single-threaded, like the rest of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/backend.h"

namespace eng::audio {

class AudioSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static std::unique_ptr<AudioSystem> headless();
    // OpenAL on the named (nullptr: default) device; the logical backend, with one log line
    // saying why, when no device opens.
    static std::unique_ptr<AudioSystem> openDevice(const char* deviceName = nullptr);

    ChannelId createChannel();
    void destroyChannel(ChannelId channel);

    void setClip(ChannelId channel, const Clip* clip);  // stops the channel if it was playing
    const Clip* clip(ChannelId channel) const;
    void play(ChannelId channel);  // from the start; does nothing without a clip
    void stop(ChannelId channel);
    void setVolume(ChannelId channel, float volume);  // clamped to 0..1
    float volume(ChannelId channel) const;
    void setPitch(ChannelId channel, float pitch);  // clamped to 1/64..16
    float pitch(ChannelId channel) const;
    void setLooping(ChannelId channel, bool looping);
    bool looping(ChannelId channel) const;
    // nullopt: heard flat again.
    void place(ChannelId channel, const std::optional<vec3>& position);
    std::optional<vec3> position(ChannelId channel) const;
    // Full volume within minDistance, no quieter beyond maxDistance (at least minDistance); the
    // nearest kept is 0.01. A new channel has 1 and 500.
    void setDistances(ChannelId channel, float minDistance, float maxDistance);
    void setListener(const Listener& listener);
    const Listener& listener() const { return listener_; }
    // The volume the listener hears the channel at, panning aside: volume, times distanceGain
    // when it is placed.
    float heardVolume(ChannelId channel) const;
    bool isPlaying(ChannelId channel) const;
    bool exists(ChannelId channel) const;

    void update(float realDt);
    // While paused (an app put away: its window minimised or hidden) nothing is heard and no
    // channel's clock advances, whatever update() is given; resuming plays on where each stood.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Every play, and every stop that cut a playing sound (stop, setClip, destroyChannel), with
    // the clip's name, the channel's volume and where it was placed at that moment. Keeps the
    // latest few thousand.
    struct Event {
        enum Kind { Play, Stop } kind;
        ChannelId channel;
        std::string clip;
        float volume;
        std::optional<vec3> position;
    };
    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

    const char* backendName() const;

private:
    struct Channel {
        ChannelId backendId = 0;  // 0: the backend had no channel left; state is still kept
        const Clip* clip = nullptr;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool looping = false;
        std::optional<vec3> position;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        PlayClock clock;
    };
    Channel* find(ChannelId channel);
    const Channel* find(ChannelId channel) const;
    void record(Event::Kind kind, ChannelId id, const Channel& channel);

    std::unique_ptr<AudioBackend> backend_;
    std::unordered_map<ChannelId, Channel> channels_;
    std::vector<Event> events_;
    Listener listener_;
    ChannelId next_ = 1;
    mutable bool warnedUnknown_ = false;
    bool warnedBackendFull_ = false;
    bool paused_ = false;
};

}  // namespace eng::audio
