#include "engine/audio/audio_source.h"

#include "engine/audio/synth.h"
#include "engine/content/content_library.h"
#include "engine/core/asset_type.h"
#include "engine/core/game_object.h"

namespace eng {

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake) {}

AudioSource::~AudioSource() {
    if (audio_ && channel_) audio_->destroyChannel(channel_);
}

void AudioSource::awake() {
    if (AudioService* s = AudioService::of(world())) {
        audio_ = &s->system();
        channel_ = audio_->createChannel();
        apply();
        if (playOnAwake) play();
    }
}

void AudioSource::onDestroy() {
    if (audio_ && channel_) audio_->destroyChannel(channel_);
    audio_ = nullptr;
    channel_ = 0;
}

void AudioSource::apply() {
    if (!audio_) return;
    audio_->setClip(channel_, clip ? &clip->clip : nullptr);
    audio_->setVolume(channel_, volume);
    audio_->setPitch(channel_, pitch);
    audio_->setLooping(channel_, loop);
}

void AudioSource::play() {
    if (audio_) audio_->play(channel_);
}
void AudioSource::stop() {
    if (audio_) audio_->stop(channel_);
}
bool AudioSource::isPlaying() const {
    return audio_ && audio_->isPlaying(channel_);
}
void AudioSource::setClip(const AudioClip* c) {
    clip.ptr = c;
    if (audio_) audio_->setClip(channel_, c ? &c->clip : nullptr);
}
void AudioSource::setVolume(float v) {
    volume = v;
    if (audio_) audio_->setVolume(channel_, v);
}
void AudioSource::setPitch(float p) {
    pitch = p;
    if (audio_) audio_->setPitch(channel_, p);
}
void AudioSource::setLoop(bool l) {
    loop = l;
    if (audio_) audio_->setLooping(channel_, l);
}

bool loadSoundLibrary(ContentLibrary& content, const std::filesystem::path& recipesFile) {
    std::string error;
    auto clips = audio::loadClipLibrary(recipesFile, error);
    if (!clips) {
        content.error(error);
        return false;
    }
    for (audio::Clip& c : *clips) {
        auto asset = std::make_unique<AudioClip>();
        asset->name = c.name;
        asset->clip = std::move(c);
        content.addAsset(std::move(asset));
    }
    return true;
}

void registerAudioTypes() {
    ComponentRegistry::add<AudioSource>();
    AssetTypes::add<AudioClip>();
}

}  // namespace eng
