/*
 * Turns the measured size of the tank and the free width between the panels into a distance for
 * each view, once a frame. start() has to run first, because it records the content distances that
 * later bound the movement. lateUpdate() then combines tankReach(), room() and distanceFor(), with
 * `placed_` running parallel to `views` to carry direction and distance between frames.
 */
#include "game/garage/garage_framing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/virtual_camera.h"
#include "engine/ui/rect_transform.h"

float GarageFraming::distanceFor(float reach, float share, float fieldOfView, float aspect) {
    // Half the width seen at distance 1. With 90 degrees and aspect 2 it is 2, so a reach of 2
    // filling a share of 0.5 needs distance 2 / (0.5 * 2) = 2.
    const float halfWidth = std::tan(fieldOfView * 0.5f * eng::kDegToRad) * std::max(aspect, 0.1f);
    return reach / (std::max(share, 0.05f) * halfWidth);
}

void GarageFraming::start() {
    placed_.clear();
    const eng::vec3 centre = lookAt ? lookAt->transform().position() : eng::vec3(0.f);
    for (const auto& v : views) {
        Placed p;
        // An empty view still gets an entry, or the indexes of `placed_` and `views` would part.
        if (v) {
            const eng::vec3 d = v->transform().position() - centre;
            p.distance = std::max(glm::length(d), 1e-3f);
            p.direction = d / p.distance;
        }
        p.now = p.distance;
        placed_.push_back(p);
    }
}

float GarageFraming::tankReach() const {
    if (!tank) return 0.f;
    const eng::vec3 axis = tank->transform().position();
    float reach = 0.f;
    for (const eng::MeshRenderer* m : tank->getComponentsInChildren<eng::MeshRenderer>()) {
        // A replaced tank is hidden before it is destroyed, so this also keeps it out of the
        // measure.
        if (!m->gameObject().activeInHierarchy() || !m->visible) continue;
        const eng::Transform& t = m->transform();
        for (int k = 0; k < 8; ++k) {
            const eng::vec3 corner(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f);
            const eng::vec3 at = t.transformPoint(m->center + corner * m->size);
            // Height is left out: turning about the vertical axis does not change this length.
            reach = std::max(reach, glm::length(eng::vec2(at.x - axis.x, at.z - axis.z)));
        }
    }
    return reach;
}

float GarageFraming::room() const {
    const auto* screen = world().system<eng::Screen>();
    if (!screen || screen->width <= 0) return 1.f;
    const float middle = static_cast<float>(screen->width) * 0.5f;
    // The narrower side decides. On a width of 2000, a left panel ending at 400 leaves 600 and a
    // right one starting at 1700 leaves 700, giving 600 / 1000 = 0.6.
    float half = middle;
    if (leftPanel && leftPanel->activeInHierarchy()) {
        const eng::Rect r = eng::rectOf(*leftPanel);
        half = std::min(half, middle - (r.x + r.width));
    }
    if (rightPanel && rightPanel->activeInHierarchy())
        half = std::min(half, eng::rectOf(*rightPanel).x - middle);
    return std::clamp(half / middle, 0.05f, 1.f);
}

void GarageFraming::lateUpdate() {
    const auto* screen = world().system<eng::Screen>();
    const float reach = tankReach();
    if (!screen || !lookAt || reach <= 0.f) return;
    const eng::vec3 centre = lookAt->transform().position();
    const float share = room() * margin;
    // The part of the remaining gap closed this frame: 0.4 at 0.05 s. The cap at 1 prevents
    // overshooting after a long frame.
    const float ease = std::min(1.f, world().time().unscaledDeltaTime() * 8.f);
    for (std::size_t i = 0; i < views.size() && i < placed_.size(); ++i) {
        eng::GameObject* v = views[i].get();
        if (!v) continue;
        Placed& p = placed_[i];
        // Along the view's own line to the point: an orbit since the last frame is kept.
        if (const eng::vec3 d = v->transform().position() - centre; glm::length(d) > 1e-3f)
            p.direction = glm::normalize(d);
        const auto* cam = v->getComponent<eng::VirtualCamera>();
        const float fov = cam ? cam->fieldOfView : 60.f;
        const float want = std::clamp(distanceFor(reach, share, fov, screen->aspect()),
                                      p.distance * minDistance, p.distance * maxDistance);
        // The view not shown jumps; the one shown dollies.
        p.now = v->activeInHierarchy() ? p.now + (want - p.now) * ease : want;
        const eng::vec3 at = centre + p.direction * p.now;
        if (v->transform().position() != at) v->transform().setPosition(at);
    }
}
