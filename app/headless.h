// The headless runner: fixed 1/60 s frames, scripted input or the bot, a JSON report at the end.
#pragma once

#include "app/options.h"

namespace app {

// Returns the process exit code.
int runHeadless(const Options& options);

}  // namespace app
