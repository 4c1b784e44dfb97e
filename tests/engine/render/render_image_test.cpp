// Renders the real game offscreen (SDL's offscreen driver, no display) and checks the pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graphics_registry.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/render/gl_window.h"
#include "engine/render/renderer.h"
#include "engine/store/store_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

using namespace eng;

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Picture {
    int width = 0, height = 0;
    Pixels rgba;  // rows from the bottom up
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
    bool sameAs(int x, int y, int ox, int oy) const {
        for (int c = 0; c < 3; ++c)
            if (std::abs(at(x, y)[c] - at(ox, oy)[c]) > 3) return false;
        return true;
    }
    bool same(int x, int y, const Picture& o, int tolerance = 3) const {
        for (int c = 0; c < 3; ++c)
            if (std::abs(at(x, y)[c] - o.at(x, y)[c]) > tolerance) return false;
        return true;
    }
    float luminance(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    // A square of `size` pixels from (x, y) in which every pixel is within 2 of the first.
    bool flat(int x0, int y0, int size) const {
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(at(x, y)[c] - at(x0, y0)[c]) > 2) return false;
        return true;
    }
};

// Pixels of a rect (screen pixels, origin bottom left) that differ between two pictures.
int differing(const Picture& a, const Picture& b, Rect r) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(a.height, static_cast<int>(r.y + r.height));
         ++y)
        for (int x = std::max(0, static_cast<int>(r.x));
             x < std::min(a.width, static_cast<int>(r.x + r.width)); ++x)
            n += a.same(x, y, b) ? 0 : 1;
    return n;
}

class RenderGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        render::WindowSettings ws;
        ws.hidden = true;
        ws.vsync = false;
        std::string error;
        window_ = render::GlWindow::create(ws, error).release();
        if (!window_) {
            skipReason_ = "no OpenGL context can be made here: " + error;
            return;
        }
        render::RendererSettings rs;
        rs.pictureFolder = "content/ui";
        renderer_ = render::Renderer::create(rs, error).release();
        if (!renderer_) skipReason_ = "the renderer does not build on " + window_->glVersion() + ": " + error;
    }
    // The window and context stay until the process ends: Mesa's software driver leaves a few
    // allocations behind when it is unloaded, which the leak checker would report as ours.
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
    }

    void boot(const std::string& scene = "", int level = 0) {
        app::HostSettings s;
        s.contentDir = "content";
        s.startScene = scene;
        s.startLevel = level;
        host_ = std::make_unique<app::GameHost>();
        std::string error;
        ASSERT_TRUE(host_->init(s, error)) << error;
        auto* screen = host_->world().system<Screen>();
        screen->width = window_->pixelWidth();
        screen->height = window_->pixelHeight();
        // A returning player: the first level's control tutorial would darken the whole picture.
        host_->world().system<eng::StoreSystem>()->store().setInt("GamePlayTut", 1);
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) host_->frame(1.f / 60);
    }
    World& world() { return host_->world(); }
    // The scene alone: the screen's canvases (HUD, sticks, dialogs) hidden; world-space bars stay.
    void hideScreenCanvases() {
        for (Canvas* c : world().findObjectsOfType<Canvas>())
            if (c->renderMode != RenderMode::WorldSpace) c->gameObject().setActive(false);
    }
    Picture picture() { return pictureIn(window_->pixelWidth(), window_->pixelHeight()); }
    // The window's picture with the game drawn into an area of it, its corner at (x, y).
    Picture pictureIn(int width, int height, int x = 0, int y = 0) {
        renderer_->render(world(), width, height, x, y);
        Picture img{window_->pixelWidth(), window_->pixelHeight(), window_->readPixels()};
        window_->swap();
        return img;
    }
    // The first shown text whose words start with `prefix`.
    Text* textStartingWith(const std::string& prefix) {
        for (Text* t : world().findObjectsOfType<Text>())
            if (t->isActiveAndEnabled() && t->text.rfind(prefix, 0) == 0) return t;
        return nullptr;
    }
    void expectTextDrawn(Text& t) {
        Rect r = rectOf(t.gameObject());
        Picture with = picture();
        std::string saved = t.text;
        t.setText("");
        Picture without = picture();
        t.setText(saved);
        EXPECT_GT(differing(with, without, r), static_cast<int>(r.width * r.height * 0.03f))
            << "'" << saved << "' is not drawn in its rect " << r.x << "," << r.y << " " << r.width << "x"
            << r.height;
        EXPECT_EQ(differing(with, without, {0, 0, static_cast<float>(with.width), r.y - 2}), 0)
            << "'" << saved << "' draws below its rect";
    }

    static inline render::GlWindow* window_ = nullptr;
    static inline render::Renderer* renderer_ = nullptr;
    static inline std::string skipReason_;
    std::unique_ptr<app::GameHost> host_;
};

}  // namespace

