// Small pieces the menu screens share: the live entry of a static Instance, the ad facade, and
// creating a screen from one of the screen-flow manager's templates.
#pragma once

#include "engine/core/game_object.h"
#include "game/core/screens_manager.h"

namespace VornaPkg {
class MyPkgManager;
}

namespace menus {

// The registered object unless it is gone or on its way out (destroyed this frame).
template <class T>
T* live(const eng::Ref<T>& slot) {
    T* p = slot.get();
    return p && !p->gameObject().destroyed() ? p : nullptr;
}

// Registers `self` unless a live one is registered already.
template <class T>
void registerIfNone(eng::Ref<T>& slot, T* self) {
    if (!live(slot)) slot = self;
}

VornaPkg::MyPkgManager* adService();

// A reward screen that goes (closed, or with its scene) ends its reward flows: the pending kind
// it may have left must not pay, or pick the panel of, a later video or dialog.
void endRewardFlow();

// Creates the manager's template `which` as a new root (nothing without a manager).
eng::GameObject* createScreen(eng::Ref<eng::GameObject> ZuvScreensManager::*which);

}  // namespace menus
