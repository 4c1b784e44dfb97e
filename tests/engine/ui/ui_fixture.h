// A world with a screen, the touch-input service and the event system, and helpers to build UI trees
// and to touch the screen one frame at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace uitest {

using eng::vec2;

struct UiWorld {
    eng::World world;
    eng::Screen* screen = world.addSystem(std::make_unique<eng::Screen>());
    eng::TouchInput* input = world.addSystem(std::make_unique<eng::TouchInput>());
    eng::EventSystem* events = world.addSystem(std::make_unique<eng::EventSystem>(world));

    UiWorld(int width = 1920, int height = 1080) {
        screen->width = width;
        screen->height = height;
    }

    // A screen-space canvas at the reference resolution 1920 x 1080.
    eng::GameObject* canvas(const std::string& name, int sortingOrder = 0) {
        eng::GameObject* go = world.createObject(name);
        go->addComponent<eng::Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A child with a rect of `size` whose pivot sits at `pos` from the parent's centre.
    eng::GameObject* element(eng::GameObject* parent, const std::string& name, vec2 pos, vec2 size,
                             bool withImage = true) {
        eng::GameObject* go = world.createObject(name);
        go->transform().setParent(&parent->transform(), false);
        auto* rt = go->addComponent<eng::RectTransform>();
        rt->sizeDelta = size;
        rt->setAnchoredPosition(pos);
        if (withImage) go->addComponent<eng::Image>();
        return go;
    }

    void frame() { world.step(1.f / 60); }
    void down(vec2 p, int id = 0) {
        input->touchDown(id, p);
        frame();
    }
    void moveTo(vec2 p, int id = 0) {
        input->touchMove(id, p);
        frame();
    }
    void up(int id = 0) {
        input->touchUp(id);
        frame();
    }
    void tap(vec2 p, int id = 0) {
        down(p, id);
        up(id);
    }
};

}  // namespace uitest
