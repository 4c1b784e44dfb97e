// tankgame: the desktop game, or with --headless the headless runner.
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"

#ifdef TANK_HAS_DESKTOP
#include "app/desktop.h"
#endif

// Parses the arguments after the program name and hands over to one runner, whose result becomes
// the exit code. Help wins over either mode and goes to stdout with 0; bad options print the usage
// to stderr and return 64.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "tankgame: %s\n%s", error.c_str(), app::usage().c_str());
        return 64;
    }
    if (options->help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
    if (options->headless) return app::runHeadless(*options);
#ifdef TANK_HAS_DESKTOP
    return app::runDesktop(*options);
#else
    std::fprintf(stderr, "tankgame: this build has no desktop front end; run with --headless\n");
    return 64;
#endif
}
