// The UI event system: it routes touches in onInput, right after the touch-input service has
// sampled, so presses and clicks of a frame are delivered before any update() of that frame, and then
// mirrors every shown VirtualJoystick's stick state onto its knob.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace eng {

class GameObject;
class TouchInput;
struct Touch;

// A touch that begins goes to the topmost element under it that takes touches: screen-space canvases
// from the highest sortingOrder down; within a canvas children over their parent and later siblings
// over earlier ones. Its press goes to the nearest press handler at or above that element (Button,
// PointerEvents, VirtualJoystick...), its drag to the nearest drag handler (ScrollRect); once a drag
// that another object handles moves past dragThreshold, the press is released without a click.
class EventSystem final : public System {
public:
    // Serves the world it is added to: the given one, or the newest live world; each frame it serves
    // the world whose frame calls it.
    EventSystem() : world_(World::current()) {}
    explicit EventSystem(World& world) : world_(&world) {}

    float dragThreshold = 10.f;  // screen pixels

    // The topmost element under a screen position that takes touches, or null.
    GameObject* hitTest(vec2 screenPosition) const;
    // While a touch is down (and in the frame it ends): over an element that takes touches, or it
    // began on one (a drag that starts on a stick never reaches the arena).
    bool isPointerOverUi(int touchId) const;
    // The object whose press handler took the last touch that began (null when it began on nothing),
    // or the one the game selected since: a screen's choice for what a player most likely does next,
    // which a button shows with its focused look. A touch's selection shows no such look.
    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void setSelectedGameObject(GameObject* object) {
        selected_ = object;
        selectedByTouch_ = false;
    }
    bool selectedByTouch() const { return selectedByTouch_; }

    void onInput(World& world) override;

private:
    struct Pointer {
        int id = 0;
        vec2 pressPosition{0.f};
        vec2 position{0.f};
        Ref<GameObject> press;
        Ref<GameObject> drag;
        bool dragging = false;
        bool beganOverUi = false;
        bool ended = false;
    };
    void begin(const Touch& t);
    void move(Pointer& p, const Touch& t);
    void end(Pointer& p, vec2 position, bool canceled);
    Pointer* find(int id);

    World* world_;
    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
    bool selectedByTouch_ = false;
};

}  // namespace eng
