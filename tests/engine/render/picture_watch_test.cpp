#include "engine/render/picture_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics_registry.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using namespace eng;
using render::PictureWatch;

namespace {

// A tank in front of the camera and a screen canvas with a panel and a label over it.
struct Still : ::testing::Test {
    World world;
    Screen* screen = world.addSystem(std::make_unique<Screen>());
    GraphicsRegistry& registry = GraphicsRegistry::install(world);
    GameObject* eye = world.createObject("Camera");
    GameObject* tank = world.createObject("Tank");
    GameObject* canvas = world.createObject("Canvas");
    Image* panel = nullptr;
    Text* label = nullptr;
    PictureWatch watch;

    Still() {
        eye->setTag("MainCamera");
        eye->addComponent<Camera>();
        eye->transform().setPosition({0, 2, -10});
        tank->addComponent<MeshRenderer>()->mesh = Primitive::Box;
        auto* cv = canvas->addComponent<Canvas>();
        cv->referenceResolution = {1280, 720};
        canvas->addComponent<RectTransform>();
        panel = element("Panel", {400, 200})->addComponent<Image>();
        panel->color = {0.2f, 0.3f, 0.4f, 0.9f};
        label = element("Label", {400, 100})->addComponent<Text>();
        label->fontSize = 40;
        label->text = "SETTINGS";
    }
    GameObject* element(const char* name, vec2 size) {
        GameObject* o = world.createObject(name);
        o->transform().setParent(&canvas->transform(), false);
        o->addComponent<RectTransform>()->sizeDelta = size;
        return o;
    }
    // A plain opaque image over the whole screen, beneath the panel and the label.
    Image* backdrop(float alpha) {
        GameObject* o = element("Backdrop", {0, 0});
        o->transform().setSiblingIndex(0);
        o->getComponent<RectTransform>()->stretchToParent();
        Image* image = o->addComponent<Image>();
        image->color = {0.05f, 0.06f, 0.09f, alpha};
        return image;
    }
    bool changed(int width = 1280, int height = 720, std::string_view diagnostics = {},
                 glm::ivec2 origin = glm::ivec2(0)) {
        return watch.changed(world, width, height, diagnostics, origin);
    }
};

}  // namespace

// The first picture is drawn; the same picture again is not; whatever changes in the scene, the UI,
// the size, the area's place in the window or the diagnostics line makes the next one differ, and
// once drawn it is still again.
TEST_F(Still, ASamePictureIsNotDrawnAgainAndAnyChangeIsSeen) {
    struct Change {
        const char* what;
        std::function<void(Still&)> apply;
        int width = 1280;
        const char* diagnostics = "";
        glm::ivec2 origin{0};
    } changes[] = {
        {"the tank moves",
         [](Still& s) {
             s.tank->transform().setPosition({0.01f, 0, 0});
         }},
        {"the camera turns",
         [](Still& s) {
             s.eye->transform().setRotation(eulerToQuat({0, 1, 0}));
         }},
        {"the tank is repainted",
         [](Still& s) {
             s.tank->getComponent<MeshRenderer>()->setColor({1, 0, 0, 1});
         }},
        {"the label's text", [](Still& s) { s.label->setText("SETTINGS!"); }},
        {"the panel's colour", [](Still& s) { s.panel->color.r = 0.21f; }},
        {"the panel hidden", [](Still& s) { s.panel->gameObject().setActive(false); }},
        {"the window is wider", [](Still&) {}, 1281},
        {"the frame-rate counter", [](Still&) {}, 1280, "60 fps"},
        // The same area with taller bands above and below it: the bands must be drawn anew.
        {"the area moves in the window", [](Still&) {}, 1280, "", {0, 40}},
    };
    ASSERT_TRUE(changed()) << "the first picture";
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(changed()) << "nothing moved";
        c.apply(*this);
        EXPECT_TRUE(changed(c.width, 720, c.diagnostics, c.origin));
        EXPECT_FALSE(changed(c.width, 720, c.diagnostics, c.origin)) << "drawn, and still since";
        const bool framing = c.width != 1280 || *c.diagnostics != '\0' || c.origin != glm::ivec2(0);
        EXPECT_EQ(changed(), framing) << "back to the first size and place, no diagnostics line";
    }
}

// A menu's opaque backdrop hides the scene: the tank turning behind it changes nothing on screen,
// while the UI over the backdrop still counts. A backdrop one can see through hides nothing.
TEST_F(Still, AnOpaqueBackdropHidesWhatMovesBeneathIt) {
    Image* cover = backdrop(1.f);
    ASSERT_TRUE(changed());
    tank->transform().setPosition({1, 0, 0});
    EXPECT_FALSE(changed()) << "the tank moved behind the backdrop";
    label->setText("LEVEL 2");
    EXPECT_TRUE(changed()) << "the label over it changed";
    cover->color.a = 0.6f;
    EXPECT_TRUE(changed());
    tank->transform().setPosition({2, 0, 0});
    EXPECT_TRUE(changed()) << "the tank shows through a dimming backdrop";
    cover->color.a = 1.f;
    cover->getComponent<RectTransform>()->sizeDelta = {-2, 0};  // a pixel short of each side
    EXPECT_TRUE(changed());
    tank->transform().setPosition({3, 0, 0});
    EXPECT_TRUE(changed()) << "a backdrop that leaves an edge open hides nothing";
}
