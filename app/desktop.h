// The desktop game: an SDL window with an OpenGL renderer, the mouse, touch screen, keyboard and a
// gamepad as input, OpenAL sound (or the logical backend without a device). The game runs in fixed
// 1/60 s frames as the headless runner does; the window draws at the display's rate.
#pragma once

#include "app/options.h"

namespace app {

// Returns the process exit code. With --screenshot it renders --frames frames, writes the PNG
// and quits (no display needed with SDL_VIDEODRIVER=offscreen).
int runDesktop(const Options& options);

}  // namespace app
