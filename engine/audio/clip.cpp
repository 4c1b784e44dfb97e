/*
 * Writes a clip as a WAV file: a 44-byte header put out field by field, then the samples. The two
 * put helpers split numbers by shifting, low byte first, so the file is little-endian whatever the
 * machine's own order.
 */
#include "engine/audio/clip.h"

#include <array>
#include <fstream>

namespace eng::audio {
namespace {

void put16(std::ofstream& out, std::uint16_t v) {
    const std::array<char, 2> b{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b.data(), b.size());
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool writeWav(const std::filesystem::path& file, const Clip& clip, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = file.generic_string() + ": cannot open for writing";
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);  // fmt chunk size
    put16(out, 1);   // PCM
    put16(out, 1);   // mono
    put32(out, rate);
    put32(out, rate * 2);  // bytes per second
    put16(out, 2);         // bytes per frame
    put16(out, 16);        // bits per sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int16_t s : clip.samples) put16(out, static_cast<std::uint16_t>(s));
    out.flush();
    // A stream that has failed stays failed, so one test after the flush covers the writes above.
    if (!out) {
        error = file.generic_string() + ": write failed";
        return false;
    }
    return true;
}

}  // namespace eng::audio
