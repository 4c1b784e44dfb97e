// The sound synthesiser: the game ships no recorded audio, every clip is rendered at load time
// from a recipe (layered oscillator voices, or a looping note sequence for music). Rendering is
// deterministic: the same recipe, name and sample rate always give the same samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"

namespace eng::audio {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Level over a voice's life: up to 1 in `attack`, down to `sustain` in `decay`, held, then to 0 in
// the last `release` seconds of the voice. When the three phases are longer than the voice they
// are shortened in proportion.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.8f;  // 0..1
    float release = 0.05f;
};

struct Vibrato {
    float rate = 0.0f;   // Hz
    float depth = 0.0f;  // semitones either way
};

// One oscillator. For noise, `freq` is how often a new random value is drawn (the sample rate
// when 0), so a falling freq gives a darkening rumble.
struct Voice {
    Wave wave = Wave::Sine;
    float freq = 440.0f;
    float freqEnd = 0.0f;   // 0: no sweep; otherwise an exponential glide from freq over the voice
    float offset = 0.0f;    // seconds into the clip where the voice starts
    float duration = 0.2f;  // seconds, release included
    Envelope envelope;
    float volume = 1.0f;
    float lowPass = 0.0f;     // cutoff in Hz, 0: no filter (12 dB per octave)
    float lowPassEnd = 0.0f;  // 0: fixed cutoff; otherwise the cutoff glides to this
    Vibrato vibrato;
    float duty = 0.5f;  // square waves: fraction of the period spent high
};

// A rest has freq 0.
struct Note {
    float freq = 0.0f;
    float beats = 1.0f;
};

// One part of a music loop: the voice gives the sound of every note (its freq, offset and
// duration are ignored). The notes repeat until the loop is full.
struct Track {
    Voice voice;
    float slide = 1.0f;  // each note glides to freq * slide (drums: below 1)
    float gate = 0.9f;   // fraction of its beats a note sounds
    std::vector<Note> notes;
};

struct Recipe {
    enum class Kind { Effect, Music };
    Kind kind = Kind::Effect;
    float volume = 1.0f;
    std::uint32_t seed = 1;     // noise seed, mixed with the clip name
    std::vector<Voice> voices;  // effects
    float tempo = 120.0f;       // music: beats per minute
    float beats = 0.0f;         // music: loop length; 0 means the longest track
    std::vector<Track> tracks;  // music
};

// Seconds of sound the recipe makes (the longest voice, or the music loop).
float recipeLength(const Recipe& recipe);

// Renders the recipe (at most 300 s of it). The mix is scaled down as a whole if it would clip.
Clip synthesize(std::string name, const Recipe& recipe, int sampleRate = 22050);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb2"; nullopt when it is not one.
std::optional<float> noteFrequency(std::string_view name);

// A recipe file (content/sounds.json):
//   {"clips": {"<name>": <effect or music>, ...}}
//   effect: {"kind": "effect" (the default), "volume": 0..4, "seed": n, "voices": [<voice>, ...]}
//   voice:  {"wave": "sine" | "square" | "saw" | "triangle" | "noise", "freq": Hz (noise: optional),
//            "freqEnd": Hz, "at": s, "duration": s, "volume": 0..4,
//            "envelope": {"attack": s, "decay": s, "sustain": 0..1, "release": s},
//            "lowpass": Hz, "lowpassEnd": Hz, "vibrato": {"rate": Hz, "depth": semitones}, "duty": 0..1}
//   music:  {"kind": "music", "tempo": bpm, "beats": loop length (optional), "volume", "seed",
//            "tracks": [{the voice fields except freq, freqEnd, at and duration; "slide", "gate",
//                        "notes": [["C4", 1], [220, 0.5], ["-", 2], ...]}]}   (pitch, beats)
// Unknown fields are errors. On bad input these return nullopt with one message naming the file,
// the JSON path and what was expected; they never throw. Clips come in file order.
std::optional<std::vector<Clip>> parseClipLibrary(std::string_view json, std::string_view fileLabel,
                                                  std::string& error, int sampleRate = 22050);
std::optional<std::vector<Clip>> loadClipLibrary(const std::filesystem::path& file, std::string& error,
                                                 int sampleRate = 22050);

}  // namespace eng::audio
