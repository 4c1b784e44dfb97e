// The desktop game: the platform's window with the OpenGL renderer, the mouse, touch screen,
// keyboard and a gamepad as input, OpenAL sound (or the logical backend without a device). The game
// runs in fixed 1/60 s frames as the headless runner does; the window draws a picture only when a
// frame has run or the window needs one, at most at the display's rate (30 a second with the
// battery saver), and sleeps in between.
#pragma once

#include "app/options.h"

namespace app {

// Returns the process exit code. With --screenshot it renders --frames frames, writes the PNG
// and quits (no display needed with SDL_VIDEODRIVER=offscreen). With --report the report gains a
// "window" object: pictures drawn, start-up times, and the menu's idle cost.
int runDesktop(const Options& options);

}  // namespace app
