// Tells whether the picture a world would draw now is the one already on screen, so that a window
// showing a still screen (a menu with nothing moving) can skip drawing it again. It builds the
// lists the renderer draws from (the scene's instances, lines and particles, the UI's vertices and
// clip ranges) and compares them with those of the last picture drawn. The renderer draws from
// these lists and the game area's size and place alone (the pictures it samples never change once
// loaded), so equal lists make an equal picture; anything that
// differs, down to a bit, counts as a change, except beneath a plain opaque rect over the whole
// screen (a menu's backdrop), which hides the scene and the UI under it. No GL here.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_batch.h"

namespace eng::render {

class PictureWatch {
public:
    explicit PictureWatch(const RendererSettings& settings = {});
    ~PictureWatch();
    PictureWatch(const PictureWatch&) = delete;
    PictureWatch& operator=(const PictureWatch&) = delete;

    // True when the picture for a game area of this size whose bottom left corner lies at `origin`
    // in the window, with this diagnostics line, differs from the one of the last call that
    // answered true (the first call always does). The caller draws the picture whenever this
    // answers true.
    bool changed(World& world, int width, int height, std::string_view diagnostics,
                 glm::ivec2 origin = glm::ivec2(0));

private:
    SceneDrawList scene_, shownScene_;
    UiBatch ui_;
    std::vector<UiVertex> shownVertices_;
    std::vector<UiRange> shownRanges_;
    std::size_t shownFrom_ = 0;  // the first UI vertex not hidden by a backdrop
    bool shownCovered_ = false;
    int shownWidth_ = -1, shownHeight_ = -1;
    glm::ivec2 shownOrigin_{0};
};

}  // namespace eng::render
