// All sound goes through one kept AudioManager: a fixed, ordered list of named sounds, each with its
// own playback channel. Two stored switches mute effects ("SFX") and music ("BGS") by volume only, so
// muted channels keep playing. Music loops; an effect loops when its record says so (the lava's
// hiss), and plays once per call otherwise. What happens somewhere in the arena is played at its
// place and heard from the main camera, quieter with distance; music and the interface play flat.
// The settings screen flips the switches; VFXmanager is the per-scene registry of effect templates.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/graphics/material.h"
#include "engine/ui/graphic.h"

struct Sound {
    std::string name;
    eng::AssetRef<eng::AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    eng::Ref<eng::AudioSource> source;
    bool BG = false;
    bool loop = false;  // an effect that plays on until stopped
    template <class V>
    void fields(V& v) {
        v("name", name);
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("BG", BG);
        v("loop", loop);
    }
};

class AudioManager final : public eng::Component {
    ENG_COMPONENT(AudioManager)
public:
    static inline eng::Ref<AudioManager> instance;
    std::vector<Sound> sounds;
    // Placed sounds are heard at full volume this near the listener (a little over the camera's
    // distance from the player's muzzles) and no quieter than they are this far off.
    float minDistance = 30.f;
    float maxDistance = 150.f;
    template <class V>
    void fields(V& v) {
        v("sounds", sounds);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
    }

    void awake() override;
    void start() override;

    void Play(std::string_view name);
    void Stop(std::string_view name);
    bool CheckPlay(std::string_view name) const;
    // Plays the list element at `index` directly (the shot and impact sounds).
    void PlayAt(std::size_t index);
    eng::AudioSource* sourceAt(std::size_t index) const;
    // The same, heard from `where` in the arena.
    void Play(std::string_view name, eng::vec3 where);
    void PlayAt(std::size_t index, eng::vec3 where);
    // Moves a playing placed sound without restarting it.
    void Place(std::string_view name, eng::vec3 where);
    // The position of the first sound of that name; nullopt when there is none.
    std::optional<std::size_t> indexOf(std::string_view name) const;

    void ONSound();
    void OffSound();
    void ONBGSound();
    void OffBGSound();

private:
    const Sound* find(std::string_view name) const;
};

// Shorthands used all over the game: nothing happens without a live audio manager.
void playSound(std::string_view name);
void stopSound(std::string_view name);
bool isSoundPlaying(std::string_view name);
void playSoundAt(std::size_t index);
void playSound(std::string_view name, eng::vec3 where);
void playSoundAt(std::size_t index, eng::vec3 where);
void placeSound(std::string_view name, eng::vec3 where);
// The list position of `name` for playing it by position, or `fallback` when the name is empty or
// not in the list (or there is no audio manager).
std::size_t soundIndex(std::string_view name, std::size_t fallback);
// "MenuBG" unless it plays already, stopping "GamePlayBG" first (menus, the garage, settings).
void startMenuMusic();

class SettingsScript final : public eng::Component {
    ENG_COMPONENT(SettingsScript)
public:
    eng::AssetRef<eng::Sprite> ONPIC, OFFPIC, ONMPIC, OFFMPIC;
    eng::Ref<eng::Image> SFXImage, BGSImage;
    eng::Ref<eng::Text> SFXState, BGSState;  // each switch's state in words: "ON" or "OFF"
    template <class V>
    void fields(V& v) {
        v("ONPIC", ONPIC);
        v("OFFPIC", OFFPIC);
        v("ONMPIC", ONMPIC);
        v("OFFMPIC", OFFMPIC);
        v("SFXImage", SFXImage);
        v("BGSImage", BGSImage);
        v("SFXState", SFXState);
        v("BGSState", BGSState);
    }
    template <class V>
    static void methods(V& v) {
        v("SwitchSFX", &SettingsScript::SwitchSFX);
        v("SwitchBGS", &SettingsScript::SwitchBGS);
        v("Back", &SettingsScript::Back);
    }
    void start() override;
    void SwitchSFX();
    void SwitchBGS();
    void Back();

private:
    void showStates();
};

class VFXmanager final : public eng::Component {
    ENG_COMPONENT(VFXmanager)
public:
    static inline eng::Ref<VFXmanager> Instance;
    eng::Ref<eng::GameObject> HitExplosion, DeathExploision, SpecialExplosion, EnemyHit, ClickParticle,
        DestroyExplosion, BarrelExplosion, ShootFlash, Flash;
    template <class V>
    void fields(V& v) {
        v("HitExplosion", HitExplosion);
        v("DeathExploision", DeathExploision);
        v("SpecialExplosion", SpecialExplosion);
        v("EnemyHit", EnemyHit);
        v("ClickParticle", ClickParticle);
        v("DestroyExplosion", DestroyExplosion);
        v("BarrelExplosion", BarrelExplosion);
        v("ShootFlash", ShootFlash);
        v("Flash", Flash);
    }
    void awake() override;
};

// Spawns an effect template of the live registry at a position and rotation; null without one.
eng::GameObject* spawnEffect(eng::Ref<eng::GameObject> VFXmanager::*which, eng::vec3 position,
                             eng::quat rotation = eng::kIdentity);
