// The game's clips as content: rendered at load, or for the long ones at their first play, and
// heard through a source on a scene object like any other.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/openal_backend.h"
#include "engine/content/content_library.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// Tune's notes fill four beats, but its 24 beats at 120 a minute give 24 * 60 / 120 = 12 seconds.
// Blip lasts 0.2 s, so the two clips get the two different treatments at load.
constexpr const char* kRecipes = R"({"clips": {
    "Blip": {"voices": [{"wave": "sine", "freq": 660, "duration": 0.2, "volume": 0.5}]},
    "Tune": {"kind": "music", "tempo": 120, "beats": 24, "tracks": [
        {"wave": "triangle", "volume": 0.5, "notes": [["C4", 1], ["E4", 1], ["G4", 2]]}]}
}})";

std::filesystem::path recipesFile() {
    const auto file = std::filesystem::path(::testing::TempDir()) / "sound_library_test.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is handed out.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << kRecipes;
    return file;
}

TEST(SoundLibrary, LongClipsWaitForTheirFirstPlayAndAreHeardThen) {
    registerAudioTypes();
    ContentLibrary content;
    ASSERT_TRUE(loadSoundLibrary(content, recipesFile()));
    const AudioClip* blip = content.asset<AudioClip>("Blip");
    const AudioClip* tune = content.asset<AudioClip>("Tune");
    ASSERT_TRUE(blip && tune);
    EXPECT_FALSE(blip->clip.samples.empty()) << "a short clip is rendered at load";
    EXPECT_TRUE(tune->clip.samples.empty()) << "a long one waits";
    EXPECT_FLOAT_EQ(tune->length(), 12.0f) << "but knows its length";

    std::string why;
    auto backend = audio::OpenAlBackend::openLoopback(22050, &why);
    ASSERT_TRUE(backend) << why;
    // Taken before the backend is moved away. The world's audio service owns the device from then
    // on, so this pointer is good only while the world lives.
    audio::OpenAlBackend* device = backend.get();
    World world;
    world.addSystem(std::make_unique<AudioService>(std::make_unique<audio::AudioSystem>(std::move(backend))));
    auto* source = world.createObject("Speaker")->addComponent<AudioSource>();
    source->setClip(tune);
    source->play();
    std::vector<std::int16_t> out;
    // 2205 frames at 22050 Hz are the first 0.1 s, well inside the opening C4, which has a beat of
    // 0.5 s.
    ASSERT_TRUE(device->renderSamples(2205, out));
    int peak = 0;
    for (std::int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "rendered on its first play, and heard";

    std::string error;
    const auto all = audio::loadClipLibrary(recipesFile(), error);
    ASSERT_TRUE(all) << error;
    // Tune is last both in the file and by name, so it is the clip at the back. The pointer
    // fetched before playing sees the samples because they were filled into the same asset.
    EXPECT_EQ(tune->clip.samples, all->back().samples) << "the same samples as rendering it at once";
    EXPECT_FALSE(tune->recipe);
}

TEST(SoundLibrary, ARunThatHearsNothingLoadsLengthsOnly) {
    registerAudioTypes();
    ContentLibrary content;
    // With false as the last argument even Blip stays without samples, though it was rendered at
    // load above.
    ASSERT_TRUE(loadSoundLibrary(content, recipesFile(), false));
    for (const char* name : {"Blip", "Tune"}) {
        const AudioClip* c = content.asset<AudioClip>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->clip.samples.empty()) << name;
        EXPECT_FALSE(c->recipe) << name << ": nothing will ever render it";
        EXPECT_GT(c->length(), 0.1f) << name;
    }
}

}  // namespace
}  // namespace eng
