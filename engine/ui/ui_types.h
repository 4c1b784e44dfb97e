// Registers the UI's component types (and those of the touch-input service's on-screen controls)
// so that content can name them. Call once at start-up; calling again is harmless.
#pragma once

namespace eng {

void registerUiTypes();     // RectTransform, Canvas, CanvasGroup, RectMask, Image, Text, Button, ScrollRect,
                            // PointerEvents, SafeArea, UiTransition, SelectOnShow
void registerInputTypes();  // VirtualJoystick, VirtualKey

}  // namespace eng
