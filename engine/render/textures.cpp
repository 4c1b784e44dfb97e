#include "engine/render/textures.h"

#include <cmath>
#include <functional>

namespace eng::render {

namespace {

constexpr int kSize = 128;

TextureImage paint(const std::function<float(float, float)>& shade) {
    TextureImage t;
    t.size = kSize;
    t.rgba.resize(static_cast<std::size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            float g = std::fmin(std::fmax(shade(u, v), 0.f), 1.f);
            auto byte = static_cast<std::uint8_t>(std::lround(g * 255.f));
            std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
            t.rgba[i] = t.rgba[i + 1] = t.rgba[i + 2] = byte;
            t.rgba[i + 3] = 255;
        }
    return t;
}

// Distance to the nearest line of a repeating unit cell, in cell units.
float toLine(float t) {
    return std::fabs(t - std::round(t));
}

// Value noise on a lattice of `cells` per side that wraps, so the texture tiles without a seam.
float latticeValue(int x, int y, int cells, unsigned seed) {
    auto wrap = [cells](int v) { return static_cast<unsigned>(((v % cells) + cells) % cells); };
    unsigned h = wrap(x) * 73856093u ^ wrap(y) * 19349663u ^ seed * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}

float smoothNoise(float u, float v, int cells, unsigned seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    fx = fx * fx * (3.f - 2.f * fx);
    fy = fy * fy * (3.f - 2.f * fy);
    float a = latticeValue(x0, y0, cells, seed), b = latticeValue(x0 + 1, y0, cells, seed);
    float c = latticeValue(x0, y0 + 1, cells, seed), d = latticeValue(x0 + 1, y0 + 1, cells, seed);
    return (a + (b - a) * fx) * (1.f - fy) + (c + (d - c) * fx) * fy;
}

// Octaves of noise from patches to grain, 0..1.
float patches(float u, float v, unsigned seed) {
    float sum = 0, weight = 0, w = 1;
    for (int cells = 4; cells <= 64; cells *= 2, w *= 0.55f) {
        sum += w * smoothNoise(u, v, cells, seed + static_cast<unsigned>(cells));
        weight += w;
    }
    return sum / weight;
}

}  // namespace

TextureImage makeTexture(std::string_view name) {
    if (name.empty() || name == "white") return paint([](float, float) { return 1.f; });
    if (name == "grid")  // one cell per tile with a thin darker rim, a faint half-line and some grain
        return paint([](float u, float v) {
            float rim = std::fmin(toLine(u), toLine(v));
            float half = std::fmin(toLine(u + 0.5f), toLine(v + 0.5f));
            float grain =
                0.84f + 0.1f * patches(u, v, 7u) +
                0.06f * latticeValue(static_cast<int>(u * kSize), static_cast<int>(v * kSize), kSize, 3u);
            return grain * (rim < 0.02f ? 0.72f : (half < 0.008f ? 0.9f : 1.f));
        });
    if (name == "concrete")  // cast panels: a seam round each, mottled surface, fine grain
        return paint([](float u, float v) {
            float seam = std::fmin(toLine(u), toLine(v)) < 0.012f ? 0.78f : 1.f;
            return seam * (0.8f + 0.2f * patches(u, v, 23u));
        });
    if (name == "terrain")  // open ground: patches of lighter and darker growth over fine grain
        return paint([](float u, float v) { return 0.62f + 0.38f * patches(u, v, 11u); });
    if (name == "tracks")  // tread plates across the belt, so that scrolling along v is visible
        return paint([](float u, float v) {
            float plate = std::fmod(v * 8.f, 1.f);
            float edge = std::fmin(u, 1.f - u);
            return (plate < 0.3f ? 0.35f : 1.f) * (edge < 0.08f ? 0.6f : 1.f);
        });
    if (name == "checker")
        return paint([](float u, float v) { return ((u < 0.5f) != (v < 0.5f)) ? 0.7f : 1.f; });
    if (name == "noise")
        return paint([](float u, float v) {
            auto h =
                static_cast<unsigned>(u * 977.f) * 73856093u ^ static_cast<unsigned>(v * 613.f) * 19349663u;
            return 0.85f + 0.15f * static_cast<float>(h % 1000u) / 1000.f;
        });
    return {};
}

}  // namespace eng::render
