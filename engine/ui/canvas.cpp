/*
 * Works out how canvases scale to the screen, which of them are roots and in what order they draw,
 * and what canvas groups add up to for an object. Canvases enter a process-wide list when enabled
 * and leave it when disabled or destroyed; rootCanvases filters and sorts that list on each call.
 * Group queries walk from the object up through its parents, with nothing cached.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// Enabled canvases of every world, in the order they were enabled.
std::vector<Canvas*>& enabledCanvases() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

float Canvas::scaleFactorFor(vec2 screen, vec2 reference, float match) {
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    // Interpolating the logarithms keeps the scale fair for aspect ratios on either side of the
    // reference: half-way between twice as wide and half as high is 1, not 1.25.
    float logWidth = std::log2(screen.x / reference.x);
    float logHeight = std::log2(screen.y / reference.y);
    float t = std::clamp(match, 0.f, 1.f);
    // For a 3840 x 1080 screen and a 1920 x 1080 reference the logarithms are 1 and 0: match 0
    // gives 2, match 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::expandScaleFor(vec2 screen, vec2 reference) {
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.f;
    if (screenMatchMode == ScreenMatchMode::Expand) return expandScaleFor(screenSize(), referenceResolution);
    return scaleFactorFor(screenSize(), referenceResolution, matchWidthOrHeight);
}

vec2 Canvas::screenSize() const {
    // A prototype skips the world lookup and gets the size of a default Screen.
    if (!gameObject().isPrototype())
        if (const Screen* s = world().system<Screen>())
            return vec2(static_cast<float>(s->width), static_cast<float>(s->height));
    Screen headless;
    return vec2(static_cast<float>(headless.width), static_cast<float>(headless.height));
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::rootCanvases(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : enabledCanvases())
        if (&c->world() == &world && c->isActiveAndEnabled() && c->isRoot()) out.push_back(c);
    // The sort must be stable to keep enabling order among equals: A, B, C with orders 1, 0, 1
    // come out as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::onEnable() {
    // Enabling a canvas again puts it at the end, so it then draws over others of equal order.
    enabledCanvases().push_back(this);
}
void Canvas::onDisable() {
    std::erase(enabledCanvases(), this);
}
Canvas::~Canvas() {
    // Erasing an absent pointer does nothing, so this is harmless after onDisable and otherwise
    // keeps a dangling pointer out of the list.
    std::erase(enabledCanvases(), this);
}

float CanvasGroup::alphaOf(const GameObject& object) {
    float a = 1.f;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const CanvasGroup* g : t->gameObject().getComponents<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
    return a;
}

bool CanvasGroup::interactableAt(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const CanvasGroup* g : t->gameObject().getComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

bool CanvasGroup::blocksRaycastsAt(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (const CanvasGroup* g : t->gameObject().getComponents<CanvasGroup>())
            if (g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

}  // namespace eng
