// The UI's glyph atlas: signed-distance pictures of font glyphs (stb_truetype, baked on first use)
// and of the renderer's icon set, packed into one single-channel texture. Distances are stored so
// that 0.5 is the outline, larger inside; text and icons stay sharp at any drawn size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/text_layout.h"

namespace eng::render {

class Atlas {
public:
    static constexpr int kSize = 1024;
    Atlas();
    // A free w x h area; false when the atlas is full.
    bool place(int w, int h, int& x, int& y);
    void blit(int x, int y, int w, int h, const std::uint8_t* src);
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Set when pixels changed since the last clearDirty(), so the renderer uploads again.
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }

private:
    std::vector<std::uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    bool dirty_ = true;
};

struct AtlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates; v0 is the picture's top row
    float left = 0, top = 0;               // picture's top left from the pen, in bake pixels, y up
    float width = 0, height = 0;           // in bake pixels (0 for blank glyphs)
    float advance = 0;                     // in bake pixels
};

class Font {
public:
    static constexpr float kBakePixels = 48.f;  // em size the glyphs are baked at
    static constexpr int kPadding = 6;          // distance range, in bake pixels, either side of the outline

    // Null (and a log line) when the file cannot be read or is not a font.
    static std::unique_ptr<Font> load(const std::string& path, Atlas& atlas);
    ~Font();

    const AtlasGlyph& glyph(std::uint32_t codepoint);
    // Advances, kerning and heights, at any size (engine/ui's, which layout checks measure by).
    const FontMetrics& metrics() const { return *metrics_; }

private:
    Font() = default;
    AtlasGlyph bake(std::uint32_t codepoint);
    struct Info;
    std::unique_ptr<Info> info_;
    std::unique_ptr<FontMetrics> metrics_;
    Atlas* atlas_ = nullptr;
    float scale_ = 1;
    AtlasGlyph ascii_[128];
    bool asciiBaked_[128] = {};
    std::unordered_map<std::uint32_t, AtlasGlyph> others_;
};

// The icon glyphs Sprite::icon names ("pause", "sound_on", ...), baked into the atlas once. An
// unknown name draws a neutral placeholder disc.
class IconSet {
public:
    explicit IconSet(Atlas& atlas);
    const AtlasGlyph& icon(std::string_view name) const;
    static const std::vector<std::string>& names();

private:
    std::unordered_map<std::string, AtlasGlyph> icons_;
    AtlasGlyph unknown_;
};

using eng::nextCodepoint;  // engine/ui/text_layout.h

}  // namespace eng::render
