// Real sound through OpenAL Soft: one source per channel, one buffer per clip (uploaded on first
// use). Works on a device opened by name (nullptr: the default one) or on a loopback device that
// renders only when asked, which makes it testable without sound hardware. Placed channels fade
// with distance by OpenAL's clamped inverse-distance model, which is distanceGain; the engine's
// left-handed positions are mirrored in z for OpenAL's right-handed space, so that what is on the
// listener's right is heard on the right. Only core OpenAL 1.1 calls serve playback and placing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/backend.h"

namespace eng::audio {

class OpenAlBackend final : public AudioBackend {
public:
    // Null, with the reason in *why, when the device or its context cannot be opened.
    static std::unique_ptr<OpenAlBackend> open(std::string* why, const char* deviceName = nullptr);
    // A device that mixes 16-bit frames at sampleRate only when renderSamples is called: mono
    // frames, or left and right pairs when `stereo`.
    static std::unique_ptr<OpenAlBackend> openLoopback(int sampleRate, std::string* why, bool stereo = false);

    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    const char* name() const override { return "openal"; }
    ChannelId createChannel() override;
    void destroyChannel(ChannelId channel) override;
    void setClip(ChannelId channel, const Clip* clip) override;
    void play(ChannelId channel) override;
    void stop(ChannelId channel) override;
    void setVolume(ChannelId channel, float volume) override;
    void setPitch(ChannelId channel, float pitch) override;
    void setLooping(ChannelId channel, bool looping) override;
    void place(ChannelId channel, const std::optional<vec3>& position) override;
    void setDistances(ChannelId channel, float minDistance, float maxDistance) override;
    void setListener(const Listener& listener) override;
    bool isPlaying(ChannelId channel) const override;  // the source's own state, or waiting out a pause
    void update(float realDt) override;
    void setPaused(bool paused) override;

    // Loopback only: mixes the next `frames` frames into out (replacing its contents), one value
    // a frame, or two (left, right) on a stereo loopback. False on a device that is not one.
    bool renderSamples(int frames, std::vector<std::int16_t>& out);
    bool isLoopback() const;
    std::string deviceName() const;

    struct Impl;

private:
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::audio
