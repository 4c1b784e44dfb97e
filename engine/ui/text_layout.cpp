/*
 * Loads a font through stb_truetype and measures text with it. load stores metrics for a size of
 * one pixel, which the measuring methods multiply by the wanted size. breakLines cuts a string
 * into byte ranges with their widths, and textBlock places the resulting block in a rect. Strings
 * are stepped through with nextCodepoint, so widths count UTF-8 characters, not bytes.
 */
#include "engine/ui/text_layout.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"

namespace eng {

struct FontMetrics::Info {
    stbtt_fontinfo font;
};

// Defined after Info because destroying info_ needs the complete type.
FontMetrics::~FontMetrics() = default;

std::unique_ptr<FontMetrics> FontMetrics::load(const std::string& path) {
    // Opened at the end so that tellg gives the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        log::error("ui: cannot open the font " + path);
        return nullptr;
    }
    std::unique_ptr<FontMetrics> f(new FontMetrics());
    const std::streamoff size = in.tellg();
    f->data_.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(f->data_.data()), static_cast<std::streamsize>(f->data_.size()));
    // A short read ends up as empty data, so the check below covers it too.
    if (!in) f->data_.clear();
    f->info_ = std::make_unique<Info>();
    // stb_truetype keeps a pointer into data_, which must therefore stay unchanged for as long as
    // info_ is used.
    if (f->data_.empty() ||
        !stbtt_InitFont(&f->info_->font, f->data_.data(), stbtt_GetFontOffsetForIndex(f->data_.data(), 0))) {
        log::error("ui: " + path + " is not a font stb_truetype can read");
        return nullptr;
    }
    // With 2048 units per em, an advance of 1024 units becomes 0.5, or 10 pixels at size 20.
    const float perPixel = stbtt_ScaleForMappingEmToPixels(&f->info_->font, 1.f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info_->font, &ascent, &descent, &gap);
    f->ascent_ = static_cast<float>(ascent) * perPixel;
    // stb_truetype gives the descent as negative below the baseline; it is stored positive so that
    // ascent plus descent is a height.
    f->descent_ = static_cast<float>(-descent) * perPixel;
    f->lineGap_ = static_cast<float>(gap) * perPixel;
    f->unitsPerEm_ = 1.f / perPixel;
    for (std::uint32_t cp = 0; cp < 128; ++cp) f->ascii_[cp] = f->advanceUnits(cp) * perPixel;
    return f;
}

float FontMetrics::advanceUnits(std::uint32_t cp) const {
    auto codepoint = static_cast<int>(cp);
    // Glyph index 0 means the font lacks the character, which is then measured as a question mark.
    if (cp != ' ' && stbtt_FindGlyphIndex(&info_->font, codepoint) == 0) codepoint = '?';
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_->font, codepoint, &advance, &bearing);
    return static_cast<float>(advance);
}

float FontMetrics::advance(std::uint32_t cp, float pixels) const {
    if (cp < 128) return ascii_[cp] * pixels;
    return advanceUnits(cp) / unitsPerEm_ * pixels;
}

float FontMetrics::kerning(std::uint32_t a, std::uint32_t b, float pixels) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(a), static_cast<int>(b))) /
           unitsPerEm_ * pixels;
}

// Measures s as a single line; a newline gets no special treatment here.
float FontMetrics::width(std::string_view s, float pixels) const {
    float w = 0.f;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = nextCodepoint(s, i);
        if (prev) w += kerning(prev, cp, pixels);
        w += advance(cp, pixels);
        prev = cp;
    }
    return w;
}

const char* FontMetrics::uiPath(bool bold) {
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// Both faces load on the first call, and a failed load is not retried. Bold falls back to regular,
// and the result is null when that is missing too.
const FontMetrics* FontMetrics::ui(bool bold) {
    static const std::unique_ptr<FontMetrics> regular = load(uiPath(false));
    static const std::unique_ptr<FontMetrics> boldFace = load(uiPath(true));
    return bold && boldFace ? boldFace.get() : regular.get();
}

// Returns at least one line, even for empty text, and textBlock relies on that. The newline or
// space at a break belongs to neither line. A word wider than maxWidth with no space before it on
// its line is not split.
std::vector<TextLine> breakLines(const FontMetrics& f, std::string_view s, float pixels, float maxWidth) {
    std::vector<TextLine> lines;
    std::size_t begin = 0, lastSpace = std::string_view::npos;
    float width = 0.f, widthAtSpace = 0.f;
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t at = i;
        std::uint32_t cp = nextCodepoint(s, i);
        if (cp == '\n') {
            lines.push_back({begin, at, width});
            begin = i;
            width = 0.f;
            prev = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        float adv = (prev ? f.kerning(prev, cp, pixels) : 0.f) + f.advance(cp, pixels);
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        // The half pixel absorbs rounding when text just fits. With letters 10 wide, spaces 5, no
        // kerning and maxWidth 40, "aa bb" reaches 45 at the last b, so it breaks into two lines
        // of width 20.
        if (width + adv > maxWidth + 0.5f && lastSpace != std::string_view::npos && cp != ' ') {
            lines.push_back({begin, lastSpace, widthAtSpace});
            begin = lastSpace + 1;
            // Goes back to measure the carried word again from zero. Clearing lastSpace keeps the
            // same space from being used twice.
            i = begin;
            width = 0.f;
            prev = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        width += adv;
        prev = cp;
    }
    lines.push_back({begin, s.size(), width});
    return lines;
}

Rect textBlock(const FontMetrics& f, std::string_view s, float pixels, Rect r, TextAlignment align) {
    const std::vector<TextLine> lines = breakLines(f, s, pixels, r.width);
    const float block =
        f.ascent(pixels) + f.descent(pixels) + f.lineHeight(pixels) * static_cast<float>(lines.size() - 1);
    // Depends on TextAlignment's order, three columns per row: MiddleRight is 5, so column 2 and
    // row 1.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    // y grows upward. Text taller than the rect spills below it when upper, above it when lower
    // and both ways when middle.
    const float top = row == 0 ? r.y + r.height : row == 1 ? r.center().y + block * 0.5f : r.y + block;
    float widest = 0.f;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    const float x = column == 0   ? r.x
                    : column == 1 ? r.x + (r.width - widest) * 0.5f
                                  : r.x + r.width - widest;
    return Rect{x, top - block, widest, block};
}

// Needs i < s.size() and consumes at least one byte, so callers' loops end even on malformed text.
std::uint32_t nextCodepoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits. For C3 A9, extra is 1, cp starts as 3, and the next byte
    // makes it 0xE9.
    std::uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed; the next call starts with it.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    return cp;
}

}  // namespace eng
