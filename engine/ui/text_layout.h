// How a label's text lays out, measured without drawing it: a font's metrics (stb_truetype), the
// lines a text breaks into within a width (at explicit breaks, and at spaces where a line would
// leave its rect) and the block the lines fill in a rect by the label's alignment. The renderer
// draws text by these same lines, so a layout checked with them is the layout the screen shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class FontMetrics {
public:
    // Null (and a log line) when the file cannot be read or is not a font.
    static std::unique_ptr<FontMetrics> load(const std::string& path);
    ~FontMetrics();

    // In pixels for letters `pixels` high (the em).
    float advance(std::uint32_t codepoint, float pixels) const;
    float kerning(std::uint32_t a, std::uint32_t b, float pixels) const;
    float ascent(float pixels) const { return ascent_ * pixels; }
    float descent(float pixels) const { return descent_ * pixels; }  // below the baseline, positive
    float lineHeight(float pixels) const { return (ascent_ + descent_ + lineGap_) * pixels; }
    // Width of one line, no breaks.
    float width(std::string_view text, float pixels) const;

    // The fonts the UI draws with (DejaVu Sans and its bold, from fonts-dejavu-core), loaded once;
    // null when missing.
    static const FontMetrics* ui(bool bold);
    static const char* uiPath(bool bold);
    // The font file's bytes (the renderer bakes its glyphs from them).
    const std::vector<unsigned char>& data() const { return data_; }

private:
    FontMetrics() = default;
    struct Info;
    std::unique_ptr<Info> info_;
    std::vector<unsigned char> data_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // per pixel of em
    float unitsPerEm_ = 1;
    float ascii_[128] =
        {};  // advances of the first 128 code points, per pixel of em: labels are mostly these
    float advanceUnits(std::uint32_t codepoint) const;
};

struct TextLine {
    std::size_t begin = 0, end = 0;  // bytes of the text
    float width = 0;
};
std::vector<TextLine> breakLines(const FontMetrics& font, std::string_view text, float pixels, float width);

// Where the letters of `text` lie when drawn in `r` with this alignment: the lines' ink-free box,
// from the top of the first line's ascent to the last line's descent.
Rect textBlock(const FontMetrics& font, std::string_view text, float pixels, Rect r, TextAlignment align);

// Next code point of UTF-8 text, advancing `i`; malformed bytes read as U+FFFD.
std::uint32_t nextCodepoint(std::string_view s, std::size_t& i);

}  // namespace eng
