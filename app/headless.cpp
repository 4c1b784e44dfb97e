/*
 * Boots the game from the options and steps it through a fixed count of 1/60 s frames; the loop
 * itself adds no wait for real time. In each frame the bot, if there is one, acts on the world
 * before the host steps it. The exit code tells how it went: 2 when the host does not start, 3
 * when the report cannot be written, 0 otherwise.
 */
#include "app/headless.h"

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/ui/screen_fit.h"

namespace app {

int runHeadless(const Options& options) {
    constexpr double kFrame = 1.0 / 60.0;
    const HostSettings settings = hostSettings(options);

    // Diagnostic lines are for developers: shown only when asked for.
    if (!options.verbose) eng::log::setConsoleLevel(eng::log::Level::Warning);
    // Taken before the host starts, so the reported wall time includes start-up.
    auto wallStart = std::chrono::steady_clock::now();
    GameHost host;
    std::string error;
    if (!host.init(settings, error)) {
        std::fprintf(stderr, "tankgame: %s\n", error.c_str());
        return 2;
    }
    if (options.windowWidth > 0)
        if (auto* screen = host.world().system<eng::Screen>())
            eng::fitScreen(*screen, options.windowWidth, options.windowHeight);
    long long frames = 60LL * 60;  // a minute unless told otherwise
    // Seconds are rounded to the nearest frame: 0.99 s is 59.4 frames and runs 59. A count of 0
    // skips the loop but still writes the report.
    if (options.frames) frames = *options.frames;
    else if (options.seconds) frames = std::llround(*options.seconds / kFrame);

    std::unique_ptr<Autoplay> bot;
    if (options.autoplay) bot = std::make_unique<Autoplay>(options.seed);
    long long progressEvery = 60LL * 5;
    const bool progressTty = isatty(fileno(stdout)) != 0;
    for (long long f = 0; f < frames; ++f) {
        if (bot) bot->beforeFrame(host.world());
        host.frame(static_cast<float>(kFrame));
        host.countFrame();
        if (options.progress && (f + 1) % progressEvery == 0) {
            double simulated = static_cast<double>(f + 1) * kFrame;
            // A terminal gets one line rewritten in place; a log file gets a line each time.
            std::printf(progressTty ? "\r[%6.1f s] scene %-14s frame %lld/%lld"
                                    : "[%6.1f s] scene %-14s frame %lld/%lld\n",
                        simulated, host.world().scenes().activeName().c_str(), f + 1, frames);
            // The line rewritten on a terminal has no newline, so without a flush it could sit in
            // the buffer unseen.
            std::fflush(stdout);
        }
    }
    if (options.progress && progressTty) std::printf("\n");
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Worked out from the frames run, not from --seconds, so it includes the rounding.
    double simulated = static_cast<double>(frames) * kFrame;
    const auto addBot = [&](nlohmann::json& report) {
        if (bot) bot->addToReport(report);
    };
    std::string reportError;
    if (!options.report.empty() &&
        !writeReport(options.report, host.reportJson(simulated, wall, addBot), reportError)) {
        std::fprintf(stderr, "tankgame: %s\n", reportError.c_str());
        return 3;
    }
    return 0;
}

}  // namespace app
