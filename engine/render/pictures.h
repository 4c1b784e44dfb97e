// The UI's colour pictures: PNG files of one folder (content/ui, written by tools/assets/icons.py),
// each read with stb_image the first time a sprite names it and packed into one RGBA atlas with
// premultiplied alpha, so that filtering never bleeds a transparent pixel's colour into an edge.
// No GL here: the renderer uploads pixels() whenever dirty(). An atlas without pixels places the
// same pictures at the same coordinates and reads only their sizes: enough for comparing what
// would be drawn (render::PictureWatch), for none of the memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng::render {

class PictureAtlas {
public:
    static constexpr int kSize = 2048;
    static constexpr int kPadding = 2;  // edge pixels repeated around each picture

    struct Entry {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the picture's top row
        int width = 0, height = 0;
    };

    explicit PictureAtlas(std::filesystem::path folder, bool withPixels = true);
    // The picture named `name` (the file name without ".png"), or null when it is missing, is not
    // a picture, or the atlas has no room; each such name is logged once.
    const Entry* find(std::string_view name);

    // kSize x kSize RGBA rows from the top, premultiplied; empty for an atlas without pixels.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }

private:
    const Entry* load(const std::string& name);
    std::filesystem::path folder_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, bool> missing_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool withPixels_ = true;
    bool dirty_ = false;
};

}  // namespace eng::render
