// Drawable UI elements, Image and Text. The drawn alpha is the colour's times the element alpha times
// the canvas groups' above; a graphic takes touches only while shown with raycastTarget set and no
// canvas group above letting touches through, and one that does not lets them reach what is below.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/graphics/material.h"

namespace eng {

class Graphic : public Component {
    ENG_COMPONENT(Graphic)
public:
    Color color;
    float alpha = 1.f;  // element alpha, as a canvas renderer's
    bool raycastTarget = true;

    template <class V>
    void fields(V& v) {
        v("color", color);
        v("alpha", alpha);
        v("raycastTarget", raycastTarget);
    }

    void setAlpha(float a) { alpha = a; }
    float getAlpha() const { return alpha; }
    void setColor(Color c) { color = c; }
    // The colour to draw with: alpha times the element alpha and the canvas groups' alphas.
    Color drawColor() const;
    // Shown, raycastTarget set and not let through by a canvas group.
    bool takesTouches() const;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

enum class ImageType { Simple, Filled };
inline constexpr std::string_view kImageTypeNames[] = {"Simple", "Filled"};
constexpr std::span<const std::string_view> enumNames(ImageType) {
    return kImageTypeNames;
}

enum class FillMethod { Horizontal, Vertical, Radial360 };
inline constexpr std::string_view kFillMethodNames[] = {"Horizontal", "Vertical", "Radial360"};
constexpr std::span<const std::string_view> enumNames(FillMethod) {
    return kFillMethodNames;
}

class Image final : public Graphic {
    ENG_COMPONENT(Image)
public:
    AssetRef<Sprite> sprite;  // none: a plain rectangle of the colour
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
    // 1 right, 2 top, 3 left (the fill runs clockwise).
    int fillOrigin = 0;

    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
        v("sprite", sprite);
        v("type", imageType);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillAmount", fillAmount_);
    }
    template <class V>
    static void methods(V& v) {
        v("setFillAmount", &Image::setFillAmount);
        v("setAlpha", &Image::setAlpha);
    }

    // Always in 0..1, however it was set (content, code or a NaN).
    float fillAmount() const { return clamp01(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

private:
    static float clamp01(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }
    float fillAmount_ = 1.f;
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
inline constexpr std::string_view kTextAlignmentNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",  "LowerCenter",  "LowerRight"};
constexpr std::span<const std::string_view> enumNames(TextAlignment) {
    return kTextAlignmentNames;
}

// A label. With an outline, a darker copy of the letters, thicker by `outline` canvas units and set
// a little lower, is drawn under them: it keeps light text readable over any picture.
class Text final : public Graphic {
    ENG_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;  // in canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
    float outline = 0.f;  // in canvas units; 0: none
    Color outlineColor{0.f, 0.f, 0.f, 0.55f};

    template <class V>
    void fields(V& v) {
        Graphic::fields(v);
        v("text", text);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("bold", bold);
        v("outline", outline);
        v("outlineColor", outlineColor);
    }
    template <class V>
    static void methods(V& v) {
        v("setText", &Text::setText);
        v("setAlpha", &Text::setAlpha);
    }
    void setText(std::string_view s) { text = std::string(s); }
};

}  // namespace eng
