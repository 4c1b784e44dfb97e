/*
 * Turns the touches of a frame into pointer events on UI objects. onInput hands each touch to
 * begin, move or end, which share the pointers_ list. begin picks the press and drag targets once
 * through hitTest; move and end deliver to those stored targets wherever the finger has gone
 * since. An ended pointer stays listed until the next onInput, so isPointerOverUi still answers
 * for it during that frame.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/touch_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/virtual_controls.h"

namespace eng {

namespace {

// One enabled group with blocksRaycasts off is enough. hitIn asks this at each object on its way
// down, so such a group takes its whole subtree out of the hit test.
bool groupLetsThrough(const GameObject& o) {
    for (const CanvasGroup* g : o.getComponents<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return true;
    return false;
}

// Reverse drawing order: later children first, then the object itself.
GameObject* hitIn(GameObject& o, vec2 p) {
    if (!o.activeInHierarchy() || groupLetsThrough(o)) return nullptr;
    // A mask cuts off the children too. Without one, a child reaching outside its parent's rect
    // can still be hit, because the parent's rect is tested only for its own graphics.
    if (const RectMask* m = o.getComponent<RectMask>(); m && m->enabled() && !rectOf(o).contains(p))
        return nullptr;
    const auto& kids = o.transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (GameObject* hit = hitIn((*it)->gameObject(), p)) return hit;
    for (const Graphic* g : o.getComponents<Graphic>())
        if (g->raycastTarget && g->enabled() && rectOf(o).contains(p)) return &o;
    return nullptr;
}

// Disabled handlers are passed over, so a press on a disabled button goes to the next press
// handler above it, if any.
template <class Pred>
GameObject* handlerAtOrAbove(GameObject* o, Pred pred) {
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->isActiveAndEnabled() && pred(*h))
                return &t->gameObject();
    return nullptr;
}

bool takesPress(const PointerHandler& h) {
    return h.takesPress();
}
bool takesDrag(const PointerHandler& h) {
    return h.takesDrag();
}

// Calls every shown handler of one kind on the object. Handlers may hide or destroy things; the
// list is taken first and each one is checked again right before its call.
template <class Pred, class Fn>
void deliver(GameObject* o, Pred pred, Fn fn) {
    if (!o) return;
    std::vector<Component*> targets;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && pred(*h)) targets.push_back(c.get());
    for (Component* c : targets)
        if (c->isActiveAndEnabled()) fn(*dynamic_cast<PointerHandler*>(c));
}

}  // namespace

GameObject* EventSystem::hitTest(vec2 screenPosition) const {
    if (!world_) return nullptr;
    std::vector<Canvas*> canvases = Canvas::rootCanvases(*world_);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& c = **it;
        if (c.renderMode != RenderMode::ScreenSpaceOverlay || !CanvasGroup::blocksRaycastsAt(c.gameObject()))
            continue;
        if (GameObject* hit = hitIn(c.gameObject(), screenPosition)) return hit;
    }
    return nullptr;
}

// The result points into pointers_, so adding or erasing an entry invalidates it. Ended pointers
// are skipped and get no further events.
EventSystem::Pointer* EventSystem::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id && !p.ended) return &p;
    return nullptr;
}

bool EventSystem::isPointerOverUi(int touchId) const {
    for (const Pointer& p : pointers_)
        if (p.id == touchId) return p.beganOverUi || hitTest(p.position) != nullptr;  // at most one per id
    const TouchInput* in = world_ ? world_->system<TouchInput>() : nullptr;
    const Touch* t = in ? in->findTouch(touchId) : nullptr;
    return t && hitTest(t->position) != nullptr;
}

void EventSystem::onInput(World& world) {
    world_ = &world;
    TouchInput* in = world.system<TouchInput>();
    if (!in) return;
    in->sampleFrame(world);
    // Ended pointers are dropped here and not in end, which runs while the loop below is iterating
    // over pointers_.
    std::erase_if(pointers_, [](const Pointer& p) { return p.ended; });

    for (int i = 0; i < in->touchCount(); ++i) {
        Touch t = in->touch(i);  // a copy: handlers may feed the service
        Pointer* p = find(t.id);
        switch (t.phase) {
        case TouchPhase::Began:
            if (p) {  // an id reused without an end
                // The old press is cancelled, so it gets no click. Its entry goes at once because
                // isPointerOverUi answers from the first entry with the id.
                end(*p, p->position, true);
                std::erase_if(pointers_, [&t](const Pointer& q) { return q.id == t.id; });
            }
            begin(t);
            break;
        case TouchPhase::Moved:
            if (p) move(*p, t);
            break;
        case TouchPhase::Stationary: break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (p) end(*p, t.position, t.phase == TouchPhase::Canceled);
            break;
        }
    }
    // Touches that vanished without an Ended or Canceled phase are cancelled at their last known
    // position.
    for (Pointer& p : pointers_)
        if (!p.ended && !in->findTouch(p.id)) end(p, p.position, true);

    // Runs after the handlers, so the knobs show this frame's stick state.
    for (VirtualJoystick* j : VirtualJoystick::enabledJoysticks(world)) j->syncKnob();
}

void EventSystem::begin(const Touch& t) {
    Pointer p;
    p.id = t.id;
    p.pressPosition = p.position = t.position;
    GameObject* hit = hitTest(t.position);
    p.beganOverUi = hit != nullptr;
    GameObject* press = handlerAtOrAbove(hit, takesPress);
    p.press = press;
    p.drag = handlerAtOrAbove(hit, takesDrag);
    // Set before pointerDown, so a selection made by a handler wins. A touch on nothing that takes
    // a press clears the selection.
    selected_ = press;
    selectedByTouch_ = true;
    // Stored before the handlers run, so that isPointerOverUi already knows this touch inside
    // pointerDown.
    pointers_.push_back(p);

    PointerEventData e{t.id, t.position, t.position, vec2(0.f), hit};
    deliver(press, takesPress, [&e](PointerHandler& h) { h.pointerDown(e); });
}

void EventSystem::move(Pointer& p, const Touch& t) {
    // Built before p.position is overwritten, since delta is measured from the previous position.
    PointerEventData e{p.id, t.position, p.pressPosition, t.position - p.position, hitTest(t.position)};
    p.position = t.position;
    deliver(p.press.get(), takesPress, [&e](PointerHandler& h) { h.pointerMove(e); });
    GameObject* dragTarget = p.drag.get();
    if (!dragTarget) return;
    if (!p.dragging) {
        bool atOnce = false;
        if (dragTarget == p.press.get())
            deliver(dragTarget, takesDrag,
                    [&atOnce](PointerHandler& h) { atOnce = atOnce || h.dragsAtOnce(); });
        // Measured in a straight line from the press, not along the path: with the default 10, a
        // press at (100, 100) starts dragging at (106, 108), exactly 10 away, but not yet at (106,
        // 107).
        if (!atOnce && glm::length(t.position - p.pressPosition) < dragThreshold) return;
        p.dragging = true;
        if (GameObject* press = p.press.get(); press && press != dragTarget) {
            // The drag takes the touch over: the press ends without a click.
            deliver(press, takesPress, [&e](PointerHandler& h) { h.pointerUp(e); });
            // Keeps end from sending a second pointerUp or a click. When one object is both press
            // and drag target it keeps its press and can still be clicked after a drag.
            p.press = nullptr;
        }
        deliver(dragTarget, takesDrag, [&e](PointerHandler& h) { h.beginDrag(e); });
    }
    deliver(dragTarget, takesDrag, [&e](PointerHandler& h) { h.drag(e); });
}

void EventSystem::end(Pointer& p, vec2 position, bool canceled) {
    GameObject* over = hitTest(position);
    PointerEventData e{p.id, position, p.pressPosition, position - p.position, over};
    p.position = position;
    p.ended = true;
    if (GameObject* press = p.press.get()) {
        deliver(press, takesPress, [&e](PointerHandler& h) { h.pointerUp(e); });
        // Compares press handlers, not touched elements: pressing a button's label and releasing
        // over its icon is still a click.
        if (!canceled && handlerAtOrAbove(over, takesPress) == press)
            deliver(press, takesPress, [&e](PointerHandler& h) { h.pointerClick(e); });
    }
    // Sent on cancel as well, so that a drag handler can leave its dragging state.
    if (p.dragging) deliver(p.drag.get(), takesDrag, [&e](PointerHandler& h) { h.endDrag(e); });
}

}  // namespace eng
