// The renderer's procedural textures, by the names materials give ("grid", "tracks", "concrete",
// "terrain", ...). They are greyscale RGBA multiplied by the material colour, and tile: coordinates
// wrap.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace eng::render {

struct TextureImage {
    int size = 0;  // square, size x size; 0: no texture of that name
    std::vector<std::uint8_t> rgba;
};

// "" and "white" give a plain white texture; an unknown name gives size 0.
TextureImage makeTexture(std::string_view name);

}  // namespace eng::render
