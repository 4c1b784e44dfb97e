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
        renderer_ = render::Renderer::create({}, error).release();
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
    Picture picture() {
        renderer_->render(world(), window_->pixelWidth(), window_->pixelHeight());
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
    for (int i = 0; i < 600 && world().scenes().activeName() != "Menu"; ++i) step(1);
    ASSERT_EQ(world().scenes().activeName(), "Menu");
    step(60);
    Picture img = picture();
    // Not blank: a good share of the picture differs from its first pixel.
    int differ = 0, samples = 0;
    for (int y = 0; y < img.height; y += 5)
        for (int x = 0; x < img.width; x += 5, ++samples) differ += !img.sameAs(x, y, 0, 0) ? 1 : 0;
    EXPECT_GT(differ, samples / 50) << "the menu is a blank picture";
    Text* title = textStartingWith("TANK");
    ASSERT_NE(title, nullptr) << "the main menu has no title text";
    expectTextDrawn(*title);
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

    // The ground under the tank: the arena's pixels there, not the camera's clear colour.
    for (MeshRenderer* m : GraphicsRegistry::of(world())->meshRenderers()) m->visible = false;
    const Picture nothing = picture();
    const int cx = static_cast<int>(onScreen.x), cy = static_cast<int>(onScreen.y);
    EXPECT_FALSE(noTank.same(cx, cy, nothing)) << "no ground under the tank";
    const std::uint8_t* clear = nothing.at(cx, cy);
    Color c = camera->clearColor;
    EXPECT_NEAR(clear[0], c.r * 255.f, 2.f);
    EXPECT_NEAR(clear[1], c.g * 255.f, 2.f);
    EXPECT_NEAR(clear[2], c.b * 255.f, 2.f);
}

TEST_F(RenderGame, HudShowsTheLevelLabel) {
    boot("RealGamePlay", 2);
    step(30);
    Text* label = textStartingWith("LVL");
    ASSERT_NE(label, nullptr) << "no level label in the HUD";
    EXPECT_EQ(label->text, "LVL 3");
    expectTextDrawn(*label);
    // Batched by kind, not one draw per object.
    EXPECT_GT(renderer_->stats().meshInstances, 20);
    EXPECT_LT(renderer_->stats().drawCalls, renderer_->stats().meshInstances / 2)
        << renderer_->stats().drawCalls << " draws for " << renderer_->stats().meshInstances << " meshes";
}