TEST_F(RenderGame, MenuIsDrawnWithItsTitle) {
    boot();
    // Waits up to 600 frames, ten seconds of game time, and stops as soon as the menu is active.
    for (int i = 0; i < 600 && world().scenes().activeName() != "Menu"; ++i) step(1);
    ASSERT_EQ(world().scenes().activeName(), "Menu");
    step(60);
    Picture img = picture();
    // Not blank: a good share of the picture differs from its first pixel.
    int differ = 0, samples = 0;
    for (int y = 0; y < img.height; y += 5)
        for (int x = 0; x < img.width; x += 5, ++samples) differ += !img.sameAs(x, y, 0, 0) ? 1 : 0;
    // At least one sample in fifty must differ from the corner pixel.
    EXPECT_GT(differ, samples / 50) << "the menu is a blank picture";
    Text* title = textStartingWith("TANK");
    ASSERT_NE(title, nullptr) << "the main menu has no title text";
    expectTextDrawn(*title);
}

// A window of another shape shows the game in an area of it: the same picture as in a window of the
// area's size, moved to its place (the UI and its clipped parts with it), and black bands around
// it, whatever the window showed there before.
TEST_F(RenderGame, ALetterboxedAreaIsThePictureOfItsSizeInItsPlaceBetweenBlackBands) {
    boot("RealGamePlay", 0);
    step(30);
    // A clipped part: a red square twice the size of the mask it lies in.
    GameObject* overlay = world().createObject("Overlay");
    overlay->addComponent<Canvas>()->sortingOrder = 500;
    overlay->addComponent<RectTransform>();
    GameObject* mask = world().createObject("Mask");
    mask->transform().setParent(&overlay->transform(), false);
    mask->addComponent<RectTransform>()->sizeDelta = {200, 200};
    mask->addComponent<RectMask>();
    GameObject* square = world().createObject("Square");
    square->transform().setParent(&mask->transform(), false);
    square->addComponent<RectTransform>()->sizeDelta = {400, 400};
    square->addComponent<Image>()->color = {1, 0, 0, 1};
    const int w = window_->pixelWidth(), h = window_->pixelHeight();
    const int aw = h * 4 / 3, x0 = (w - aw) / 2;
    ASSERT_GT(x0, 0);
    auto* screen = world().system<Screen>();
    screen->width = aw;
    screen->height = h;
    const Picture alone = pictureIn(aw, h);
    int mismatched = 0, lit = 0, bands = 0, banded = 0;
    // The window full of the game first: the bands must be cleared, not left as they were.
    screen->width = w;
    picture();
    screen->width = aw;
    const Picture boxed = pictureIn(aw, h, x0, 0);
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            const std::uint8_t* p = boxed.at(x, y);
            if (x < x0 || x >= x0 + aw) {
                ++bands;
                banded += p[0] == 0 && p[1] == 0 && p[2] == 0 ? 1 : 0;
                continue;
            }
            lit += p[0] + p[1] + p[2] > 30 ? 1 : 0;
            const std::uint8_t* q = alone.at(x - x0, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - q[c]) > 3) {
                    ++mismatched;
                    break;
                }
        }
    EXPECT_EQ(banded, bands) << "the bands are not black";
    EXPECT_GT(lit, (h / 3) * (aw / 3) / 2) << "the area is not drawn";
    EXPECT_EQ(mismatched, 0) << "the area differs from the picture of its size";
}

