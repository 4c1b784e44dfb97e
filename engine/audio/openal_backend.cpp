/*
 * Plays channels through OpenAL sources, on a real device or on a loopback one that mixes on
 * request. Both ways of opening end in finishOpen, which creates the context and picks the
 * distance model; after that, channel ids are looked up in Impl's map of sources. Samples reach
 * OpenAL in setClip, through a cache of buffers keyed by clip. During a pause the held list stands
 * in for the sources' own states: play, stop, setClip and destroyChannel edit it, isPlaying reads
 * it, and setPaused starts what is left in it.
 */
#include "engine/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.h"

namespace eng::audio {

// Owns the device, the context, the sources and the buffers. The opening functions fill one step
// by step and simply drop it on failure, since the destructor copes with a missing context or
// device.
struct OpenAlBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;  // set on loopback devices only
    int renderChannels = 1;
    bool mixDown = false;  // a mono loopback the device could only give in stereo
    bool canSeeDisconnect = false;
    bool reportedDisconnect = false;
    float sinceConnectionCheck = 0.0f;

    struct Source {
        ALuint id = 0;
        const Clip* clip = nullptr;
    };
    std::unordered_map<ChannelId, Source> sources;
    ChannelId next = 1;
    bool paused = false;
    std::vector<ALuint> held;  // while paused: the sources to play on (or start) when it lifts

    // Takes a source off the list to resume. Outside a pause the list is empty and this does
    // nothing.
    void release(ALuint id) { std::erase(held, id); }

    // A buffer remembers what it was made from, so a different clip at a reused address is noticed.
    struct Buffer {
        ALuint id = 0;
        const std::int16_t* data = nullptr;
        std::size_t size = 0;
        int rate = 0;
    };
    std::unordered_map<const Clip*, Buffer> buffers;

    // OpenAL calls act on whichever context is current, so this has to run before they are made.
    void makeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Null for an unknown id, which is how the setters come to ignore it. A source that is found
    // comes with the context already current, so callers can go straight on to al calls.
    const Source* source(ChannelId channel) const {
        auto it = sources.find(channel);
        if (it == sources.end()) return nullptr;
        makeCurrent();
        return &it->second;
    }

