/*
 * Combines a graphic's own alpha and touch settings with those of the canvas groups around it.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace eng {

Color Graphic::drawColor() const {
    Color c = color;
    // Colour alpha 0.8, element alpha 0.5 and one group at 0.5 give 0.2.
    c.a *= alpha * CanvasGroup::alphaOf(gameObject());
    return c;
}

bool Graphic::takesTouches() const {
    return raycastTarget && isActiveAndEnabled() && CanvasGroup::blocksRaycastsAt(gameObject());
}

}  // namespace eng
