/*
 * Packs signed-distance glyph pictures into one shared atlas and turns codepoints into the atlas
 * rectangles and pen offsets that text is drawn with. A glyph lookup bakes on a miss, reserves an
 * area, copies the picture in and marks the atlas dirty, so uploading belongs after a frame's
 * lookups. The Font borrows its Atlas, which must outlive it.
 */
#include "engine/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace eng::render {

Atlas::Atlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {}

// Shelf packing with a one-texel gap, so filtering does not mix neighbours. Two 64 x 64 pictures
// in an empty atlas land at (1, 1) and (66, 1); a shelf begun after them starts at y 66.
bool Atlas::place(int w, int h, int& x, int& y) {
    if (w + 2 > kSize || h + 2 > kSize) return false;
    if (shelfX_ + w + 1 > kSize) {  // next shelf
        shelfY_ += shelfHeight_ + 1;
        shelfX_ = 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > kSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void Atlas::blit(int x, int y, int w, int h, const std::uint8_t* src) {
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels_[static_cast<std::size_t>(y + row) * kSize + static_cast<std::size_t>(x)],
                    src + static_cast<std::size_t>(row) * static_cast<std::size_t>(w),
                    static_cast<std::size_t>(w));
    dirty_ = true;
}

struct Font::Info {
    stbtt_fontinfo font;
};

Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::string& path, Atlas& atlas) {
    std::unique_ptr<FontMetrics> metrics = FontMetrics::load(path);
    if (!metrics) return nullptr;
    std::unique_ptr<Font> f(new Font());
    f->metrics_ = std::move(metrics);
    f->info_ = std::make_unique<Info>();
    // stb_truetype keeps this pointer instead of copying the font, so the bytes must stay in place
    // while info_ is used.
    const unsigned char* data = f->metrics_->data().data();
    if (!stbtt_InitFont(&f->info_->font, data, stbtt_GetFontOffsetForIndex(data, 0))) return nullptr;
    f->atlas_ = &atlas;
    f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->info_->font, kBakePixels);
    return f;
}

AtlasGlyph Font::bake(std::uint32_t cp) {
    AtlasGlyph g;
    auto codepoint = static_cast<int>(cp);
    // Glyph index 0 means the font lacks the character.
    if (cp != ' ' && stbtt_FindGlyphIndex(&info_->font, codepoint) == 0) codepoint = '?';
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->font, codepoint, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline is 128 and each pixel of distance is worth 128 / 6, about 21.3: 3 pixels inside
    // gives 192, 6 outside gives 0.
    unsigned char* sdf = stbtt_GetCodepointSDF(&info_->font, scale_, codepoint, kPadding, 128,
                                               128.f / static_cast<float>(kPadding), &w, &h, &xoff, &yoff);
    if (!sdf) return g;  // blank (a space)
    int x = 0, y = 0;
    if (atlas_->place(w, h, x, y)) {
        atlas_->blit(x, y, w, h, sdf);
        constexpr float inv = 1.f / Atlas::kSize;
        g.u0 = static_cast<float>(x) * inv;
        g.v0 = static_cast<float>(y) * inv;
        g.u1 = static_cast<float>(x + w) * inv;
        g.v1 = static_cast<float>(y + h) * inv;
        g.left = static_cast<float>(xoff);
        // stb_truetype measures yoff downwards: -40 becomes a top of 40.
        g.top = static_cast<float>(-yoff);
        g.width = static_cast<float>(w);
        g.height = static_cast<float>(h);
    } else {
        static bool warned = false;
        if (!warned) log::warn("render: the glyph atlas is full; further new glyphs draw blank");
        warned = true;
    }
    stbtt_FreeSDF(sdf, nullptr);
    return g;
}

const AtlasGlyph& Font::glyph(std::uint32_t cp) {
    if (cp < 128) {
        if (!asciiBaked_[cp]) {
            ascii_[cp] = bake(cp);
            asciiBaked_[cp] = true;
        }
        return ascii_[cp];
    }
    auto it = others_.find(cp);
    // References to unordered_map elements survive rehashing, so glyphs handed out earlier stay
    // valid.
    if (it == others_.end()) it = others_.emplace(cp, bake(cp)).first;
    return it->second;
}

}  // namespace eng::render
