// The sound synthesiser: the game ships no recorded audio, every clip is rendered from a recipe
// (layered oscillator voices, or a note sequence for music). Rendering is deterministic: the same
// recipe, name and sample rate always give the same samples. Loops (music, and effects given a
// loop length) are seamless: what sounds past the loop's end wraps round onto its start, so the
// last sample flows into the first as if the loop had been playing for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/clip.h"

namespace eng::audio {

// Crackle is sparse random clicks, `freq` of them a second: debris, fire, sizzle.
enum class Wave { Sine, Square, Saw, Triangle, Noise, Crackle };

// Level over a voice's life: up to 1 in `attack`, down to `sustain` in `decay`, held, then to 0 in
// the last `release` seconds of the voice. When the three phases are longer than the voice they
// are shortened in proportion. `curve` bends the decay and the release: 1 is a straight line,
// above 1 the level falls fast at first and then tails off, as struck and exploding things do.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.8f;  // 0..1
    float release = 0.05f;
    float curve = 1.0f;
};

struct Vibrato {
    float rate = 0.0f;   // Hz
    float depth = 0.0f;  // semitones either way
};

// One oscillator. For noise, `freq` is how often a new random value is drawn (the sample rate
// when 0), so a falling freq gives a darkening rumble. Glides (freq to freqEnd, the filters to
// their ends) are exponential and take `sweep` seconds, or the whole voice when it is 0; then they
// hold, which is how a thump drops in pitch and stays low.
struct Voice {
    Wave wave = Wave::Sine;
    float freq = 440.0f;
    float freqEnd = 0.0f;   // 0: no glide
    float sweep = 0.0f;     // seconds the glides take; 0: the voice's duration
    float offset = 0.0f;    // seconds into the clip where the voice starts
    float duration = 0.2f;  // seconds, release included
    Envelope envelope;
    float volume = 1.0f;
    float lowPass = 0.0f;     // cutoff in Hz, 0: no filter (12 dB per octave)
    float lowPassEnd = 0.0f;  // 0: fixed cutoff; otherwise the cutoff glides to this
    float resonance = 0.0f;   // 0..0.95: how much the low-pass rings at its cutoff
    float highPass = 0.0f;    // cutoff in Hz, 0: no filter (12 dB per octave)
    float highPassEnd = 0.0f;
    Vibrato vibrato;
    float duty = 0.5f;   // square waves: fraction of the period spent high
    float drive = 0.0f;  // saturation after the envelope: 0 is clean, 10 is near a square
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
    float gate = 0.9f;   // fraction of its beats a note is held; the release rings on after
    std::vector<Note> notes;
};

// A small room after the mix: a few early reflections, then a tail that falls by 60 dB in `time`.
// A one-shot clip grows by `time` so that its tail is heard out; a loop's tail wraps round.
struct Reverb {
    float mix = 0.0f;        // 0: none; the share of the tail in the output
    float time = 1.0f;       // seconds
    float damp = 6000.0f;    // Hz: the tail darkens above this
    float predelay = 0.01f;  // seconds before the first reflection
};

struct Recipe {
    enum class Kind { Effect, Music };
    Kind kind = Kind::Effect;
    float volume = 1.0f;
    std::uint32_t seed = 1;     // noise seed, mixed with the clip name
    std::vector<Voice> voices;  // effects
    float loop = 0.0f;          // effects: 0 for a one-shot, else a seamless loop of this many seconds
    float drive = 0.0f;         // saturation of the whole mix, before the reverb
    Reverb reverb;
    float tempo = 120.0f;       // music: beats per minute
    float beats = 0.0f;         // music: loop length; 0 means the longest track
    std::vector<Track> tracks;  // music
};

// Seconds of sound the recipe makes: a loop's length, or the longest voice and the reverb's tail.
float recipeLength(const Recipe& recipe);
// The number of samples synthesize gives for the recipe at that rate, without rendering them.
std::size_t recipeFrames(const Recipe& recipe, int sampleRate);
bool isLoop(const Recipe& recipe);

// Renders the recipe (at most 300 s of it). The mix is scaled down as a whole if it would clip.
Clip synthesize(std::string name, const Recipe& recipe, int sampleRate = 22050);
// The clip synthesize would give, but for its samples: its name, rate and length in frames.
Clip lengthOnly(std::string name, const Recipe& recipe, int sampleRate = 22050);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb2"; nullopt when it is not one.
std::optional<float> noteFrequency(std::string_view name);

// A recipe file (content/sounds.json):
//   {"clips": {"<name>": <effect or music>, ...}}
//   effect: {"kind": "effect" (the default), "volume": 0..4, "seed": n, "loop": s, "drive": 0..20,
//            "reverb": <reverb>, "voices": [<voice>, ...]}
//   voice:  {"wave": "sine" | "square" | "saw" | "triangle" | "noise" | "crackle",
//            "freq": Hz (noise: optional; crackle: clicks a second), "freqEnd": Hz, "sweep": s,
//            "at": s, "duration": s, "volume": 0..4,
//            "envelope": {"attack": s, "decay": s, "sustain": 0..1, "release": s, "curve": 0.1..10},
//            "lowpass": Hz, "lowpassEnd": Hz, "resonance": 0..0.95, "highpass": Hz, "highpassEnd": Hz,
//            "vibrato": {"rate": Hz, "depth": semitones}, "duty": 0..1, "drive": 0..20}
//   reverb: {"mix": 0..1, "time": s, "damp": Hz, "predelay": s}
//   music:  {"kind": "music", "tempo": bpm, "beats": loop length (optional), "volume", "seed",
//            "drive", "reverb",
//            "tracks": [{the voice fields except freq, freqEnd, at and duration; "slide", "gate",
//                        "notes": [["C4", 1], [220, 0.5], ["-", 2], ...]}]}   (pitch, beats)
// Unknown fields are errors. On bad input these return nullopt with one message naming the file,
// the JSON path and what was expected; they never throw. Clips come in file order. With `render`
// false the clips have their length (Clip::frames) but no samples: enough for logical playback.
// The recipes alone, by name in file order, checked as the clip libraries check them.
using RecipeList = std::vector<std::pair<std::string, Recipe>>;
std::optional<RecipeList> parseRecipes(std::string_view json, std::string_view fileLabel, std::string& error);
std::optional<RecipeList> loadRecipes(const std::filesystem::path& file, std::string& error);
// Every clip of the list, rendered a few at a time on helper threads (where there are any), the
// longest first; each clip is rendered whole on one thread, so its samples never depend on them.
std::vector<Clip> synthesizeAll(const RecipeList& recipes, int sampleRate = 22050);

std::optional<std::vector<Clip>> parseClipLibrary(std::string_view json, std::string_view fileLabel,
                                                  std::string& error, int sampleRate = 22050,
                                                  bool render = true);
std::optional<std::vector<Clip>> loadClipLibrary(const std::filesystem::path& file, std::string& error,
                                                 int sampleRate = 22050, bool render = true);

}  // namespace eng::audio
