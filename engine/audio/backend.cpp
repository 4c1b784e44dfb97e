/*
 * Computes the distance fade and runs channels that make no sound, so isPlaying can be answered
 * without a device. A channel pairs a clip pointer with a clock: play starts the clock, update
 * moves it on by the channel's pitch until the clip's length is reached, and isPlaying reads it
 * back. An id that is not in the map is ignored.
 */
#include "engine/audio/backend.h"

#include <algorithm>
#include <cmath>

namespace eng::audio {

AudioBackend::~AudioBackend() = default;

float distanceGain(float distance, float minDistance, float maxDistance) {
    if (!(minDistance > 0.0f) || !std::isfinite(distance)) return 1.0f;
    // With limits of 2 and 50, a distance of 8 gives 2 / 8 = 0.25, and beyond 50 the gain stays at
    // 0.04. std::max keeps clamp's upper bound from falling below its lower one.
    const float d = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    return minDistance / d;
}

void PlayClock::advance(float realDt, float clipLength, float pitch, bool looping) {
    if (!playing || !(realDt > 0.0f) || !std::isfinite(realDt)) return;
    position += realDt * pitch;
    if (position < clipLength) return;
    if (looping && clipLength > 0.0f) {
        // One long step can pass the end several times: 2.5 s into a 1 s clip leaves 0.5.
        position = std::fmod(position, clipLength);
    } else {
        playing = false;
        position = clipLength;
    }
}

ChannelId LogicalBackend::createChannel() {
    const ChannelId id = next_++;
    channels_[id];
    return id;
}

void LogicalBackend::destroyChannel(ChannelId channel) {
    channels_.erase(channel);
}

void LogicalBackend::setClip(ChannelId channel, const Clip* clip) {
    if (auto it = channels_.find(channel); it != channels_.end()) {
        it->second.clip = clip;
        it->second.clock.stop();
    }
}

void LogicalBackend::play(ChannelId channel) {
    if (auto it = channels_.find(channel); it != channels_.end() && it->second.clip) it->second.clock.start();
}

void LogicalBackend::stop(ChannelId channel) {
    if (auto it = channels_.find(channel); it != channels_.end()) it->second.clock.stop();
}

void LogicalBackend::setVolume(ChannelId channel, float volume) {
    if (auto it = channels_.find(channel); it != channels_.end()) it->second.volume = volume;
}

void LogicalBackend::setPitch(ChannelId channel, float pitch) {
    if (auto it = channels_.find(channel); it != channels_.end()) it->second.pitch = pitch;
}

void LogicalBackend::setLooping(ChannelId channel, bool looping) {
    if (auto it = channels_.find(channel); it != channels_.end()) it->second.looping = looping;
}

bool LogicalBackend::isPlaying(ChannelId channel) const {
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second.clock.playing;
}

void LogicalBackend::update(float realDt) {
    // This freezes the clocks but not play, so a sound started during a pause already counts as
    // playing and advances from 0 afterwards.
    if (paused_) return;
    for (auto& [id, c] : channels_)
        if (c.clip) c.clock.advance(realDt, c.clip->length(), c.pitch, c.looping);
}

}  // namespace eng::audio
