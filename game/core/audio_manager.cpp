/*
 * Plays the game's sounds through one surviving manager, applies the two stored mute switches, and
 * spawns effects from the scene's template registry. On awake the manager builds a source for each
 * sound record; after that, sounds are reached by name or by list position, usually through the
 * free functions, which look up the live manager on each call. The settings screen writes a switch
 * to GameConstants first and then tells the manager, whose mute methods read the stored value
 * again before touching any volume.
 */
#include "game/core/audio_manager.h"

#include "engine/core/world.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"

void AudioManager::awake() {
    for (Sound& s : sounds) {
        auto* src = gameObject().addComponent<eng::AudioSource>();
        src->setClip(s.clip.ptr);
        src->setVolume(s.volume);
        src->setPitch(s.pitch);
        // Music loops even when its record leaves `loop` unset.
        src->setLoop(s.BG || s.loop);
        src->setDistances(minDistance, maxDistance);
        s.source = src;
    }
    // A manager kept from an earlier scene wins: the newcomer removes its whole object, along with
    // the sources just added to it, so music already playing is not interrupted.
    AudioManager* live = instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().keepAcrossLoads(&gameObject());
}

// Runs after awake, which has created the sources whose volumes are set here.
void AudioManager::start() {
    if (GameConstants::GetContant(keys::Sfx) != 0) OffSound();
    else ONSound();
    if (GameConstants::GetContant(keys::Bgs) != 0) OffBGSound();
    else ONBGSound();
}

// The first match wins, so a later record with the same name can be reached only by position. The
// pointer leads into `sounds` and holds only while that list is not resized.
const Sound* AudioManager::find(std::string_view name) const {
    for (const Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

void AudioManager::Play(std::string_view name) {
    if (const Sound* s = find(name))
        if (s->source) s->source->play();
}

void AudioManager::Stop(std::string_view name) {
    if (const Sound* s = find(name))
        if (s->source) s->source->stop();
}

bool AudioManager::CheckPlay(std::string_view name) const {
    const Sound* s = find(name);
    return s && s->source && s->source->isPlaying();
}

// A position past the end gives null, which makes PlayAt do nothing.
eng::AudioSource* AudioManager::sourceAt(std::size_t index) const {
    return index < sounds.size() ? sounds[index].source.get() : nullptr;
}

void AudioManager::PlayAt(std::size_t index) {
    if (eng::AudioSource* s = sourceAt(index)) s->play();
}

void AudioManager::Play(std::string_view name, eng::vec3 where) {
    if (const Sound* s = find(name))
        if (s->source) s->source->playAt(where);
}

void AudioManager::PlayAt(std::size_t index, eng::vec3 where) {
    if (eng::AudioSource* s = sourceAt(index)) s->playAt(where);
}

void AudioManager::Place(std::string_view name, eng::vec3 where) {
    if (const Sound* s = find(name))
        if (s->source) s->source->moveTo(where);
}

std::optional<std::size_t> AudioManager::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].name == name) return i;
    return std::nullopt;
}

// Has an effect only once the stored switch is 0, so callers store the new value first. Volumes
// return to those in the records, and music is left to ONBGSound.
void AudioManager::ONSound() {
    if (GameConstants::GetContant(keys::Sfx) != 0) return;
    for (Sound& s : sounds)
        if (!s.BG && s.source) s.source->setVolume(s.volume);
}

// A switch is off whenever it is not 0, as the first frame and the settings screen read it: a
// damaged save's 2 must not play sound under a switch shown as off.
void AudioManager::OffSound() {
    if (GameConstants::GetContant(keys::Sfx) == 0) return;
    for (Sound& s : sounds)
        if (!s.BG && s.source) s.source->setVolume(0.f);
}

void AudioManager::ONBGSound() {
    if (GameConstants::GetContant(keys::Bgs) != 0) return;
    for (Sound& s : sounds)
        if (s.BG && s.source) s.source->setVolume(s.volume);
}

void AudioManager::OffBGSound() {
    if (GameConstants::GetContant(keys::Bgs) == 0) return;
    for (Sound& s : sounds)
        if (s.BG && s.source) s.source->setVolume(0.f);
}

