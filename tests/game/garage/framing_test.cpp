// The garage's view of the tank: on any screen shape, at every heading the turntable brings it to,
// the tank stays in the room between the two side panels, and it fills a good part of that room.
#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/graphics/camera.h"
#include "engine/ui/screen_fit.h"
#include "game/garage/garage_framing.h"
#include "tests/game/garage/garage_fixture.h"

using garage_testing::Garage;

namespace {

struct Framing : Garage {
    GarageFraming& framing() { return *world().findObjectOfType<GarageFraming>(); }
    // Screen x of the tank's reach around the turntable's axis, at its lowest and highest point,
    // over a full turn: the least and the most.
    eng::vec2 spanOnScreen() {
        const eng::Camera* camera = eng::Camera::main(world());
        const eng::GameObject* pivot = framing().tank.get();
        const float reach = framing().tankReach();
        eng::vec2 span(1e9f, -1e9f);
        for (float height : {-0.6f, 1.6f})
            for (int k = 0; k < 72; ++k) {
                const float a = static_cast<float>(k) * eng::kPi / 36.f;
                const eng::vec3 at = pivot->transform().position() +
                                     eng::vec3(std::cos(a) * reach, height, std::sin(a) * reach);
                const float x = camera->worldToScreenPoint(at).x;
                span = {std::min(span.x, x), std::max(span.y, x)};
            }
        return span;
    }
};

}  // namespace

TEST_F(Framing, TheTankStaysBetweenThePanelsLargeOnEveryScreen) {
    struct Tank {
        int hull, turret;
    };
    struct Window {
        int width, height;
    };
    for (const Tank t : {Tank{1, 1}, Tank{5, 5}, Tank{3, 4}}) {
        enter([&] { save(t.hull, t.turret, 1); });
        for (const Window w : {Window{1280, 720}, Window{1024, 768}, Window{2560, 1080}, Window{720, 1280}}) {
            eng::fitScreen(*world().system<eng::Screen>(), w.width, w.height);
            seconds(1.f);  // the dolly settles
            const eng::Rect left = eng::rectOf(*framing().leftPanel),
                            right = eng::rectOf(*framing().rightPanel);
            const float room = right.x - (left.x + left.width);
            const eng::vec2 span = spanOnScreen();
            const std::string what = "tank " + std::to_string(t.hull) + "/" + std::to_string(t.turret) +
                                     " at " + std::to_string(w.width) + "x" + std::to_string(w.height);
            EXPECT_GT(span.x, left.x + left.width) << what << ": under the customization panel";
            EXPECT_LT(span.y, right.x) << what << ": under the price panel";
            EXPECT_GT(span.y - span.x, room * 0.7f) << what << ": small between the panels";
        }
    }
}

// The arrow keys walk the view round the tank; the framing keeps the new side and its distance.
TEST_F(Framing, AViewWalkedRoundTheTankStaysWhereItWasWalkedTo) {
    enter([&] { save(3, 4, 1); });
    seconds(1.f);
    eng::GameObject* view = framing().views.front().get();
    const eng::vec3 centre = framing().lookAt->transform().position();
    const eng::vec3 before = view->transform().position() - centre;
    auto* input = world().system<eng::TouchInput>();
    input->pressKey(eng::KeyCode::LeftArrow);
    seconds(1.f);
    input->releaseKey(eng::KeyCode::LeftArrow);
    seconds(0.5f);
    const eng::vec3 after = view->transform().position() - centre;
    const float turned = std::acos(std::clamp(glm::dot(glm::normalize(eng::vec2(before.x, before.z)),
                                                       glm::normalize(eng::vec2(after.x, after.z))),
                                              -1.f, 1.f)) *
                         eng::kRadToDeg;
    EXPECT_NEAR(turned, 45.f, 5.f) << "a second of the key at the view's speed";
    EXPECT_NEAR(glm::length(after), glm::length(before), 0.05f) << "framed as before";
    const eng::vec2 span = spanOnScreen();
    EXPECT_GT(span.x, eng::rectOf(*framing().leftPanel).x + eng::rectOf(*framing().leftPanel).width);
    EXPECT_LT(span.y, eng::rectOf(*framing().rightPanel).x);
}
