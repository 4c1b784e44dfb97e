// tank_synth [--out DIR] [--rate HZ] [RECIPES.json] [CLIP...]
// Renders every clip of the recipe file (content/sounds.json by default), or only the named ones,
// to DIR/<clip>.wav, and prints each clip's length and loudness and the time synthesis took.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/synth.h"

namespace {

// Hands back 2 so main can return the result directly, keeping bad arguments distinct from the 1
// used for load, lookup and write failures.
int usage() {
    std::fprintf(stderr,
                 "usage: tank_synth [--out DIR] [--rate HZ] [RECIPES.json] [CLIP...]\n"
                 "  renders clips to DIR/<clip>.wav (DIR defaults to sounds-out)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "sounds-out";
    std::filesystem::path recipes = "content/sounds.json";
    int rate = 22050;
    bool haveFile = false;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --out or --rate with no value fails the i + 1 test and falls through to the
        // "--" branch, which prints the usage.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--rate" && i + 1 < argc) {
            rate = std::atoi(argv[++i]);
            // atoi yields 0 for text that isn't a number, so the lower bound rejects that too.
            if (rate < 8000 || rate > 192000) return usage();
        } else if (arg == "-h" || arg == "--help" || arg.starts_with("--")) {
            return usage();
        } else if (!haveFile && arg.ends_with(".json")) {
            // Only the first .json argument names the recipe file; a later one is taken as a clip
            // name.
            recipes = arg;
            haveFile = true;
        } else {
            wanted.push_back(arg);
        }
    }

    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // The whole library is synthesised even when a few clips are named, so the printed time and
    // total length cover every clip.
    auto clips = eng::audio::loadClipLibrary(recipes, error, rate);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!clips) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    double seconds = 0.0;
    for (const auto& c : *clips) seconds += static_cast<double>(c.length());
    std::printf("%zu clips, %.1f s of sound, parsed and synthesised in %.1f ms\n", clips->size(), seconds,
                ms);

    // Names are checked before anything is written, so a mistyped one leaves no partial output.
    for (const std::string& name : wanted) {
        if (std::none_of(clips->begin(), clips->end(), [&](const auto& c) { return c.name == name; })) {
            std::fprintf(stderr, "%s: no clip named \"%s\"\n", recipes.generic_string().c_str(),
                         name.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const auto& clip : *clips) {
        // Output follows library order, and a name given twice is still written once.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), clip.name) == wanted.end()) continue;
        int peak = 0;
        double sum = 0.0;
        for (std::int16_t s : clip.samples) {
            // Widening to int first lets -32768 become 32768, which int16_t can't hold; it prints
            // as 100.0%.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // Summing in double matters because three full-scale squares, about 1.07e9 each,
            // already exceed a 32-bit int.
            sum += static_cast<double>(s) * s;
        }
        // An empty clip reports 0 instead of dividing by zero.
        const double rms =
            clip.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(clip.samples.size()));
        const auto file = out / (clip.name + ".wav");
        if (!eng::audio::writeWav(file, clip, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("  %-14s %6.2f s  peak %5.1f%%  rms %5.1f%%  -> %s\n", clip.name.c_str(),
                    static_cast<double>(clip.length()), 100.0 * peak / 32767.0, 100.0 * rms / 32767.0,
                    file.generic_string().c_str());
    }
    return 0;
}
