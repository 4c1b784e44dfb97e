// Sound on scene objects: clips as content assets, the audio service of the world, and a playback
// channel component. Channels play in real time: pausing the game does not pause sounds. A source
// plays flat unless played at a place; placed sounds are heard from the main camera, which the
// service makes the listener at the end of every frame.
#pragma once

#include <memory>
#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"

namespace eng {

class ContentLibrary;

// A clip in the content library, synthesised from content/sounds.json. A long one (the music) is
// rendered when it is first played rather than at start-up: until then it has its length and keeps
// its recipe, and a source playing it renders it first.
class AudioClip final : public Asset {
public:
    static constexpr AssetKind kKind = AssetKind::AudioClip;
    static constexpr const char* kKindName = "audioclip";
    AssetKind kind() const override { return kKind; }
    mutable audio::Clip clip;
    mutable std::optional<audio::Recipe> recipe;  // still to render
    float length() const { return clip.length(); }
    void render() const;
};

class AudioService final : public System {
public:
    explicit AudioService(std::unique_ptr<audio::AudioSystem> system) : system_(std::move(system)) {}
    audio::AudioSystem& system() { return *system_; }
    void onEndOfFrame(World& world) override;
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
    float minDistance = 1.f;  // placed: full volume within this, then quieter with distance
    float maxDistance = 500.f;
    template <class V>
    void fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
    }

    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    void play();  // flat, from the start
    // From the start, heard from `where` in the world.
    void playAt(vec3 where);
    // Moves a placed sound (a loop following what makes it) without restarting it.
    void moveTo(vec3 where);
    void stop();
    bool isPlaying() const;
    void setClip(const AudioClip* c);
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool l);
    void setDistances(float min, float max);

    void awake() override;
    void onDestroy() override;

private:
    void apply();
    void bind(const AudioClip* c);
    void prepare();  // renders a clip still to render, and hands the channel its samples
    audio::AudioSystem* audio_ = nullptr;
    audio::ChannelId channel_ = 0;
    const std::int16_t* bound_ = nullptr;  // the samples the channel was handed
};

// Loads content/sounds.json (recipes), synthesises every clip (the long ones on their first play)
// and adds it to the library as an AudioClip asset. False (with the errors in the library) when the
// file is broken. Without `render` the clips have their lengths but no samples: all that logical
// playback needs, at next to no cost, for runs that hear nothing.
bool loadSoundLibrary(ContentLibrary& content, const std::filesystem::path& recipesFile, bool render = true);
void registerAudioTypes();

}  // namespace eng
