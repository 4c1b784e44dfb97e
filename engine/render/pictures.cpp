/*
 * Loads PNG files on demand and packs them left to right into shelves of one square atlas, top to
 * bottom. A lookup tries the loaded entries, then the names known to fail, and only then the disk.
 * Space once given to a picture is not given back.
 */
#include "engine/render/pictures.h"

#include <stb_image.h>

#include <algorithm>

#include "engine/core/log.h"

namespace eng::render {

PictureAtlas::PictureAtlas(std::filesystem::path folder, bool withPixels)
    : folder_(std::move(folder)), withPixels_(withPixels) {}

const PictureAtlas::Entry* PictureAtlas::find(std::string_view name) {
    const std::string key(name);
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;
    // Remembering failures keeps a bad name from reaching the disk, and the log, again on every
    // lookup.
    if (missing_.count(key)) return nullptr;
    const Entry* e = load(key);
    if (!e) missing_[key] = true;
    return e;
}

const PictureAtlas::Entry* PictureAtlas::load(const std::string& name) {
    // Names come from content: a name that leaves the folder is no picture of ours.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        log::warn("render: '" + name + "' is not a picture name");
        return nullptr;
    }
    const std::filesystem::path file = folder_ / (name + ".png");
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = withPixels_ ? stbi_load(file.string().c_str(), &w, &h, &channels, 4) : nullptr;
    // Without pixels only the header is read; a file that is no picture fails the same way.
    const bool read =
        withPixels_ ? data != nullptr : stbi_info(file.string().c_str(), &w, &h, &channels) != 0;
    if (!read) {
        log::warn("render: cannot read the picture " + file.string() + " (" +
                  (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
        return nullptr;
    }
    const int cw = w + 2 * kPadding, ch = h + 2 * kPadding;
    // A picture that does not fit in the rest of the row opens a new shelf below the tallest
    // picture of the current one.
    if (shelfX_ + cw > kSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (cw > kSize || shelfY_ + ch > kSize) {
        stbi_image_free(data);
        log::warn("render: no room left for the picture " + file.string());
        return nullptr;
    }
    const int ax = shelfX_, ay = shelfY_;
    shelfX_ += cw;
    shelfHeight_ = std::max(shelfHeight_, ch);
    if (data && pixels_.empty()) pixels_.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    for (int y = 0; data && y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Clamping repeats the edge pixels into the padding: for a picture 64 wide, columns 0
            // and 1 of its 68 copy source column 0.
            const int sx = std::clamp(x - kPadding, 0, w - 1), sy = std::clamp(y - kPadding, 0, h - 1);
            const stbi_uc* src = data + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) +
                                         static_cast<std::size_t>(sx)) *
                                            4;
            std::uint8_t* dst =
                &pixels_[(static_cast<std::size_t>(ay + y) * kSize + static_cast<std::size_t>(ax + x)) * 4];
            const unsigned a = src[3];
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 =
            // 100.
            for (int k = 0; k < 3; ++k) dst[k] = static_cast<std::uint8_t>((src[k] * a + 127) / 255);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    if (data) {
        stbi_image_free(data);
        dirty_ = true;
    }
    constexpr float inv = 1.f / kSize;
    Entry e;
    // The coordinates leave the padding out: a picture placed at x = 0 starts at 2 / 2048.
    e.u0 = static_cast<float>(ax + kPadding) * inv;
    e.v0 = static_cast<float>(ay + kPadding) * inv;
    e.u1 = static_cast<float>(ax + kPadding + w) * inv;
    e.v1 = static_cast<float>(ay + kPadding + h) * inv;
    e.width = w;
    e.height = h;
    // References to unordered_map elements survive rehashing, so this pointer stays valid as more
    // pictures load.
    return &(entries_[name] = e);
}

}  // namespace eng::render
