// Canvases and canvas groups. A Canvas makes its object the root of a UI tree, screen space (scaled
// from its reference resolution to the screen, takes touches) or world space (its own units, placed
// by its Transform, no touches); a CanvasGroup applies alpha, interactable, blocksRaycasts below it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class World;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
inline constexpr std::string_view kRenderModeNames[] = {"ScreenSpaceOverlay", "WorldSpace"};
constexpr std::span<const std::string_view> enumNames(RenderMode) {
    return kRenderModeNames;
}

// How a screen-space canvas scales its reference resolution to the screen. MatchWidthOrHeight
// follows the width, the height or a blend of both (matchWidthOrHeight); Expand scales by the
// smaller ratio, so the whole reference resolution always fits and a screen of another shape only
// adds room on the sides or above and below.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
inline constexpr std::string_view kScreenMatchModeNames[] = {"MatchWidthOrHeight", "Expand"};
constexpr std::span<const std::string_view> enumNames(ScreenMatchMode) {
    return kScreenMatchModeNames;
}

class Canvas final : public Component {
    ENG_COMPONENT(Canvas)
public:
    vec2 referenceResolution{1920.f, 1080.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0: scale with the width, 1: with the height, log-lerped between
    int sortingOrder = 0;             // higher draws over lower and takes touches first
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

    template <class V>
    void fields(V& v) {
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("sortingOrder", sortingOrder);
        v("renderMode", renderMode);
    }

    // Screen pixels per canvas unit (1 for a world-space canvas).
    float scaleFactor() const;
    static float scaleFactorFor(vec2 screen, vec2 reference, float match);
    static float expandScaleFor(vec2 screen, vec2 reference);
    // The screen's size in pixels: the world's Screen, or the headless 1280 x 720 without one.
    vec2 screenSize() const;
    // Outermost: no canvas above it. Only outermost canvases are roots of layout and drawing; a canvas
    // under another one is laid out and drawn as a plain element of the outer one.
    bool isRoot() const;

    // The enabled root canvases of a world in drawing order, the last drawn on top: by sortingOrder,
    // equal orders in the order they were enabled.
    static std::vector<Canvas*> rootCanvases(const World& world);

    void onEnable() override;
    void onDisable() override;
    ~Canvas() override;
};

class CanvasGroup final : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    template <class V>
    void fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }
    void setAlpha(float a) { alpha = a; }
    template <class V>
    static void methods(V& v) {
        v("setAlpha", &CanvasGroup::setAlpha);
    }

    // What the enabled groups on an object and above it allow.
    static float alphaOf(const GameObject& object);
    static bool interactableAt(const GameObject& object);
    static bool blocksRaycastsAt(const GameObject& object);
};

// Clips its subtree to its rect: descendants outside it are neither drawn nor touched (a scroll
// view's viewport).
class RectMask final : public Component {
    ENG_COMPONENT(RectMask)
};

}  // namespace eng