void playSound(std::string_view name) {
    if (AudioManager* a = AudioManager::instance.get()) a->Play(name);
}
void stopSound(std::string_view name) {
    if (AudioManager* a = AudioManager::instance.get()) a->Stop(name);
}
bool isSoundPlaying(std::string_view name) {
    AudioManager* a = AudioManager::instance.get();
    return a && a->CheckPlay(name);
}
void playSoundAt(std::size_t index) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayAt(index);
}
void playSound(std::string_view name, eng::vec3 where) {
    if (AudioManager* a = AudioManager::instance.get()) a->Play(name, where);
}
void playSoundAt(std::size_t index, eng::vec3 where) {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayAt(index, where);
}
void placeSound(std::string_view name, eng::vec3 where) {
    if (AudioManager* a = AudioManager::instance.get()) a->Place(name, where);
}
std::size_t soundIndex(std::string_view name, std::size_t fallback) {
    const AudioManager* a = AudioManager::instance.get();
    if (!a || name.empty()) return fallback;
    // The fallback is returned unchecked; if it lies past the end of the list, playing it is
    // silent.
    return a->indexOf(name).value_or(fallback);
}
void startMenuMusic() {
    if (!AudioManager::instance) return;
    // A muted track still counts as playing, so it is not restarted here.
    if (!isSoundPlaying("MenuBG")) {
        stopSound("GamePlayBG");
        playSound("MenuBG");
    }
}

// ---------------------------------------------------------------------------------------------

void SettingsScript::start() {
    if (SFXImage) SFXImage->sprite = GameConstants::GetContant(keys::Sfx) != 0 ? OFFPIC : ONPIC;
    if (BGSImage) BGSImage->sprite = GameConstants::GetContant(keys::Bgs) != 0 ? OFFMPIC : ONMPIC;
    showStates();
}

void SettingsScript::showStates() {
    if (SFXState) SFXState->setText(GameConstants::GetContant(keys::Sfx) != 0 ? "OFF" : "ON");
    if (BGSState) BGSState->setText(GameConstants::GetContant(keys::Bgs) != 0 ? "OFF" : "ON");
}

void SettingsScript::SwitchSFX() {
    AudioManager* a = AudioManager::instance.get();
    if (GameConstants::GetContant(keys::Sfx) != 0) {
        // Stored before ONSound, which returns at once while the switch still reads as off.
        GameConstants::SetContant(keys::Sfx, 0);
        if (a) a->ONSound();
        if (SFXImage) SFXImage->sprite = ONPIC;
    } else {
        GameConstants::SetContant(keys::Sfx, 1);
        if (a) a->OffSound();
        if (SFXImage) SFXImage->sprite = OFFPIC;
    }
    showStates();
    // Played after the switch has taken effect: the click is heard when effects were just turned
    // on and is silent when they were just turned off.
    playSound("ButtonClick");
}

void SettingsScript::SwitchBGS() {
    AudioManager* a = AudioManager::instance.get();
    if (GameConstants::GetContant(keys::Bgs) != 0) {
        // The track is changed while music is still muted, so the volume comes back on the menu
        // music and no gameplay music is heard in between.
        if (!isSoundPlaying("MenuBG")) {
            stopSound("GamePlayBG");
            playSound("MenuBG");
        }
        GameConstants::SetContant(keys::Bgs, 0);
        if (a) a->ONBGSound();
        if (BGSImage) BGSImage->sprite = ONMPIC;
    } else {
        GameConstants::SetContant(keys::Bgs, 1);
        if (a) a->OffBGSound();
        if (BGSImage) BGSImage->sprite = OFFMPIC;
    }
    showStates();
    playSound("ButtonClick");
}

void SettingsScript::Back() {
    if (ZuvScreensManager* m = screens()) ZuvScreensManager::create(m->MainMenu);
    playSound("ButtonClick");
    world().destroy(&gameObject());
}

// ---------------------------------------------------------------------------------------------

void VFXmanager::awake() {
    VFXmanager* live = Instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
}

// `which` is a pointer to a member, so a caller names a template, such as
// &VFXmanager::HitExplosion, without holding the registry; it is resolved against the live one
// here. Callers that use the result must allow for null, which also comes back when that template
// is not set.
eng::GameObject* spawnEffect(eng::Ref<eng::GameObject> VFXmanager::*which, eng::vec3 position,
                             eng::quat rotation) {
    VFXmanager* v = VFXmanager::Instance.get();
    if (!v) return nullptr;
    const eng::Ref<eng::GameObject>& t = v->*which;
    if (!t) return nullptr;
    return v->world().instantiate(*t, position, rotation);
}