TEST_F(RenderGame, LevelShowsTheArenaAndThePlayersTankWhereTheCameraLooks) {
    boot("RealGamePlay", 0);
    step(90);
    GameObject* player = world().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    Camera* camera = Camera::main(world());
    ASSERT_NE(camera, nullptr);
    vec3 onScreen = camera->worldToScreenPoint(player->transform().position());
    ASSERT_GT(onScreen.z, 0.f) << "the tank is behind the camera";
    const Picture full = picture();
    ASSERT_GT(onScreen.x, 0.f);
    ASSERT_LT(onScreen.x, static_cast<float>(full.width));

    std::vector<MeshRenderer*> tank = player->getComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(tank.empty());
    for (MeshRenderer* m : tank) m->visible = false;
    const Picture noTank = picture();
    // The tank's pixels: every change lies around its projected centre, and the centre changed.
    const Rect around{onScreen.x - 80, onScreen.y - 80, 160, 160};
    const int inside = differing(full, noTank, around);
    EXPECT_GT(inside, 400) << "no tank drawn at " << onScreen.x << "," << onScreen.y;
    EXPECT_EQ(
        differing(full, noTank, {0, 0, static_cast<float>(full.width), static_cast<float>(full.height)}),
        inside)
        << "the tank is drawn away from where the camera projects it (mirrored or misplaced)";
    EXPECT_FALSE(full.same(static_cast<int>(onScreen.x), static_cast<int>(onScreen.y), noTank));

    // The ground under the tank: the arena's pixels there.
    for (MeshRenderer* m : GraphicsRegistry::of(world())->meshRenderers()) m->visible = false;
    const Picture nothing = picture();
    const int cx = static_cast<int>(onScreen.x), cy = static_cast<int>(onScreen.y);
    EXPECT_FALSE(noTank.same(cx, cy, nothing)) << "no ground under the tank";
}

// Three pictures tell the tank's pixels from its shadow's: with the tank, with the tank casting no
// shadow, and without the tank.
TEST_F(RenderGame, ThePlayersTankSitsLowInTheMiddleAndItsShadowDarkensTheGroundBesideIt) {
    boot("RealGamePlay", 0);
    step(90);
    GameObject* player = world().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    std::vector<MeshRenderer*> tank = player->getComponentsInChildren<MeshRenderer>();
    const Picture full = picture();
    for (MeshRenderer* m : tank) m->castShadows = false;
    const Picture unshaded = picture();
    for (MeshRenderer* m : tank) m->visible = false;
    const Picture open = picture();
    const int w = full.width, h = full.height;

    double sumX = 0, sumY = 0;
    int pixels = 0, lowest = h, highest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!unshaded.same(x, y, open)) {
                ++pixels;
                sumX += x;
                sumY += y;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
    ASSERT_GT(pixels, 1500) << "the tank is hardly drawn";
    const double cx = sumX / pixels, cy = sumY / pixels;
    EXPECT_GT(cx, w / 3.0);
    EXPECT_LT(cx, w * 2 / 3.0);
    EXPECT_LT(cy, h / 3.0) << "the tank is not in the lower third (rows counted from the bottom)";
    EXPECT_GT(lowest, 0) << "the tank is cut off by the bottom edge";
    EXPECT_LT(highest, h / 2);

    // The ground the tank's shadow falls on: changed by the shadow alone, not part of the tank.
    int shaded = 0, astray = 0;
    float inShadow = 0, inSun = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (full.same(x, y, unshaded) || !unshaded.same(x, y, open)) continue;
            ++shaded;
            inShadow += full.luminance(x, y);
            inSun += open.luminance(x, y);
            if (std::hypot(x - cx, y - cy) > 250) ++astray;
        }
    EXPECT_GT(shaded, 300) << "the tank casts no shadow on the ground";
    EXPECT_LT(inShadow, 0.75f * inSun) << "the ground under the tank is not darker than open ground";
    EXPECT_EQ(astray, 0) << "shadow pixels far from the tank";
}

