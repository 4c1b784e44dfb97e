/*
 * Checks that an image's fill amount reads back within 0 to 1 however it was written, that element
 * and group alphas multiply into the drawn colour, and that the listed components can be found by
 * name and have a creation function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/component_type.h"
#include "engine/ui/ui_types.h"
#include "ui_fixture.h"

TEST(ImageFill, FillAmountReadsBackClampedToZeroToOne) {
    struct Case {
        float set, read;
    };
    // NaN needs a case of its own: comparisons with it are false, so a plain clamp would let it
    // through.
    const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0.f}, {1.5f, 1.f}, {1.f, 1.f}, {std::nanf(""), 0.f}};
    eng::World world;
    auto* image = world.createObject("bar")->addComponent<eng::Image>();
    for (const Case& c : cases) {
        image->setFillAmount(c.set);
        EXPECT_EQ(image->fillAmount(), c.read) << c.set;
    }
}

namespace {
// Writes one float field by name, as content loading does.
struct FloatWriter : eng::FieldVisitor {
    using eng::FieldVisitor::visit;
    std::string name;
    float value = 0;
    void visit(std::string_view n, float& f) override {
        if (n == name) f = value;
    }
};
}  // namespace

TEST(ImageFill, ContentValuesOutsideTheRangeReadBackClamped) {
    eng::World world;
    auto* image = world.createObject("bar")->addComponent<eng::Image>();
    FloatWriter w;
    w.name = "fillAmount";
    w.value = 3.f;
    // The visitor writes 3 straight into the float, past setFillAmount, so a clamp in the setter
    // alone would not be enough.
    image->type().visitFields(*image, w);
    EXPECT_EQ(image->fillAmount(), 1.f);
}

TEST(GraphicAlpha, DrawAlphaMultipliesElementAndGroupAlphas) {
    uitest::UiWorld ui;
    eng::GameObject* canvas = ui.canvas("canvas");
    eng::GameObject* panel = ui.element(canvas, "panel", {0, 0}, {100, 100}, false);
    panel->addComponent<eng::CanvasGroup>()->alpha = 0.5f;
    auto* image = ui.element(panel, "icon", {0, 0}, {10, 10})->getComponent<eng::Image>();
    image->color = eng::Color{1, 0, 0, 0.8f};
    image->setAlpha(0.5f);
    // 0.8 from the colour, 0.5 from setAlpha and 0.5 from the group multiply to 0.2.
    EXPECT_FLOAT_EQ(image->drawColor().a, 0.2f);
    EXPECT_EQ(image->color.a, 0.8f);  // the colour itself is untouched
}

TEST(UiTypes, ContentCanNameEveryUiComponent) {
    // Registration comes first, as the lookups below go by name.
    eng::registerUiTypes();
    eng::registerInputTypes();
    for (const char* name : {"RectTransform", "Canvas", "CanvasGroup", "RectMask", "Image", "Text", "Button",
                             "ScrollRect", "PointerEvents", "VirtualJoystick", "VirtualKey"}) {
        const eng::ComponentType* t = eng::ComponentRegistry::find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_NE(t->create, nullptr) << name;
    }
}
