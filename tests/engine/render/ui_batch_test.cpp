/*
 * Builds small worlds of canvases, images, text, buttons and panels, has a UiBatch turn them into
 * vertices, and checks the positions, colours and order of those vertices instead of rendered
 * pixels. An image takes six vertices, so the n-th one in paint order, counting from zero, is the
 * range 6n to 6n + 6, and the tests find a layer by that index. Positions are window pixels with y
 * growing upwards. A build only takes a snapshot: time, touches and scene loads need world.step
 * first, while the batch itself remembers panels between builds so that it can fade them out.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/input/touch_input.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_batch.h"
#include "engine/services/primary_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/transition.h"

using namespace eng;
using render::UiBatch;
using render::UiVertex;

namespace {

// Starts inside out, so the first point added sets both corners. With no points it stays that way
// and its width is about -2e9, so check the vertex count before relying on a bound.
struct Box {
    vec2 lo{1e9f}, hi{-1e9f};
    void add(vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

// Takes the half-open range from..to and cuts it at the end of the vector. bounds(v, 6, 12) is the
// second image alone, and leaving out the last argument means up to the end.
Box bounds(const std::vector<UiVertex>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    Box b;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) b.add(v[i].position);
    return b;
}

struct Ui : ::testing::Test {
    World world;
    // The world owns the Screen and this is a borrowed pointer, kept so that a test can resize the
    // window. It must stay declared after world, which its initialiser uses.
    Screen* screen = world.addSystem(std::make_unique<Screen>());
    UiBatch batch{render::RendererSettings{}.regularFont, render::RendererSettings{}.boldFont};

    // The reference resolution equals the window that build() uses, so one canvas unit is one
    // pixel and the tests can state sizes and offsets in pixels.
    GameObject* canvas(int order) {
        GameObject* c = world.createObject("Canvas");
        auto* cv = c->addComponent<Canvas>();
        cv->referenceResolution = {1280, 720};
        cv->sortingOrder = order;
        c->addComponent<RectTransform>();
        return c;
    }
    // The position counts from the middle of the parent: at {300, 0} on a canvas, a 100 wide
    // element is centred on x = 940 and spans 890 to 990.
    GameObject* element(GameObject* parent, vec2 size, vec2 at = vec2(0.f)) {
        GameObject* o = world.createObject("Element");
        o->transform().setParent(&parent->transform(), false);
        auto* rt = o->addComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->setAnchoredPosition(at);
        return o;
    }
    // Replaces the vertices of the build before and does not advance the world.
    void build() { batch.build(world, {1280, 720}); }
};

}  // namespace

TEST_F(Ui, TextSitsInItsRectByAlignment) {
    ASSERT_TRUE(batch.hasFonts()) << "DejaVu fonts missing (scripts/install-deps installs fonts-dejavu-core)";
    const Rect r{100, 100, 600, 200};
    struct Case {
        TextAlignment align;
        int column, row;  // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    const Case cases[] = {{TextAlignment::UpperLeft, 0, 0},  {TextAlignment::MiddleCenter, 1, 1},
                          {TextAlignment::LowerRight, 2, 2}, {TextAlignment::UpperRight, 2, 0},
                          {TextAlignment::LowerLeft, 0, 2},  {TextAlignment::MiddleLeft, 0, 1}};
    for (const Case& c : cases) {
        // The world has no canvas, so this build leaves the vertices empty and the bounds below
        // cover this case's string alone.
        batch.build(world, {1280, 720});
        batch.text("Hello tanks", r, 40, c.align, vec4(1.f), false);
        SCOPED_TRACE(static_cast<int>(c.align));
        ASSERT_FALSE(batch.vertices().empty());
        Box b = bounds(batch.vertices());
        // The bounds are those of the glyphs' quads, which may reach past the rectangle, hence the
        // slack: 4 pixels at the sides and the top, 12 at the bottom.
        EXPECT_GE(b.lo.x, r.x - 4);
        EXPECT_LE(b.hi.x, r.x + r.width + 4);
        EXPECT_GE(b.lo.y, r.y - 12);
        EXPECT_LE(b.hi.y, r.y + r.height + 4);
        // With y upwards the top edge is r.y + r.height = 300, so the upper gap is measured from
        // there and the lower one from r.y = 100.
        float gapLeft = b.lo.x - r.x, gapRight = r.x + r.width - b.hi.x;
        float gapTop = r.y + r.height - b.hi.y, gapBottom = b.lo.y - r.y;
        if (c.column == 0) {
            EXPECT_LT(gapLeft, 10.f);
        }
        if (c.column == 1) {
            // Centring is checked by comparing the two gaps, since the width of the string depends
            // on the font.
            EXPECT_NEAR(gapLeft, gapRight, 6.f);
        }
        if (c.column == 2) {
            EXPECT_LT(gapRight, 10.f);
        }
        if (c.row == 0) {
            EXPECT_LT(gapTop, 16.f);
        }
        if (c.row == 1) {
            EXPECT_NEAR(gapTop, gapBottom, 16.f);
        }
        if (c.row == 2) {
            EXPECT_LT(gapBottom, 16.f);
        }
    }
}

TEST_F(Ui, LongTextWrapsInsideItsWidth) {
    ASSERT_TRUE(batch.hasFonts());
    const Rect r{0, 0, 300, 400};
    batch.build(world, {1280, 720});
    batch.text("drive with the left stick and aim with the right one", r, 30, TextAlignment::UpperLeft,
               vec4(1.f), false);
    Box b = bounds(batch.vertices());
    // The rectangle starts at x = 0, so its width is also its right edge.
    EXPECT_LE(b.hi.x, r.width + 2);
    // The top edge is at 400, so the lowest glyph has to reach below 400 - 90 = 310.
    EXPECT_LT(b.lo.y, r.height - 3 * 30) << "wrapped onto at least three lines";
    // Guards the test's own input: on one line the sentence is wider than 600, twice the
    // rectangle, so it cannot fit without wrapping.
    EXPECT_GT(batch.measure("drive with the left stick and aim with the right one", 30, false), r.width * 2);
}

// Canvases draw by sortingOrder whatever order they were made in; in a canvas a parent draws before
// its children.
TEST_F(Ui, CanvasesDrawBySortingOrderAndParentsFirst) {
    // Made in the opposite order to their sortingOrder, so drawing in order of creation would fail
    // here.
    GameObject* top = canvas(5);
    GameObject* bottom = canvas(1);
    GameObject* a = element(top, {100, 100}, {300, 0});
    a->addComponent<Image>();
    GameObject* b = element(bottom, {100, 100}, {-300, 0});
    b->addComponent<Image>();
    GameObject* child = element(b, {20, 20});
    child->addComponent<Image>()->color = {1, 0, 0, 1};
    build();
    ASSERT_EQ(batch.vertices().size(), 18u);
    // The lower canvas's image is centred on 640 - 300 = 340 and ends at 390, left of the middle.
    // The higher canvas's begins at 890, which tells the two apart by position.
    EXPECT_LT(bounds(batch.vertices(), 0, 6).hi.x, 640) << "the lower canvas's image first";
    EXPECT_EQ(batch.vertices()[6].color, vec4(1, 0, 0, 1)) << "then its child";
    EXPECT_GT(bounds(batch.vertices(), 12, 18).lo.x, 640) << "the higher canvas last";
}

TEST_F(Ui, HiddenTransparentAndEmptyFilledImagesDrawNothing) {
    GameObject* c = canvas(0);
    // Four separate reasons to draw nothing: zero alpha, a disabled component, an inactive object
    // and a fill amount of zero. One that slipped through would leave six vertices.
    element(c, {100, 100})->addComponent<Image>()->alpha = 0.f;
    element(c, {100, 100})->addComponent<Image>()->setEnabled(false);
    GameObject* hidden = element(c, {100, 100});
    hidden->addComponent<Image>();
    hidden->setActive(false);
    auto* empty = element(c, {100, 100})->addComponent<Image>();
    empty->imageType = ImageType::Filled;
    empty->setFillAmount(0.f);
    build();
    EXPECT_TRUE(batch.vertices().empty());
    // The same image is then filled in part, which shows that it was the amount that kept it out
    // before.
    empty->setFillAmount(0.4f);
    empty->fillMethod = FillMethod::Radial360;
    empty->fillOrigin = 2;
    build();
    // A part-filled image still takes a whole quad. How much of it shows is carried in the
    // vertices' fill: y the method, z the amount, w the origin.
    ASSERT_EQ(batch.vertices().size(), 6u);
    EXPECT_EQ(batch.vertices()[0].fill.y, 3.f) << "radial";
    EXPECT_FLOAT_EQ(batch.vertices()[0].fill.z, 0.4f);
    EXPECT_EQ(batch.vertices()[0].fill.w, 2.f);
}

TEST_F(Ui, ImagesScaleWithTheWindow) {
    GameObject* c = canvas(0);
    element(c, {128, 72}, {0, 0})->addComponent<Image>();
    batch.build(world, {1280, 720});
    Box small = bounds(batch.vertices());
    // The Screen and the size given to build are changed together so that they agree. Both sides
    // double, so the image goes from 128 to 256 pixels wide and its centre from 640 to 1280.
    screen->width = 2560;
    screen->height = 1440;
    batch.build(world, {2560, 1440});
    Box big = bounds(batch.vertices());
    EXPECT_NEAR(big.hi.x - big.lo.x, 2.f * (small.hi.x - small.lo.x), 0.5f);
    EXPECT_NEAR((big.lo.x + big.hi.x) * 0.5f, 1280.f, 0.5f) << "still centred";
}

TEST_F(Ui, WorldCanvasesFaceTheScreenWhereTheCameraSeesThemFarthestFirstUnderTheScreenUi) {
    GameObject* eye = world.createObject("Eye");
    eye->setTag("MainCamera");
    auto* camera = eye->addComponent<Camera>();  // at the origin, looking along +Z, 60 degrees
    auto worldBar = [&](vec3 at, Color color) {
        GameObject* c = world.createObject("Bar");
        auto* cv = c->addComponent<Canvas>();
        cv->renderMode = RenderMode::WorldSpace;
        c->addComponent<RectTransform>()->sizeDelta = {200, 40};  // 2 m x 0.4 m at this scale
        c->transform().setPosition(at);
        c->transform().setLocalScale(vec3(0.01f));
        GameObject* fill = element(c, {0, 0});
        // The fill takes the size of the bar, 200 x 40 units, in place of the zero size it was
        // made with.
        fill->getComponent<RectTransform>()->stretchToParent();
        fill->addComponent<Image>()->color = color;
    };
    // The nearer bar is made first, so only sorting by distance can put the farther one ahead of
    // it.
    worldBar({0, 0, 10}, {1, 0, 0, 1});
    worldBar({3, 0, 20}, {0, 1, 0, 1});
    worldBar({0, 0, -5}, {0, 0, 1, 1});  // behind the eye
    element(canvas(0), {100, 100})->addComponent<Image>()->color = {1, 1, 1, 1};
    build();
    // Two bars and the screen's image make 18. The bar behind the eye adds none.
    ASSERT_EQ(batch.vertices().size(), 18u);
    // At 10 m the view is 2 * 10 * tan(30°) = 11.55 m high, so 720 pixels give about 62.4 per
    // metre. The near bar is then about 125 x 25 pixels; the far one is 62.4 wide and centred on
    // 640 + 3 * 31.2 = 733.5.
    const float pixelsPerMetreAt10 =
        720.f / (2.f * std::tan(glm::radians(camera->fieldOfView * 0.5f))) / 10.f;
    EXPECT_EQ(batch.vertices()[0].color, vec4(0, 1, 0, 1)) << "the farther bar first";
    Box far = bounds(batch.vertices(), 0, 6);
    EXPECT_NEAR(far.hi.x - far.lo.x, pixelsPerMetreAt10, 0.5f) << "half the size at twice the distance";
    EXPECT_NEAR((far.lo.x + far.hi.x) * 0.5f, 640.f + 3.f * pixelsPerMetreAt10 / 2.f, 0.5f);
    EXPECT_EQ(batch.vertices()[6].color, vec4(1, 0, 0, 1));
    Box near = bounds(batch.vertices(), 6, 12);
    EXPECT_NEAR(near.hi.x - near.lo.x, 2.f * pixelsPerMetreAt10, 0.5f);
    EXPECT_NEAR(near.hi.y - near.lo.y, 0.4f * pixelsPerMetreAt10, 0.5f);
    EXPECT_NEAR((near.lo.y + near.hi.y) * 0.5f, 360.f, 0.5f);
    EXPECT_EQ(batch.vertices()[12].color, vec4(1, 1, 1, 1)) << "the screen's UI over the world's";
}

// A test ad covers the screen and takes every click; only its close button closes it.
TEST_F(Ui, TestAdOverlayClosesOnlyAtItsButton) {
    AdSimSettings s;
    // No waiting for initialisation or loading, and no closing by itself, so the button is the one
    // thing that can end the ad in this test.
    s.latency = 0;
    s.initDelay = 0;
    s.autoClose = false;
    auto* net = world.addSystem(std::make_unique<PrimaryAdNetwork>(s, 1));
    auto ad = net->createInterstitial(std::string(PrimaryAdNetwork::kTestInterstitialUnit));
    ad->load();
    // Loading finishes inside the frame loop even without latency, so the test steps until the ad
    // is ready, at most three times, and fails at the assertion instead of looping for ever.
    for (int i = 0; i < 3 && !ad->isLoaded(); ++i) world.step(1.f / 60);
    ASSERT_TRUE(ad->isLoaded());
    const vec2 size(1280, 720);
    EXPECT_FALSE(render::Renderer::adOverlayClick(world, {640, 360}, size))
        << "no ad up: the game gets the click";
    ad->show();
    world.step(1.f / 60);
    ASSERT_TRUE(net->currentlyShowing());
    batch.build(world, size);
    Box b = bounds(batch.vertices());
    EXPECT_LE(b.lo.x, 0.f);
    EXPECT_GE(b.hi.x, 1280.f);
    // The return value tells whether the overlay took the click, not whether it closed the ad:
    // here it is true and the ad stays.
    EXPECT_TRUE(render::Renderer::adOverlayClick(world, {640, 360}, size));
    EXPECT_TRUE(net->currentlyShowing()) << "a click beside the button keeps the ad";
    // The button's place is worked out from the window size, so pass the same size here as to
    // adOverlayClick.
    Rect close = UiBatch::adCloseButton(size);
    EXPECT_TRUE(render::Renderer::adOverlayClick(world, close.center(), size));
    // The ad is gone as soon as the click is handled, without another step.
    EXPECT_FALSE(net->currentlyShowing());
}

namespace {

// A folder with one 4 x 2 picture: its left half opaque red, its right half transparent.
struct PictureFolder {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Two of these in one process would share it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tank-pictures-" + std::to_string(::getpid()));
    PictureFolder() {
        std::filesystem::create_directories(dir);
        // Zeroed, so the right half, which the loop leaves alone, is transparent black.
        std::uint8_t px[4 * 2 * 4] = {};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                // Four bytes a pixel and four pixels a row: pixel (1, 1) starts at byte (4 + 1) *
                // 4 = 20.
                std::uint8_t* p = px + (y * 4 + x) * 4;
                p[0] = 255;
                p[3] = 255;
            }
        // The last argument is the length of a row in bytes, 4 pixels * 4.
        stbi_write_png((dir / "flag.png").string().c_str(), 4, 2, 4, px, 16);
        std::ofstream(dir / "broken.png") << "not a picture";
    }
    ~PictureFolder() { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST(UiPictures, PicturesPackPremultipliedAndKeepTheirShapeInTheirRect) {
    // Declared before the batch and the atlas that are given its path, so the files go only after
    // both of them.
    PictureFolder folder;
    UiBatch batch{render::RendererSettings{}.regularFont, render::RendererSettings{}.boldFont, folder.dir};
    // The picture could grow 100 times in width but only 50 times in height. The smaller factor
    // wins and gives 200 x 100, with 100 pixels free on either side.
    ASSERT_TRUE(batch.picture({0, 0, 400, 100}, "flag", vec4(1.f)));
    ASSERT_EQ(batch.vertices().size(), 6u);
    Box b = bounds(batch.vertices());
    EXPECT_NEAR(b.hi.x - b.lo.x, 200.f, 1e-3f) << "as large as fits, 2:1";
    EXPECT_NEAR(b.hi.y - b.lo.y, 100.f, 1e-3f);
    EXPECT_NEAR((b.lo.x + b.hi.x) * 0.5f, 200.f, 1e-3f) << "centred";
    EXPECT_EQ(batch.vertices()[0].shape.x, static_cast<float>(render::UiShape::Picture));

    const render::PictureAtlas::Entry* e = batch.pictures().find("flag");
    ASSERT_NE(e, nullptr);
    // Scales atlas coordinates from 0..1 to whole texels and reads the four bytes there.
    auto texel = [&](float u, float v) {
        const auto x = static_cast<std::size_t>(u * render::PictureAtlas::kSize);
        const auto y = static_cast<std::size_t>(v * render::PictureAtlas::kSize);
        const std::uint8_t* p = &batch.pictures().pixels()[(y * render::PictureAtlas::kSize + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(texel(e->u0, e->v0), (std::array<int, 4>{255, 0, 0, 255}));
    // u1 is the edge just past the picture, so a tiny step back is needed to land in its last
    // column.
    EXPECT_EQ(texel(e->u1 - 1e-5f, e->v0), (std::array<int, 4>{0, 0, 0, 0})) << "premultiplied";
    EXPECT_TRUE(batch.pictures().dirty());

    // Missing, unreadable and escaping names draw nothing and are looked up once.
    for (const char* name : {"nothing", "broken", "../flag"}) {
        EXPECT_FALSE(batch.picture({0, 0, 10, 10}, name, vec4(1.f))) << name;
        EXPECT_EQ(batch.pictures().find(name), nullptr) << name;
    }

    // An atlas without pixels (the picture watch's): the same places from the files' headers, the
    // same refusals, and no memory for pixels.
    render::PictureAtlas sizes(folder.dir, false);
    const render::PictureAtlas::Entry* s = sizes.find("flag");
    ASSERT_NE(s, nullptr);
    // Flag was the first picture asked of each atlas, so the same packing must give exactly the
    // same coordinates, with no tolerance.
    EXPECT_EQ(std::tie(s->u0, s->v0, s->u1, s->v1, s->width, s->height),
              std::tie(e->u0, e->v0, e->u1, e->v1, e->width, e->height));
    EXPECT_TRUE(sizes.pixels().empty());
    EXPECT_FALSE(sizes.dirty());
    for (const char* name : {"nothing", "broken", "../flag"}) EXPECT_EQ(sizes.find(name), nullptr) << name;
}

TEST_F(Ui, ButtonsShowPressedDisabledAndFocusedLooks) {
    auto sprite = std::make_unique<Sprite>();
    sprite->shape = SpriteShape::RoundedRect;
    sprite->cornerRadius = 10;
    sprite->bevel = 8;
    GameObject* c = canvas(0);
    GameObject* face = element(c, {200, 80});
    auto* image = face->addComponent<Image>();
    // The image gets a bare pointer while the test keeps ownership, so the sprite has to live
    // through every build below.
    image->sprite.ptr = sprite.get();
    image->color = {0.2f, 0.8f, 0.2f, 1.f};
    auto* button = face->addComponent<Button>();
    GameObject* label = element(face, {200, 80});
    label->addComponent<Image>()->color = {1, 1, 1, 1};  // stands for the label: it moves with the face
    auto* events = world.addSystem(std::make_unique<EventSystem>(world));
    // Uses the TouchInput the world already has, if there is one, so that the touches below go to
    // the one the world finds.
    auto* input = world.system<TouchInput>() ? world.system<TouchInput>()
                                             : world.addSystem(std::make_unique<TouchInput>());

    // Normal: shadow, lip (darker), face, gloss, then the label.
    build();
    // Layers by first vertex: shadow 0, lip 6, face 12, gloss 18, label 24. The indices below
    // depend on this order.
    ASSERT_EQ(batch.vertices().size(), 5u * 6);
    const vec4 lip = batch.vertices()[6].color, faceColour = batch.vertices()[12].color;
    EXPECT_LT(lip.g, faceColour.g) << "the lip is darker than the face";
    const Box up = bounds(batch.vertices(), 24, 30);
    const float faceTop = bounds(batch.vertices(), 12, 18).hi.y;

    // Pressed: the label shrinks about the button's middle, the face sinks.
    input->touchDown(0, {640, 360});
    // The touch reaches the button during the step, so its state is checked before the build that
    // should show it.
    world.step(1.f / 60);
    ASSERT_EQ(button->visualState(), ButtonState::Pressed);
    build();
    const Box down = bounds(batch.vertices(), 24, 30);
    EXPECT_LT(down.hi.x - down.lo.x, up.hi.x - up.lo.x);
    // The sum of both edges is twice the centre, so this says that the label shrank without moving
    // sideways.
    EXPECT_NEAR(down.lo.x + down.hi.x, up.lo.x + up.hi.x, 1e-2f);
    EXPECT_LT(bounds(batch.vertices(), 12, 18).hi.y, faceTop - 4.f) << "the face sinks";
    input->touchUp(0);
    // Lets the release arrive, so that the press does not carry over into the next look.
    world.step(1.f / 60);

    // Disabled: everything greyed and fainter, the label too.
    button->interactable = false;
    // No step is needed: the look follows interactable at the next build.
    build();
    const vec4 grey = batch.vertices()[12].color;
    // Red and green were 0.2 and 0.8 in the image's own colour, so coming within 0.08 of each
    // other means the tint has gone.
    EXPECT_NEAR(grey.r, grey.g, 0.08f) << "no green left";
    EXPECT_LT(batch.vertices()[24].color.a, 1.f);

    // Focused by the game (not by a touch): a ring around it.
    button->interactable = true;
    events->setSelectedGameObject(face);
    ASSERT_EQ(button->visualState(), ButtonState::Focused);
    build();
    // The ring comes first and moves the other layers up by six, which puts the face at 18 instead
    // of 12.
    ASSERT_EQ(batch.vertices().size(), 6u * 6);
    const Box ring = bounds(batch.vertices(), 0, 6);
    EXPECT_LT(ring.lo.x, bounds(batch.vertices(), 18, 24).lo.x) << "the ring lies around the face";
}

TEST_F(Ui, AnOutlinedLabelDrawsItsOutlineUnderTheLetters) {
    ASSERT_TRUE(batch.hasFonts());
    GameObject* c = canvas(0);
    auto* label = element(c, {400, 80})->addComponent<Text>();
    label->text = "GO";
    label->fontSize = 40;
    build();
    const std::size_t plain = batch.vertices().size();
    label->outline = 4;
    build();
    // The letters are drawn twice: the first half of the vertices is the outline and the second
    // half, from index plain, the letters over it.
    ASSERT_EQ(batch.vertices().size(), plain * 2);
    EXPECT_GT(batch.vertices()[0].fill.x, 0.f) << "the outline's edge lies out of the letters";
    EXPECT_EQ(batch.vertices()[plain].fill.x, 0.f);
    EXPECT_LT(bounds(batch.vertices(), 0, plain).lo.y, bounds(batch.vertices(), plain).lo.y)
        << "set a little lower";
}

TEST_F(Ui, PanelsEnterGrowingAndLeaveAFadingPictureUnlessTheSceneChanged) {
    GameObject* c = canvas(3);
    GameObject* panel = element(c, {400, 200});
    panel->addComponent<Image>();
    auto* move = panel->addComponent<UiTransition>();
    move->duration = 0.2f;
    move->fromScale = 0.5f;
    // Linear easing lets the halfway values below be worked out by hand.
    move->ease = Ease::Linear;
    move->leaveDuration = 0.1f;
    // Measures whatever was drawn, so it means the panel's width only while the panel is the one
    // thing on screen.
    auto width = [&] {
        Box b = bounds(batch.vertices());
        return b.hi.x - b.lo.x;
    };
    build();
    EXPECT_TRUE(batch.vertices().empty()) << "clear as it comes up";
    // Six steps are 0.1 s, half of the duration. The scale is then 0.5 + 0.5 * 0.5 = 0.75, which
    // makes 300 of 400 pixels.
    for (int i = 0; i < 6; ++i) world.step(1.f / 60);
    build();
    ASSERT_EQ(batch.vertices().size(), 6u);
    EXPECT_NEAR(width(), 200.f + 200.f * 0.5f, 1.f) << "half way from half its size after 0.1 s";
    EXPECT_LT(batch.vertices()[0].color.a, 1.f);
    // Now 0.3 s in all, past the duration: size and alpha must stop at their full values.
    for (int i = 0; i < 12; ++i) world.step(1.f / 60);
    build();
    EXPECT_NEAR(width(), 400.f, 1e-3f);
    EXPECT_EQ(batch.vertices()[0].color.a, 1.f);

    // An inactive panel no longer draws itself. What the batch shows from here on is the look it
    // kept from an earlier build, so a panel has to be built while visible before it can leave.
    panel->setActive(false);
    world.step(1.f / 60);
    build();
    EXPECT_EQ(batch.leavingCount(), 1u);
    ASSERT_EQ(batch.vertices().size(), 6u) << "its last look";
    for (int i = 0; i < 3; ++i) world.step(1.f / 60);
    build();
    ASSERT_EQ(batch.vertices().size(), 6u);
    EXPECT_LT(batch.vertices()[0].color.a, 1.f) << "fading";
    EXPECT_LT(width(), 400.f) << "and shrinking";
    // Seven steps since the leaving was first drawn, about 0.117 s, which is past the 0.1 s of
    // leaveDuration.
    for (int i = 0; i < 4; ++i) world.step(1.f / 60);
    build();
    EXPECT_TRUE(batch.vertices().empty()) << "gone after leaveDuration";

    panel->setActive(true);  // shown again: enters again
    build();
    EXPECT_TRUE(batch.vertices().empty());
    for (int i = 0; i < 6; ++i) world.step(1.f / 60);
    build();
    EXPECT_NEAR(width(), 300.f, 1.f);

    // A scene change takes the panel with it at once.
    world.scenes().setBuildList({"Empty"});
    // The builder adds nothing and reports success, so the new scene is empty and whatever is
    // still drawn would come from the old one.
    world.scenes().setBuilder([](World&, std::string_view) { return true; });
    world.scenes().loadAsync("Empty");
    world.step(1.f / 60);
    build();
    EXPECT_EQ(batch.leavingCount(), 0u);
    EXPECT_TRUE(batch.vertices().empty());

    // So does a world that gives way to another one drawn by the same batch (a second game).
    GameObject* again = element(canvas(3), {400, 200});
    again->addComponent<Image>();
    // With no duration the panel is at full strength in its first build, without a step.
    again->addComponent<UiTransition>()->duration = 0.f;
    build();
    ASSERT_EQ(batch.vertices().size(), 6u);
    // The batch last saw this panel on screen and now it is gone, the situation in which it would
    // start a leaving picture if this world were built again.
    world.destroy(again);
    world.step(1.f / 60);
    {
        World next;  // as far as this one: its first scene loaded
        next.addSystem(std::make_unique<Screen>());
        next.scenes().setBuildList({"Empty"});
        next.scenes().setBuilder([](World&, std::string_view) { return true; });
        next.scenes().loadAsync("Empty");
        next.step(1.f / 60);
        // The load counts are made equal on purpose: a batch that noticed a change only by that
        // number would take the two worlds for one and show the old panel here.
        ASSERT_EQ(next.scenes().loadCount(), world.scenes().loadCount());
        batch.build(next, {1280, 720});
        EXPECT_EQ(batch.leavingCount(), 0u);
        EXPECT_TRUE(batch.vertices().empty()) << "nothing of the other world's panel";
    }
}
