// Pointer events as the UI event system delivers them: a press (down, up, click) goes to the nearest
// object at or above the touched element with a press handler, a drag to the nearest with a drag
// handler. PointerEvents is the plain handler whose down, up and click calls content binds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class GameObject;

struct PointerEventData {
    int touchId = 0;
    vec2 position{0.f};          // screen pixels, origin bottom left
    vec2 pressPosition{0.f};     // where the touch began
    vec2 delta{0.f};             // since the previous event of this touch
    GameObject* over = nullptr;  // the topmost element under the touch now, or null
};

// Touch state of a control. A copy (instantiate) starts untouched: it was never pressed.
template <class T>
struct Transient : T {
    Transient() = default;
    Transient(const Transient&) : T() {}
    Transient& operator=(const Transient&) = default;
    void reset() { static_cast<T&>(*this) = T(); }
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool takesPress() const { return false; }
    virtual bool takesDrag() const { return false; }
    // A drag handler that is also the press target starts dragging at the first move, without the
    // event system's threshold (a stick must follow the finger at once).
    virtual bool dragsAtOnce() const { return false; }

    virtual void pointerDown(const PointerEventData&) {}
    virtual void pointerMove(const PointerEventData&) {}  // the press target, while pressed
    virtual void pointerUp(const PointerEventData&) {}
    virtual void pointerClick(const PointerEventData&) {}
    virtual void beginDrag(const PointerEventData&) {}
    virtual void drag(const PointerEventData&) {}
    virtual void endDrag(const PointerEventData&) {}
};

class PointerEvents final : public Component, public PointerHandler {
    ENG_COMPONENT(PointerEvents)
public:
    CallList onPointerDown;
    CallList onPointerUp;
    CallList onPointerClick;

    template <class V>
    void fields(V& v) {
        v("onPointerDown", onPointerDown);
        v("onPointerUp", onPointerUp);
        v("onPointerClick", onPointerClick);
    }

    // Touches holding it down now.
    int heldCount() const { return live_.held; }

    bool takesPress() const override { return true; }
    void pointerDown(const PointerEventData&) override;
    void pointerUp(const PointerEventData&) override;
    void pointerClick(const PointerEventData&) override;
    void onDisable() override { live_.reset(); }

private:
    struct Live {
        int held = 0;
    };
    Transient<Live> live_;
};

}  // namespace eng
