// Sound on scene objects: clips as content assets, the audio service of the world, and a playback
// channel component. Channels play in real time: pausing the game does not pause sounds.
#pragma once

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip.h"
#include "engine/core/world.h"

namespace eng {

class ContentLibrary;

// A clip in the content library (generated from content/sounds.json at start-up).
class AudioClip final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    static constexpr const char* kKindName = "audioclip";
    AssetKind kind() const override { return kKind; }
    audio::Clip clip;
    float length() const { return clip.length(); }
};

class AudioService final : public System {
public:
    explicit AudioService(std::unique_ptr<audio::AudioSystem> system) : system_(std::move(system)) {}
    audio::AudioSystem& system() { return *system_; }
    void onEndOfFrame(World& world) override { system_->update(world.time().unscaledDeltaTime()); }
    static AudioService* of(World& world) { return world.system<AudioService>(); }

private:
    std::unique_ptr<audio::AudioSystem> system_;
};

class AudioSource final : public Component {
    ENG_COMPONENT(AudioSource)
public:
    AssetRef<AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    template <class V>
    void fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
    }

    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    void play();
    void stop();
    bool isPlaying() const;
    void setClip(const AudioClip* c);
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool l);

    void awake() override;
    void onDestroy() override;

private:
    void apply();
    audio::AudioSystem* audio_ = nullptr;
    audio::ChannelId channel_ = 0;
};

// Loads content/sounds.json (recipes), synthesises every clip and adds it to the library as an
// AudioClip asset. False (with the errors in the library) when the file is broken.
bool loadSoundLibrary(ContentLibrary& content, const std::filesystem::path& recipesFile);
void registerAudioTypes();

}  // namespace eng