// Blocks of 40 pixels over the bottom third of the scene: none may be one flat colour, whether the
// tank stands at the start or in a corner, where the camera looks past the walls. The player's own
// tank is left out: its paint is the models' business.
TEST_F(RenderGame, NoPartOfTheScenesBottomThirdIsOneFlatColour) {
    struct Case {
        int level;
        bool toCorner;  // the south-west corner of the arena
    } cases[] = {{0, false}, {12, false}, {24, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level + 1) + (c.toCorner ? " in a corner" : ""));
        boot("RealGamePlay", c.level);
        step(60);
        GameObject* player = world().findWithTag("Player");
        ASSERT_NE(player, nullptr);
        if (c.toCorner) {
            vec3 p = player->transform().position();
            player->transform().setPosition({-32.f, p.y, -32.f});
            step(3);
        }
        hideScreenCanvases();
        for (MeshRenderer* m : player->getComponentsInChildren<MeshRenderer>()) m->visible = false;
        const Picture img = picture();
        constexpr int kBlock = 40;
        int flat = 0;
        std::string first;
        for (int y = 0; y + kBlock <= img.height / 3; y += kBlock)
            for (int x = 0; x + kBlock <= img.width; x += kBlock)
                if (img.flat(x, y, kBlock) && flat++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        EXPECT_EQ(flat, 0) << "flat blocks, the first at " << first << " (from the bottom left)";
    }
}

// A camera held low over the arena, looking a little up: the far wall, country beyond it fading
// into the haze, and above the horizon a sky that deepens upwards.
TEST_F(RenderGame, BeyondTheWallsLiesCountryUnderASkyThatMeetsItAtTheHorizon) {
    boot("RealGamePlay", 0);
    step(30);
    Camera* camera = Camera::main(world());
    ASSERT_NE(camera, nullptr);
    camera->transform().setPose({0.f, 3.f, -20.f}, eulerToQuat({-8.f, 0.f, 0.f}));
    hideScreenCanvases();
    const Picture img = picture();
    const int w = img.width, h = img.height;
    const float tanHalf = std::tan(camera->fieldOfView * 0.5f * kDegToRad);
    const int horizon = static_cast<int>(h * 0.5f * (1.f - std::tan(8.f * kDegToRad) / tanHalf));
    ASSERT_GT(horizon, 40);
    ASSERT_LT(horizon, h - 80);

    const std::uint8_t* top = img.at(w / 2, h - 1);
    const std::uint8_t* low = img.at(w / 2, horizon + 30);
    EXPECT_GT(top[2], top[0] + 40) << "the sky overhead is not blue";
    EXPECT_GT(img.luminance(w / 2, horizon + 30), img.luminance(w / 2, h - 1) + 15)
        << "the sky does not lighten towards the horizon: " << int(top[0]) << "," << int(top[1]) << ","
        << int(top[2]) << " above, " << int(low[0]) << "," << int(low[1]) << "," << int(low[2]) << " low";
    // Every column shows ground below the horizon and sky above it: no gap of one flat colour.
    for (int x = 0; x < w; x += 80) {
        EXPECT_FALSE(img.sameAs(x, horizon - 25, x, horizon + 60)) << "column " << x;
        EXPECT_FALSE(img.flat(std::min(x, w - 40), 0, 40)) << "column " << x << ": flat ground";
    }
}

TEST_F(RenderGame, HudShowsTheLevelLabel) {
    boot("RealGamePlay", 2);
    step(30);
    Text* label = textStartingWith("LVL");
    ASSERT_NE(label, nullptr) << "no level label in the HUD";
    // Levels count from 0 inside and from 1 on screen, so start level 2 reads as 3.
    EXPECT_EQ(label->text, "LVL 3");
    expectTextDrawn(*label);
    // Batched by kind, not one draw per object.
    EXPECT_GT(renderer_->stats().meshInstances, 20);
    // With 60 meshes, for example, fewer than 30 draws are allowed.
    EXPECT_LT(renderer_->stats().drawCalls, renderer_->stats().meshInstances / 2)
        << renderer_->stats().drawCalls << " draws for " << renderer_->stats().meshInstances << " meshes";
}
