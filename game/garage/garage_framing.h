// Frames the tank on the turntable between the garage's two side panels, as large as it goes while
// no heading of the turning tank reaches under a panel, on any screen shape. Each view keeps the
// direction from which it looks at its point (where content placed it, or where the arrow keys have
// walked it round the tank since) and moves along it: close for a small tank, back for the big one
// or a narrow screen. A change of tank dollies the view there in a fraction of a second (real time)
// rather than cutting.
#pragma once

#include <vector>

#include "engine/core/game_object.h"

class GarageFraming final : public eng::Component {
    ENG_COMPONENT(GarageFraming)
public:
    std::vector<eng::Ref<eng::GameObject>> views;  // each with a VirtualCamera
    eng::Ref<eng::GameObject> lookAt;
    eng::Ref<eng::GameObject> tank;  // what the tank is built under: its meshes are measured
    eng::Ref<eng::GameObject> leftPanel, rightPanel;
    float margin = 0.88f;       // of the room between the panels the tank may take
    float minDistance = 0.55f;  // bounds of a view's distance, times the distance content gave it
    float maxDistance = 2.2f;

    template <class V>
    void fields(V& v) {
        v("views", views);
        v("lookAt", lookAt);
        v("tank", tank);
        v("leftPanel", leftPanel);
        v("rightPanel", rightPanel);
        v("margin", margin);
        v("minDistance", minDistance);
        v("maxDistance", maxDistance);
    }

    void start() override;
    void lateUpdate() override;

    // The tank's reach: how far its meshes stand from the turntable's axis, at any heading.
    float tankReach() const;
    // Half the room between the panels, as a share of half the screen's width (1: no panels).
    float room() const;
    // The distance at which a reach of `reach` fills `share` of half a view of this vertical field of
    // view (degrees) on a screen of this aspect.
    static float distanceFor(float reach, float share, float fieldOfView, float aspect);

private:
    struct Placed {
        eng::vec3 direction{0.f, 0.f, 1.f};  // the last one seen
        float distance = 1.f;                // as content placed it
        float now = 0.f;                     // where the view stands
    };
    std::vector<Placed> placed_;
};
