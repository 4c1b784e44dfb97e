/*
 * Feeds touches on a drawn stick or key into the TouchInput service and shows the service's stick
 * state on the knob. Touches go one way, through setStick and pressKey, and syncKnob reads the
 * result back, so the knob also follows input from elsewhere. A joystick is counted with the
 * service in awake, shown in onEnable, hidden in onDisable and uncounted in onDestroy, all through
 * control. Each component remembers which touches hold it, so that events of other fingers are
 * ignored.
 */
#include "engine/ui/virtual_controls.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/ui/rect_transform.h"

namespace eng {

namespace {
// One list for all worlds, which is why enabledJoysticks filters by world. It holds plain
// pointers, so a joystick must be erased before it dies.
std::vector<VirtualJoystick*>& registry() {
    static std::vector<VirtualJoystick*> list;
    return list;
}

// Warns on every call that finds no service; callers that run each frame or during teardown ask
// the world directly to stay quiet.
TouchInput* serviceOf(const Component& c) {
    TouchInput* in = c.world().system<TouchInput>();
    if (!in) log::warn(c.gameObject().name() + ": no touch-input service in the world");
    return in;
}
}  // namespace

TouchInput* VirtualJoystick::input() const {
    return serviceOf(*this);
}

vec2 VirtualJoystick::valueAt(vec2 screenPosition) const {
    RectLayout l = layoutOf(gameObject());
    // Each of these is a divisor below; a collapsed layout or radius gives a centred stick instead
    // of infinities.
    if (radius <= 0.f || l.scale.x == 0.f || l.scale.y == 0.f) return vec2(0.f);
    // At scale 2 and radius 100, a touch 100 pixels right of the centre gives 100 / 2 / 100 = 0.5;
    // one 300 pixels away gives 1.5 and is cut to length 1 with its direction kept.
    vec2 v = (screenPosition - l.offset) / l.scale / radius;
    float len = glm::length(v);
    return len > 1.f ? v / len : v;
}

void VirtualJoystick::syncKnob() {
    TouchInput* in = world().system<TouchInput>();
    if (!in) return;
    if (live_.controls != stickName) control(true, true);  // renamed since it was shown
    GameObject* k = knob.get();
    if (!k) return;
    StickState s = in->stick(stickName);
    Transform& t = k->transform();
    vec3 p = t.localPosition();
    vec3 wantPosition(s.value * radius, p.z);
    vec3 wantScale = s.held ? vec3(heldScale, heldScale, 1.f) : vec3(1.f);
    // Only real changes: each one restamps the knob's subtree and its cached layout.
    if (p != wantPosition) t.setLocalPosition(wantPosition);
    if (t.localScale() != wantScale) t.setLocalScale(wantScale);
}

std::vector<VirtualJoystick*> VirtualJoystick::enabledJoysticks(const World& world) {
    std::vector<VirtualJoystick*> out;
    for (VirtualJoystick* j : registry())
        if (&j->world() == &world) out.push_back(j);
    return out;
}

void VirtualJoystick::pointerDown(const PointerEventData& e) {
    if (live_.touch >= 0) return;  // one finger per stick
    TouchInput* in = input();
    if (!in) return;
    // Claimed only once the service is found, so a failed press does not leave the stick held.
    live_.touch = e.touchId;
    in->setStick(stickName, valueAt(e.position), true);
}

void VirtualJoystick::drag(const PointerEventData& e) {
    if (e.touchId != live_.touch) return;
    if (TouchInput* in = input()) in->setStick(stickName, valueAt(e.position), true);
}

void VirtualJoystick::pointerUp(const PointerEventData& e) {
    if (e.touchId != live_.touch) return;
    live_.touch = -1;
    if (TouchInput* in = input()) in->setStick(stickName, vec2(0.f), false);
}

void VirtualJoystick::control(bool exists, bool shown) {
    TouchInput* in = world().system<TouchInput>();
    if (!in) return;
    // The old name has to come from live_.controls, since stickName has already changed. Going
    // from a shown "move" to "aim" hides and removes "move", then falls through to add and show
    // "aim".
    if (live_.counted && (!exists || live_.controls != stickName)) {
        if (live_.shown) in->showStickControl(live_.controls, false);
        in->removeStickControl(live_.controls);
        live_.counted = live_.shown = false;
    }
    if (!exists) return;
    if (!live_.counted) {
        live_.controls = stickName;
        live_.counted = true;
        in->addStickControl(live_.controls);
    }
    // The service is told only about changes, so repeated calls with the same arguments do not
    // upset its count.
    if (live_.shown != shown) {
        live_.shown = shown;
        in->showStickControl(live_.controls, shown);
    }
}

void VirtualJoystick::awake() {
    // The lookup is made for its warning alone; control stays silent without a service.
    if (!input()) return;  // warns once
    control(true, false);
}

void VirtualJoystick::onEnable() {
    registry().push_back(this);
    control(true, true);
}

void VirtualJoystick::onDisable() {
    std::erase(registry(), this);
    if (live_.touch >= 0) {
        // The finger may still be down; with the touch forgotten, its later drag and release
        // events no longer match.
        live_.touch = -1;
        if (TouchInput* in = world().system<TouchInput>()) in->setStick(stickName, vec2(0.f), false);
    }
    control(true, false);
}

void VirtualJoystick::onDestroy() {
    control(false, false);
}

VirtualJoystick::~VirtualJoystick() {
    std::erase(registry(), this);
}

void VirtualKey::pointerDown(const PointerEventData& e) {
    if (key == KeyCode::None ||
        std::find(live_.touches.begin(), live_.touches.end(), e.touchId) != live_.touches.end())
        return;
    TouchInput* in = serviceOf(*this);
    if (!in) return;
    if (live_.touches.empty()) {
        // Kept apart from key so that release lets go of the key that was pressed, even if the
        // field changes meanwhile.
        live_.pressed = key;
        in->pressKey(key);
    }
    live_.touches.push_back(e.touchId);
}

void VirtualKey::pointerUp(const PointerEventData& e) {
    // erase returns how many entries it removed, so an unknown touch does nothing. With fingers 3
    // and 5 down, lifting 3 keeps the key pressed and lifting 5 releases it.
    if (std::erase(live_.touches, e.touchId) && live_.touches.empty()) release();
}

void VirtualKey::onDisable() {
    if (live_.touches.empty()) return;
    live_.touches.clear();
    release();
}

void VirtualKey::release() {
    if (live_.pressed == KeyCode::None) return;
    if (TouchInput* in = world().system<TouchInput>()) in->releaseKey(live_.pressed);
    live_.pressed = KeyCode::None;
}

}  // namespace eng
