/*
 * Feeds recipe JSON to the clip library loader and checks both sides of it: broken input must be
 * refused with an error that leads to the exact spot, and valid input must give clips of the right
 * order and length. Hand-written cases go through real files and pin the wording, line and column.
 * The last test takes the game's own recipe file instead, breaks one value at a time in memory and
 * checks only that the reported path leads there. It reads that file by a relative path, so the
 * working directory must contain the content folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

// Binary mode keeps line breaks as written, so the positions in the errors match the text. The
// stream is a temporary that closes at the end of its statement, so the file is complete before
// the path is returned.
std::filesystem::path writeTemp(const std::string& name, const std::string& text) {
    const auto file = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
}

// A one-voice effect whose voice fields are `fields`, for cases that break a single value.
std::string shoot(const std::string& fields) {
    // The fields land inside the voice object, so their errors start with /clips/Shoot/voices/0.
    // The tail closes the voice, the array, the clip, the clip table and the root.
    return R"({"clips": {"Shoot": {"voices": [{)" + fields + "}]}}}";
}

std::string song(const std::string& fields) {
    // The fields follow a comma and so must not be empty. They have to bring their own tracks, or
    // the clip has none.
    return R"({"clips": {"Song": {"kind": "music", )" + fields + "}}}";
}

// One valid track with a single beat, for songs where something other than the track is wrong.
const std::string kTrack = R"("tracks": [{"wave": "square", "notes": [["C4", 1]]}])";

TEST(RecipeFile, BrokenFilesNameTheFileThePathAndTheProblem) {
    struct Case {
        // The whole file, written out byte for byte.
        std::string text;
        std::string message;  // after "<file>:<line>:<column>: " unless it starts with the line
    };
    // Lines and columns count from 1, and a missing field is reported at the object that lacks it:
    // the second case points at column 45, where the bad value starts, the third at column 3,
    // where the voice opens. Slash and tilde in a clip name appear as ~1 and ~0, as in a JSON
    // pointer. The overlong song has 4096 beats at 20 per minute, which is 4096 * 60 / 20 = 12288
    // s. In the nested case the first bracket is at column 32, so column 285 is the 254th. With
    // three objects around it, that is level 257.
    const Case cases[] = {
        {R"({"clips": {)",
         "1:12: /clips: not valid JSON (expected a key in double quotes, got the end of the file)"},
        {"{\"clips\": {\"Shoot\": {\"voices\": [\n  {\"wave\": \"sine\", \"freq\": 100, \"duration\": "
         "\"long\"}]}}}",
         R"(2:45: /clips/Shoot/voices/0/duration: expected a number from 0.001 to 60, got "long")"},
        {"{\"clips\": {\"Shoot\": {\"voices\": [\n  {\"wave\": \"sine\", \"freq\": 100}]}}}",
         "2:3: /clips/Shoot/voices/0/duration: missing"},
        {"[]", "/: expected an object, got an array"},
        {"{}", "/clips: missing"},
        {R"({"clips": {}, "music": 1})", "/music: unknown field (expected one of clips)"},
        {R"({"clips": []})", "/clips: expected an object, got an array"},
        {shoot(R"("wave": "squar", "freq": 100, "duration": 0.1)"),
         R"(/clips/Shoot/voices/0/wave: expected one of sine, square, saw, triangle, noise, crackle, got "squar")"},
        {shoot(R"("freq": 100, "duration": 0.1)"), "/clips/Shoot/voices/0/wave: missing"},
        {shoot(R"("wave": "sine", "freq": 100)"),
         "/clips/Shoot/voices/0/duration: missing (expected a number from 0.001 to 60)"},
        {shoot(R"("wave": "sine", "duration": 0.1)"), "/clips/Shoot/voices/0/freq: missing"},
        {shoot(R"("wave": "sine", "freq": 100, "duration": 0.1, "volume": "loud")"),
         R"(/clips/Shoot/voices/0/volume: expected a number from 0 to 4, got "loud")"},
        {shoot(R"("wave": "sine", "freq": 100, "duration": 0.1, "envelope": {"sustain": 1.5})"),
         "/clips/Shoot/voices/0/envelope/sustain: expected a number from 0 to 1, got 1.5"},
        {shoot(R"("wave": "sine", "freq": 100, "duration": 0.1, "envelope": {"hold": 1})"),
         "/clips/Shoot/voices/0/envelope/hold: unknown field (expected one of attack, decay, sustain, "
         "release, curve)"},
        {shoot(R"("wave": "sine", "freq": 100, "duration": 0.1, "vibrato": {"rate": 5})"),
         "/clips/Shoot/voices/0/vibrato/depth: missing"},
        {shoot(R"("wave": "sine", "freq": 30000, "duration": 0.1)"),
         "/clips/Shoot/voices/0/freq: expected a number from 1 to 20000, got 30000"},
        {shoot(R"("wave": "sine", "freq": 100, "duration": 0.1, "wav": "sine")"),
         "/clips/Shoot/voices/0/wav: unknown field"},
        {shoot(R"("wave": "noise", "duration": 0.1, "lowpassEnd": 300)"),
         "/clips/Shoot/voices/0/lowpassEnd: needs a lowpass cutoff"},
        {shoot(R"("wave": "noise", "duration": 0.1, "freqEnd": 300)"),
         "/clips/Shoot/voices/0/freqEnd: needs a freq"},
        {R"({"clips": {"Shoot": {"voices": []}}})",
         "/clips/Shoot/voices: expected a non-empty array of voices, got an array"},
        {R"({"clips": {"Shoot": {"voices": [3]}}})", "/clips/Shoot/voices/0: expected an object, got 3"},
        {R"({"clips": {"Shoot": {"tempo": 90}}})", "/clips/Shoot/tempo: unknown field"},
        {R"({"clips": {"Shoot": {"seed": -1, "voices": [{"wave": "noise", "duration": 1}]}}})",
         "/clips/Shoot/seed: expected a whole number from 0 to 4294967295, got -1"},
        {R"({"clips": {"a/b~c": {"voices": [{"wave": 1}]}}})",
         "/clips/a~1b~0c/voices/0/wave: expected one of"},
        {R"({"clips": {"Song": {"kind": "song"}}})",
         R"(/clips/Song/kind: expected one of effect, music, got "song")"},
        {song(kTrack), "/clips/Song/tempo: missing"},
        {song(R"("tempo": 90, "voices": [])"), "/clips/Song/voices: unknown field"},
        {song(R"("tempo": 90)"), "/clips/Song/tracks: missing"},
        {song(R"("tempo": 90, "tracks": [{"wave": "square", "notes": [["C4", 1], ["H4", 1]]}])"),
         R"(/clips/Song/tracks/0/notes/1/0: expected a note name such as "C4", "F#3" or "Bb2", a frequency, or "-" for a rest, got "H4")"},
        {song(R"("tempo": 90, "tracks": [{"wave": "square", "notes": [["C4"]]}])"),
         "/clips/Song/tracks/0/notes/0: expected [pitch, beats]"},
        {song(R"("tempo": 90, "tracks": [{"wave": "square", "notes": [["C4", 0]]}])"),
         "/clips/Song/tracks/0/notes/0/1: expected a number from 0.015625 to 1024, got 0"},
        {song(R"("tempo": 90, "tracks": [{"wave": "square", "notes": [[true, 1]]}])"),
         "/clips/Song/tracks/0/notes/0/0: expected a note name, a frequency or \"-\", got true"},
        {song(R"("tempo": 90, "tracks": [{"wave": "square", "notes": []}])"),
         "/clips/Song/tracks/0/notes: expected a non-empty array"},
        {song(R"("tempo": 20, "beats": 4096, )" + kTrack),
         "/clips/Song: lasts 12288 s, expected at most 120 s"},
        {R"({"clips": {"Shoot": {"voices": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}}}",
         "1:285: /clips/Shoot/voices/0/0/0/0/0/0/0/0/0/0/"},  // the first array past the depth limit
    };
    int index = 0;
    for (const Case& c : cases) {
        // A name per case, so a failure message shows which entry it came from.
        const std::string name = "broken_recipe_" + std::to_string(index++) + ".json";
        const auto file = writeTemp(name, c.text);
        std::string error;
        EXPECT_FALSE(loadClipLibrary(file, error)) << c.text;
        // The error must write the path with forward slashes on every platform, as generic_string
        // does.
        const std::string prefix = file.generic_string() + ":";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << "names the file: " << error;
        EXPECT_TRUE(std::regex_search(error.substr(prefix.size()), std::regex("^[0-9]+:[0-9]+: /")))
            << "a line, a column and a path: " << error;
        // Starts after the prefix, so the file's own name can't supply the match. The message may
        // be any part of the rest, which lets long errors be checked by their beginning.
        EXPECT_NE(error.find(c.message, prefix.size()), std::string::npos)
            << "got:  " << error << "\nwant: " << c.message;
        std::filesystem::remove(file);
    }
}

TEST(RecipeFile, MissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(loadClipLibrary("content/no_such_sounds.json", error));
    // Compared in full: with nothing read there is no line, column or JSON path to report.
    EXPECT_EQ(error, "content/no_such_sounds.json: cannot open the file");
}

TEST(RecipeFile, ValidFileGivesClipsInFileOrderWithEveryField) {
    // The names are not in alphabetical order, so a parser that sorted its keys would fail the
    // order checks below.
    const std::string text = R"({"clips": {
        "zap": {"volume": 0.5, "seed": 7, "voices": [
            {"wave": "square", "freq": 880, "freqEnd": 220, "at": 0.1, "duration": 0.2, "volume": 0.8,
             "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.05},
             "lowpass": 5000, "lowpassEnd": 500, "vibrato": {"rate": 8, "depth": 1}, "duty": 0.25}]},
        "loop": {"kind": "music", "tempo": 120, "beats": 4, "volume": 0.7, "tracks": [
            {"wave": "triangle", "slide": 0.5, "gate": 0.8, "notes": [["A4", 1], [220, 0.5], ["-", 0.5], ["rest", 1]]}]}
    }})";
    std::string error;
    // The low rate keeps the sample counts small: 0.3 s at 8000 per second is 2400 samples.
    const auto clips = parseClipLibrary(text, "inline.json", error, 8000);
    ASSERT_TRUE(clips) << error;
    ASSERT_EQ(clips->size(), 2u);
    EXPECT_EQ((*clips)[0].name, "zap");
    EXPECT_EQ((*clips)[1].name, "loop");
    EXPECT_EQ((*clips)[0].sampleRate, 8000);
    EXPECT_EQ((*clips)[0].samples.size(), 2400u) << "0.1 s offset plus 0.2 s voice";
    // Four beats at 120 per minute last 2 s. The notes add up to only three beats, so the length
    // has to come from the beats field.
    EXPECT_EQ((*clips)[1].samples.size(), 16000u) << "4 beats at 120 bpm";
    // The right length alone could be plain silence, so at least one sample must differ from zero.
    for (const Clip& c : *clips)
        EXPECT_TRUE(std::any_of(c.samples.begin(), c.samples.end(), [](std::int16_t s) { return s != 0; }))
            << c.name;
}

// Every leaf of the game's own recipes, swapped for a value of the wrong type or range, must give
// an error whose path leads to that leaf (or to the clip that would become too long), never a crash.
TEST(RecipeFile, WrongValueAnywhereInTheGameFileIsReportedAtItsPath) {
    using Json = nlohmann::ordered_json;
    std::ifstream in("content/sounds.json", std::ios::binary);
    const auto game = Json::parse(in);
    // A wrong type, values outside a range on both sides, an empty array and null.
    const Json wrong[] = {"x", -1, 1e9, Json::array(), nullptr};
    std::size_t leaf = 0;
    int checked = 0;
    for (const auto& [name, recipe] : game.at("clips").items()) {
        Json one;  // one clip at a time keeps each parse small
        one["clips"][name] = recipe;
        // Turns the nested recipe into a flat list of leaves, with the JSON pointer of each as its
        // key.
        const Json leaves = one.flatten();
        // For note entries, the number right after "/notes/" is the note's index, and stoi stops
        // at the next slash: "/notes/12/0" gives 12 and is skipped.
        for (const auto& [pointer, value] : leaves.items()) {
            // Long note lists are alike after their first notes.
            if (const auto at = pointer.find("/notes/");
                at != std::string::npos && std::stoi(pointer.substr(at + 7)) >= 4)
                continue;
            // The counter runs on from clip to clip and doesn't move for skipped notes, so the
            // five values are spread over all the leaves tested.
            const Json& w = wrong[leaf++ % std::size(wrong)];  // each leaf gets one wrong value, in turn
            // A fresh copy, so there is exactly one wrong value in each text parsed.
            auto broken = one;
            broken[Json::json_pointer(pointer)] = w;
            std::string error;
            if (parseClipLibrary(broken.dump(), "sounds.json", error)) {
                ADD_FAILURE() << pointer << " = " << w.dump() << " was accepted";
                continue;
            }
            std::smatch m;
            // Captures the path up to the next colon. Without a match there is nothing to compare,
            // so the test ends here.
            ASSERT_TRUE(std::regex_search(error, m, std::regex("^sounds\\.json:[0-9]+:[0-9]+: (/[^:]*): ")))
                << error;
            const std::string path = m[1];
            // The reported path must be the start of the broken leaf's pointer. That accepts an
            // error at the leaf itself or at something enclosing it: for a leaf under /clips/a,
            // the path /clips/a passes and /clips/b doesn't.
            EXPECT_EQ(pointer.rfind(path, 0), 0u) << pointer << " = " << w.dump() << " gave: " << error;
            ++checked;
        }
    }
    // Guards against passing without testing much, for example if the game file shrank or the note
    // filter skipped too many leaves.
    EXPECT_GT(checked, 400);
}

}  // namespace
}  // namespace eng::audio
