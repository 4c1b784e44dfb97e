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

}  // namespace

TextureImage makeTexture(std::string_view name) {
    if (name.empty() || name == "white") return paint([](float, float) { return 1.f; });
    if (name == "grid")  // one cell per tile with a thin darker rim and a faint half-line
        return paint([](float u, float v) {
            float rim = std::fmin(toLine(u), toLine(v));
            float half = std::fmin(toLine(u + 0.5f), toLine(v + 0.5f));
            return rim < 0.02f ? 0.72f : (half < 0.008f ? 0.9f : 1.f);
        });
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
