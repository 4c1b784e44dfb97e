// A clip is a mono 16-bit sound in memory, the unit every playback channel plays.
// Clips are owned by whoever loaded them and must outlive any AudioSystem they are handed to.
// A clip loaded for its length only (headless runs, which hear nothing) has no samples and gives
// its length in `frames`; a device plays such a clip as silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace eng::audio {

struct Clip {
    std::string name;
    int sampleRate = 22050;
    std::vector<std::int16_t> samples;  // mono
    std::size_t frames = 0;             // the length in samples when there are none

    std::size_t frameCount() const { return samples.empty() ? frames : samples.size(); }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frameCount()) / static_cast<float>(sampleRate) : 0.0f;
    }
};

// Writes a 16-bit mono PCM WAV file. False with a reason in error when the file cannot be written.
bool writeWav(const std::filesystem::path& file, const Clip& clip, std::string& error);

}  // namespace eng::audio
