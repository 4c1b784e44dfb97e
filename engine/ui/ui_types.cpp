/*
 * Fills ComponentRegistry with the UI's component types and, through a separate function, the
 * on-screen controls.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/component_type.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_fit.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/select_on_show.h"
#include "engine/ui/transition.h"
#include "engine/ui/virtual_controls.h"

namespace eng {

// A type added here also belongs in the list beside this function's declaration, which names what
// content can use.
void registerUiTypes() {
    ComponentRegistry::add<RectTransform>();
    ComponentRegistry::add<Canvas>();
    ComponentRegistry::add<CanvasGroup>();
    ComponentRegistry::add<RectMask>();
    ComponentRegistry::add<Image>();
    ComponentRegistry::add<Text>();
    ComponentRegistry::add<Button>();
    ComponentRegistry::add<ScrollRect>();
    ComponentRegistry::add<PointerEvents>();
    ComponentRegistry::add<SafeArea>();
    ComponentRegistry::add<UiTransition>();
    ComponentRegistry::add<SelectOnShow>();
}

// registerUiTypes does not call this, so a program that wants both sets calls both.
void registerInputTypes() {
    ComponentRegistry::add<VirtualJoystick>();
    ComponentRegistry::add<VirtualKey>();
}

}  // namespace eng
