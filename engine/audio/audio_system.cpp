/*
 * Keeps the state of every channel here and mirrors each change to a backend that makes the sound.
 * Calls look the channel up by id, correct the value, store it and then pass it on if the backend
 * gave that channel an id of its own. Playing is decided by the channel's clock, which update
 * advances, and not by asking the backend. Starts and cut-off sounds also go into an event log.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/audio/openal_backend.h"
#include "engine/core/log.h"

namespace eng::audio {
namespace {

constexpr std::size_t kMaxEvents = 8192;  // a soak run must not grow without end
constexpr float kMinPitch = 1.0f / 64.0f;
constexpr float kMaxPitch = 16.0f;
constexpr float kMinDistance = 0.01f;

// The finite test comes first because std::clamp lets a NaN through; a volume that is not a number
// becomes silence, while a broken pitch below becomes normal speed.
float clampVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
bool finitePoint(vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
float clampPitch(float p) {
    return std::isfinite(p) ? std::clamp(p, kMinPitch, kMaxPitch) : 1.0f;
}

}  // namespace

// A null backend is replaced here, so the other methods use backend_ without testing it.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<LogicalBackend>();
}

AudioSystem::~AudioSystem() {
    for (auto& [id, c] : channels_)
        if (c.backendId) backend_->destroyChannel(c.backendId);
}

std::unique_ptr<AudioSystem> AudioSystem::headless() {
    return std::make_unique<AudioSystem>(std::make_unique<LogicalBackend>());
}

std::unique_ptr<AudioSystem> AudioSystem::openDevice(const char* deviceName) {
    std::string why;
    if (auto device = OpenAlBackend::open(&why, deviceName))
        return std::make_unique<AudioSystem>(std::move(device));
    log::warn("audio: no sound device (" + why + "); sounds will be silent");
    return headless();
}

const char* AudioSystem::backendName() const {
    return backend_->name();
}

// Shares the const lookup and its one-time warning; the cast is valid because this overload runs
// only on a non-const system.
AudioSystem::Channel* AudioSystem::find(ChannelId channel) {
    return const_cast<Channel*>(std::as_const(*this).find(channel));
}

// The pointer returned leads into the map: it survives the adding of other channels, but not the
// erasing of its own.
const AudioSystem::Channel* AudioSystem::find(ChannelId channel) const {
    auto it = channels_.find(channel);
    if (it != channels_.end()) return &it->second;
    if (!warnedUnknown_) {
        warnedUnknown_ = true;
        log::warn("audio: ignoring a call on channel " + std::to_string(channel) +
                  ", which does not exist (said once)");
    }
    return nullptr;
}

void AudioSystem::record(Event::Kind kind, ChannelId id, const Channel& channel) {
    // Dropping half at once keeps the costly shift rare: at 8192 events the oldest 4096 go, and
    // the next shift is 4096 events away.
    if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
    events_.push_back(
        Event{kind, id, channel.clip ? channel.clip->name : std::string(), channel.volume, channel.position});
}

// The channel is created even when the backend returns 0; it then keeps its clock, volume and
// events but makes no sound.
ChannelId AudioSystem::createChannel() {
    ChannelId id = next_++;
    if (id == 0) id = next_++;  // after wrapping around, 0 still means "no channel"
    Channel& c = channels_[id];
    c.backendId = backend_->createChannel();
    if (c.backendId == 0 && !warnedBackendFull_) {
        warnedBackendFull_ = true;
        log::warn(std::string("audio: the ") + backend_->name() +
                  " backend has no channel left; some sounds will be silent");
    }
    return id;
}

void AudioSystem::destroyChannel(ChannelId channel) {
    Channel* c = find(channel);
    if (!c) return;
    // Recorded before the erase, which leaves `c` dangling.
    if (c->clock.playing) record(Event::Stop, channel, *c);
    if (c->backendId) backend_->destroyChannel(c->backendId);
    channels_.erase(channel);
}

void AudioSystem::setClip(ChannelId channel, const Clip* clip) {
    Channel* c = find(channel);
    if (!c) return;
    // Recorded before the clip is replaced, so the event names the sound that was cut. Setting the
    // same clip again also stops the channel.
    if (c->clock.playing) record(Event::Stop, channel, *c);
    c->clock.stop();
    c->clip = clip;
    if (c->backendId) backend_->setClip(c->backendId, clip);
}

const Clip* AudioSystem::clip(ChannelId channel) const {
    const Channel* c = find(channel);
    return c ? c->clip : nullptr;
}

// Playing a channel that is already playing starts it over and logs another Play, with no Stop
// between them.
void AudioSystem::play(ChannelId channel) {
    Channel* c = find(channel);
    if (!c || !c->clip) return;
    c->clock.start();
    record(Event::Play, channel, *c);
    if (c->backendId) backend_->play(c->backendId);
}

// Stopping an idle channel logs nothing, so a Stop event always means that a sound was cut short.
void AudioSystem::stop(ChannelId channel) {
    Channel* c = find(channel);
    if (!c) return;
    if (c->clock.playing) record(Event::Stop, channel, *c);
    c->clock.stop();
    if (c->backendId) backend_->stop(c->backendId);
}

void AudioSystem::setVolume(ChannelId channel, float volume) {
    Channel* c = find(channel);
    if (!c) return;
    c->volume = clampVolume(volume);
    if (c->backendId) backend_->setVolume(c->backendId, c->volume);
}

float AudioSystem::volume(ChannelId channel) const {
    const Channel* c = find(channel);
    return c ? c->volume : 0.0f;
}

void AudioSystem::setPitch(ChannelId channel, float pitch) {
    Channel* c = find(channel);
    if (!c) return;
    c->pitch = clampPitch(pitch);
    if (c->backendId) backend_->setPitch(c->backendId, c->pitch);
}

float AudioSystem::pitch(ChannelId channel) const {
    const Channel* c = find(channel);
    return c ? c->pitch : 1.0f;
}

void AudioSystem::setLooping(ChannelId channel, bool looping) {
    Channel* c = find(channel);
    if (!c) return;
    c->looping = looping;
    if (c->backendId) backend_->setLooping(c->backendId, looping);
}

bool AudioSystem::looping(ChannelId channel) const {
    const Channel* c = find(channel);
    return c && c->looping;
}

// A rejected point leaves the channel where it was, and nullopt passes the test, so a sound can
// always be made flat again.
void AudioSystem::place(ChannelId channel, const std::optional<vec3>& position) {
    Channel* c = find(channel);
    if (!c) return;
    // A position that is not a point (a NaN from a broken transform) would silence the device's mix.
    if (position && !finitePoint(*position)) return;
    c->position = position;
    if (c->backendId) backend_->place(c->backendId, position);
}

std::optional<vec3> AudioSystem::position(ChannelId channel) const {
    const Channel* c = find(channel);
    return c ? c->position : std::nullopt;
}

void AudioSystem::setDistances(ChannelId channel, float minDistance, float maxDistance) {
    Channel* c = find(channel);
    if (!c) return;
    // The minimum is settled first because the maximum is held to it: 10 and 4 become 10 and 10,
    // and 0 and -5 become 0.01 and 0.01. A minimum that is not finite becomes 1, and such a
    // maximum falls to the minimum.
    c->minDistance = std::isfinite(minDistance) ? std::max(minDistance, kMinDistance) : 1.0f;
    c->maxDistance = std::isfinite(maxDistance) ? std::max(maxDistance, c->minDistance) : c->minDistance;
    if (c->backendId) backend_->setDistances(c->backendId, c->minDistance, c->maxDistance);
}

// The forward and up vectors must also have some length, since a zero vector gives no direction to
// hear from.
void AudioSystem::setListener(const Listener& listener) {
    // A camera can hand over a broken pose; the listener stays where it was rather than deafen.
    const bool usable = finitePoint(listener.position) && finitePoint(listener.forward) &&
                        finitePoint(listener.up) && glm::length(listener.forward) > 1e-6f &&
                        glm::length(listener.up) > 1e-6f;
    if (!usable) return;
    listener_ = listener;
    backend_->setListener(listener);
}

// A flat channel skips the distance: at volume 0.5 it is heard at 0.5, while a placed one with a
// gain of 0.4 is heard at 0.2.
float AudioSystem::heardVolume(ChannelId channel) const {
    const Channel* c = find(channel);
    if (!c) return 0.0f;
    if (!c->position) return c->volume;
    return c->volume *
           distanceGain(glm::distance(*c->position, listener_.position), c->minDistance, c->maxDistance);
}

bool AudioSystem::isPlaying(ChannelId channel) const {
    const Channel* c = find(channel);
    return c && c->clock.playing;
}

// Looks in the map directly rather than through find, so asking about an unknown id does not use
// up the one warning.
bool AudioSystem::exists(ChannelId channel) const {
    return channels_.count(channel) != 0;
}

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    backend_->setPaused(paused);
}

void AudioSystem::update(float realDt) {
    if (paused_) return;
    // Channels without a clip have no length to run against. The clip is read again at each
    // update, so it must stay alive while a channel holds it. At pitch 2, a 3-second one-shot
    // stops playing after 1.5 seconds of real time.
    for (auto& [id, c] : channels_)
        if (c.clip) c.clock.advance(realDt, c.clip->length(), c.pitch, c.looping);
    backend_->update(realDt);
}

}  // namespace eng::audio