    // Returns the clip's buffer, uploading on first use and again when the address, count or rate
    // of the samples has changed. Samples edited in place are not noticed, so they must stay as
    // they are once uploaded. The result is 0, meaning no buffer, for a clip without samples or a
    // refused upload; setClip then leaves the channel silent.
    ALuint bufferFor(const Clip& clip) {
        auto it = buffers.find(&clip);
        if (it != buffers.end()) {
            const Buffer& b = it->second;
            if (b.data == clip.samples.data() && b.size == clip.samples.size() && b.rate == clip.sampleRate)
                return b.id;
            // OpenAL will not delete a buffer that is attached to a source, so the sources using
            // this clip let go of it first.
            for (auto& [ch, s] : sources) {
                if (s.clip != &clip) continue;
                alSourceStop(s.id);
                alSourcei(s.id, AL_BUFFER, 0);
            }
            alDeleteBuffers(1, &b.id);
            buffers.erase(it);
        }
        if (clip.samples.empty() || clip.sampleRate <= 0) return 0;
        // Clears an error left by an earlier call, so that the checks below speak of this upload.
        alGetError();
        Buffer b{0, clip.samples.data(), clip.samples.size(), clip.sampleRate};
        alGenBuffers(1, &b.id);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(b.id, AL_FORMAT_MONO16, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.id);
            log::warn("audio: OpenAL refused the samples of clip \"" + clip.name + "\"");
            return 0;
        }
        // Reached only after a good upload, so a refused clip is tried again the next time it is
        // set.
        buffers.emplace(&clip, b);
        return b.id;
    }

    ~Impl() {
        if (context) {
            makeCurrent();
            // The order matters: sources go before the buffers they hold, both go while the
            // context still exists, the context is no longer current when it is destroyed, and the
            // device closes last.
            for (auto& [ch, s] : sources) {
                alSourceStop(s.id);
                alSourcei(s.id, AL_BUFFER, 0);
                alDeleteSources(1, &s.id);
            }
            for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

namespace {

// Reading the error also clears it, so this must come straight after the call that failed.
std::string alcErrorText(ALCdevice* device) {
    const ALCenum err = alcGetError(device);
    const ALCchar* text = alcGetString(device, err);
    return text ? text : "unknown error";
}

// OpenAL's space is right-handed: the engine's +Z forward is its -Z.
void toAl(vec3 v, ALfloat* out) {
    out[0] = v.x;
    out[1] = v.y;
    // A point 5 ahead, (0, 0, 5), becomes (0, 0, -5).
    out[2] = -v.z;
}

// Finishes a device: a context made current, placed sources fading as distanceGain says.
bool finishOpen(OpenAlBackend::Impl& impl, const ALCint* attributes, std::string* why) {
    impl.context = alcCreateContext(impl.device, attributes);
    if (!impl.context) {
        if (why) *why = "cannot create an OpenAL context: " + alcErrorText(impl.device);
        return false;
    }
    if (!alcMakeContextCurrent(impl.context)) {
        if (why) *why = "cannot make the OpenAL context current: " + alcErrorText(impl.device);
        return false;
    }
    // The model's gain is reference / (reference + rolloff * (distance - reference)), with the
    // distance clamped. At rolloff 1, a reference of 2 and a distance of 8 give 2 / (2 + 6) =
    // 0.25, as distanceGain does; at the rolloff of 0 that flat channels have, the gain is 1.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // ALC_CONNECTED may be queried only where this extension exists, so update relies on the
    // answer.
    impl.canSeeDisconnect = alcIsExtensionPresent(impl.device, "ALC_EXT_disconnect") == ALC_TRUE;
    return true;
}

}  // namespace

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(std::string* why, const char* deviceName) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(deviceName);
    if (!impl->device) {
        if (why)
            *why =
                std::string("cannot open the ") +
                (deviceName ? std::string("OpenAL device \"") + deviceName + "\"" : "default OpenAL device");
        return nullptr;
    }
    if (!finishOpen(*impl, nullptr, why)) return nullptr;
    const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    log::info(std::string("audio: OpenAL device \"") + (name ? name : "?") + "\"");
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::openLoopback(int sampleRate, std::string* why, bool stereo) {
    // Loopback is an extension, so its presence is tested and its functions are fetched by name at
    // run time. The null device asks before one has been opened.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        if (why) *why = "OpenAL has no ALC_SOFT_loopback";
        return nullptr;
    }
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !supported || !render) {
        if (why) *why = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = openLoop(nullptr);
    if (!impl->device) {
        if (why) *why = "cannot open an OpenAL loopback device";
        return nullptr;
    }
    ALCint channels = ALC_MONO_SOFT;
    // Mono output is rendered directly where the device can do it. Otherwise the device renders
    // stereo and mixDown makes renderSamples fold each pair into one value, so the caller still
    // gets mono.
    if (stereo || !supported(impl->device, sampleRate, ALC_MONO_SOFT, ALC_SHORT_SOFT)) {
        channels = ALC_STEREO_SOFT;
        impl->renderChannels = 2;
        impl->mixDown = !stereo;
        if (!supported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            if (why)
                *why = "the loopback device cannot render 16-bit samples at " + std::to_string(sampleRate) +
                       " Hz";
            return nullptr;
        }
    }
    // Pairs of key and value, ended by 0. The channel count here must agree with renderChannels,
    // by which renderSamples sizes its output.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 channels,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    if (!finishOpen(*impl, attributes, why)) return nullptr;
    impl->render = render;
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

bool OpenAlBackend::isLoopback() const {
    return impl_->render != nullptr;
}

std::string OpenAlBackend::deviceName() const {
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

bool OpenAlBackend::renderSamples(int frames, std::vector<std::int16_t>& out) {
    out.clear();
    // Asking for no frames succeeds on a loopback and leaves out empty.
    if (!impl_->render || frames <= 0) return impl_->render != nullptr;
    impl_->makeCurrent();
    const auto n = static_cast<std::size_t>(frames);
    out.resize(n * static_cast<std::size_t>(impl_->renderChannels));
    impl_->render(impl_->device, out.data(), frames);
    if (impl_->mixDown) {
        // Averages in place from the front: value i is written after the pair at 2i and 2i + 1 has
        // been read, and later pairs lie further on. The sum is an int, so 30000 + 30000 does not
        // overflow before it is halved.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>((out[2 * i] + out[2 * i + 1]) / 2);
        out.resize(n);
    }
    return true;
}

ChannelId OpenAlBackend::createChannel() {
    impl_->makeCurrent();
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    // A new channel starts flat, in the same state that place gives it without a position. The two
    // distances below hold until setDistances replaces them.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(id, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(id, AL_MAX_DISTANCE, 500.0f);
    const ChannelId channel = impl_->next++;
    impl_->sources[channel] = Impl::Source{id, nullptr};
    return channel;
}

void OpenAlBackend::destroyChannel(ChannelId channel) {
    auto it = impl_->sources.find(channel);
    if (it == impl_->sources.end()) return;
    impl_->makeCurrent();
    alSourceStop(it->second.id);
    alSourcei(it->second.id, AL_BUFFER, 0);
    impl_->release(it->second.id);  // a deleted id would fail the whole resume
    alDeleteSources(1, &it->second.id);
    impl_->sources.erase(it);
}

void OpenAlBackend::setClip(ChannelId channel, const Clip* clip) {
    auto it = impl_->sources.find(channel);
    if (it == impl_->sources.end()) return;
    impl_->makeCurrent();
    // OpenAL refuses to change the buffer of a playing or paused source, hence the stop. Leaving
    // the held list keeps the end of a pause from starting the new clip unasked.
    alSourceStop(it->second.id);
    impl_->release(it->second.id);
    const ALuint buffer = clip ? impl_->bufferFor(*clip) : 0;
    alSourcei(it->second.id, AL_BUFFER, static_cast<ALint>(buffer));
    // bufferFor searches by this pointer for the sources that hold a clip's buffer.
    it->second.clip = clip;
}

void OpenAlBackend::play(ChannelId channel) {
    const auto* s = impl_->source(channel);
    if (!s) return;
    if (!impl_->paused) {
        alSourcePlay(s->id);  // restarts a playing source
        return;
    }
    // From the start when the pause lifts.
    alSourceRewind(s->id);
    // Removed before it is added, so that playing twice during one pause leaves a single entry.
    impl_->release(s->id);
    impl_->held.push_back(s->id);
}

void OpenAlBackend::stop(ChannelId channel) {
    if (const auto* s = impl_->source(channel)) {
        alSourceStop(s->id);
        impl_->release(s->id);
    }
}

void OpenAlBackend::setVolume(ChannelId channel, float volume) {
    // OpenAL rejects a negative gain and would keep the old one; here it becomes silence.
    if (const auto* s = impl_->source(channel)) alSourcef(s->id, AL_GAIN, std::max(0.0f, volume));
}

void OpenAlBackend::setPitch(ChannelId channel, float pitch) {
    // OpenAL 1.1 wants a pitch above zero, so a pitch of 0 plays at 1/64 speed instead of being
    // refused.
    if (const auto* s = impl_->source(channel)) alSourcef(s->id, AL_PITCH, std::max(1.0f / 64.0f, pitch));
}

void OpenAlBackend::setLooping(ChannelId channel, bool looping) {
    if (const auto* s = impl_->source(channel)) alSourcei(s->id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void OpenAlBackend::place(ChannelId channel, const std::optional<vec3>& position) {
    const auto* s = impl_->source(channel);
    if (!s) return;
    ALfloat at[3] = {0.0f, 0.0f, 0.0f};
    if (position) toAl(*position, at);
    // A flat sound sits on the listener, and no distance model touches it.
    alSourcei(s->id, AL_SOURCE_RELATIVE, position ? AL_FALSE : AL_TRUE);
    alSourcefv(s->id, AL_POSITION, at);
    alSourcef(s->id, AL_ROLLOFF_FACTOR, position ? 1.0f : 0.0f);
}

void OpenAlBackend::setDistances(ChannelId channel, float minDistance, float maxDistance) {
    if (const auto* s = impl_->source(channel)) {
        alSourcef(s->id, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(s->id, AL_MAX_DISTANCE, maxDistance);
    }
}

void OpenAlBackend::setListener(const Listener& listener) {
    impl_->makeCurrent();
    ALfloat at[3];
    toAl(listener.position, at);
    alListenerfv(AL_POSITION, at);
    // Six floats, forward and then up, mirrored in z like positions. Neither vector may be zero,
    // since normalizing divides by its length.
    ALfloat orientation[6];
    toAl(glm::normalize(listener.forward), orientation);
    toAl(glm::normalize(listener.up), orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

bool OpenAlBackend::isPlaying(ChannelId channel) const {
    const auto* s = impl_->source(channel);
    if (!s) return false;
    // OpenAL does not report a held source as playing, so the list answers: a sound waiting for
    // the resume counts as playing.
    if (impl_->paused) return std::find(impl_->held.begin(), impl_->held.end(), s->id) != impl_->held.end();
    ALint state = AL_STOPPED;
    alGetSourcei(s->id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenAlBackend::update(float realDt) {
    // OpenAL moves the sounds on by itself, so the one job here is to notice a lost device. A
    // loopback has none to lose, and a loss is reported once.
    if (!impl_->canSeeDisconnect || impl_->reportedDisconnect || impl_->render) return;
    impl_->sinceConnectionCheck += realDt;
    // Gathers time so that the device is asked about once a second: with steps of 0.25 s, on each
    // fourth call.
    if (impl_->sinceConnectionCheck < 1.0f) return;
    impl_->sinceConnectionCheck = 0.0f;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
    if (!connected) {
        impl_->reportedDisconnect = true;
        log::warn("audio: the sound device was disconnected; sounds are silent from now on");
    }
}

namespace {

// emscripten's OpenAL (3.1.6) hands its vector calls a source's name where they want the source:
// alSourcePausev pauses nothing there and alSourcePlayv throws. In the browser the sources go one at
// a time; elsewhere together, so that none sounds on while the next is paused.
void pauseSources(const std::vector<ALuint>& ids) {
#ifdef __EMSCRIPTEN__
    for (ALuint id : ids) alSourcePause(id);
#else
    alSourcePausev(static_cast<ALsizei>(ids.size()), ids.data());
#endif
}

void playSources(const std::vector<ALuint>& ids) {
#ifdef __EMSCRIPTEN__
    for (ALuint id : ids) alSourcePlay(id);
#else
    alSourcePlayv(static_cast<ALsizei>(ids.size()), ids.data());
#endif
}

}  // namespace

void OpenAlBackend::setPaused(bool paused) {
    Impl& w = *impl_;
    if (paused == w.paused) return;
    w.paused = paused;
    w.makeCurrent();
    if (paused) {
        // The list is empty here, as the last resume cleared it. Sources that have ended or were
        // stopped are left out, so the resume does not start them again.
        for (const auto& [channel, source] : w.sources) {
            ALint state = AL_STOPPED;
            alGetSourcei(source.id, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) w.held.push_back(source.id);
        }
        if (!w.held.empty()) pauseSources(w.held);
        return;
    }
    // Paused ones play on, rewound ones start; those stopped meanwhile left the list.
    if (!w.held.empty()) playSources(w.held);
    // Left in place, these entries would be started again at the end of the next pause, even if
    // their sounds had ended by then.
    w.held.clear();
}

}  // namespace eng::audio
