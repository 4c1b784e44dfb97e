/*
 * Ties scene components to playback channels of the audio system. A source gets its channel in
 * awake, which pushes the public fields to it; after that each setter writes both the field and
 * the channel, so a value set earlier waits in the field until awake. Both play calls go through
 * prepare, which renders a clip still holding its recipe and hands over the new samples. The
 * loader at the end fills the content library with the clips that sources refer to.
 */
#include "engine/audio/audio_source.h"

#include "engine/content/content_library.h"
#include "engine/core/asset_type.h"
#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"

namespace eng {

// Without a main camera the listener keeps its last pose, but the system is still updated so that
// playing clips run out.
void AudioService::onEndOfFrame(World& world) {
    if (const Camera* camera = Camera::main(world)) {
        const Transform& t = camera->transform();
        system_->setListener({t.position(), t.forward(), t.up()});
    }
    system_->update(world.time().unscaledDeltaTime());
}

// The channel, the system pointer and the bound samples are left at their defaults: a copy sharing
// the channel id would destroy the original's channel along with itself.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {}

// Covers a source that goes without onDestroy, which clears both members so that the channel is
// not destroyed twice.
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

void AudioClip::render() const {
    if (!recipe) return;
    clip = audio::synthesize(clip.name, *recipe, clip.sampleRate);
    recipe.reset();
}

// The channel is given the address of the clip inside the asset, so the asset must outlive its use
// there.
void AudioSource::bind(const AudioClip* c) {
    if (!audio_) return;
    audio_->setClip(channel_, c ? &c->clip : nullptr);
    bound_ = c ? c->clip.samples.data() : nullptr;
}

void AudioSource::prepare() {
    if (!audio_ || !clip) return;
    clip->render();
    // Rendering replaces the sample buffer, so a changed address means the channel was handed the
    // old one.
    if (clip->clip.samples.data() != bound_) bind(clip.ptr);
}

void AudioSource::apply() {
    if (!audio_) return;
    bind(clip.ptr);
    audio_->setVolume(channel_, volume);
    audio_->setPitch(channel_, pitch);
    audio_->setLooping(channel_, loop);
    audio_->setDistances(channel_, minDistance, maxDistance);
}

void AudioSource::play() {
    if (!audio_) return;
    prepare();
    // Drops the place left by an earlier playAt, before playing, so that the Play event is
    // recorded as flat.
    audio_->place(channel_, std::nullopt);
    audio_->play(channel_);
}
void AudioSource::playAt(vec3 where) {
    if (!audio_) return;
    prepare();
    audio_->place(channel_, where);
    audio_->play(channel_);
}
void AudioSource::moveTo(vec3 where) {
    if (audio_) audio_->place(channel_, where);
}
void AudioSource::stop() {
    if (audio_) audio_->stop(channel_);
}
bool AudioSource::isPlaying() const {
    return audio_ && audio_->isPlaying(channel_);
}
void AudioSource::setClip(const AudioClip* c) {
    clip.ptr = c;
    bind(c);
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
void AudioSource::setDistances(float min, float max) {
    minDistance = min;
    maxDistance = max;
    if (audio_) audio_->setDistances(channel_, min, max);
}

bool loadSoundLibrary(ContentLibrary& content, const std::filesystem::path& recipesFile, bool render) {
    // Longer than this, a clip waits for its first play: the music loops, which would otherwise
    // make up most of the start-up.
    constexpr float kRenderLater = 8.0f;
    constexpr int kRate = 22050;
    std::string error;
    auto recipes = audio::loadRecipes(recipesFile, error);
    if (!recipes) {
        content.error(error);
        return false;
    }
    audio::RecipeList now;
    for (const auto& [name, recipe] : *recipes)
        if (render && audio::recipeLength(recipe) <= kRenderLater) now.emplace_back(name, recipe);
    std::vector<audio::Clip> rendered = audio::synthesizeAll(now, kRate);
    std::size_t next = 0;
    for (auto& [name, recipe] : *recipes) {
        auto asset = std::make_unique<AudioClip>();
        asset->name = name;
        // `now` keeps the order of the recipes, so one cursor pairs them. With lengths of 2, 60
        // and 3 seconds it holds the first and third; at the second the names differ, the cursor
        // waits, and that clip gets only its length.
        if (next < now.size() && now[next].first == name) {
            asset->clip = std::move(rendered[next++]);
        } else {
            asset->clip = audio::lengthOnly(name, recipe, kRate);
            if (render) asset->recipe = std::move(recipe);
        }
        content.addAsset(std::move(asset));
    }
    return true;
}

void registerAudioTypes() {
    ComponentRegistry::add<AudioSource>();
    AssetTypes::add<AudioClip>();
}

}  // namespace eng
