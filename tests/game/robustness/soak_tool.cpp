// A long autoplay run for scripts/soak (not a test): it plays for hours of simulated time and reports
// the slowest frames, the memory in use, and the live objects each time a level starts, so a leak
// shows as a count that grows between two starts of the same level. Exit code 1 when one does.
// Usage: soak_tool [--seconds S (7200)] [--seed N (1)] [--warmup S (600)] [--memory-store 1: no files]
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "game/level/game_manager.h"

namespace {

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 7200, warmup = 600;
    unsigned long long seed = 1;
    bool memoryStore = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--warmup") warmup = std::atof(argv[i + 1]);
        else if (a == "--memory-store") memoryStore = std::string(argv[i + 1]) == "1";
        else {
            std::fprintf(stderr, "soak_tool: unknown option %s\n", a.c_str());
            return 64;
        }
    }
    eng::log::setConsoleLevel(eng::log::Level::Error);
    std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("tank-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(save);

    int leaks = 0;
    {
        app::GameHost host;
        app::HostSettings settings;
        settings.contentDir = TANK_SOAK_CONTENT_DIR;
        if (!memoryStore) settings.saveDir = save;
        settings.seed = seed;
        std::string error;
        if (!host.init(settings, error)) {
            std::fprintf(stderr, "soak_tool: %s\n", error.c_str());
            return 2;
        }
        app::Autoplay bot(seed);
        constexpr double kFrame = 1.0 / 60.0;
        const long long frames = static_cast<long long>(seconds / kFrame);
        std::vector<double> frameMs;
        frameMs.reserve(static_cast<std::size_t>(frames));
        double slowest = 0, slowestAt = 0, slowestLoad = 0, slowestRequest = 0, slowestOther = 0;
        std::string slowestScene;
        // Live objects at each start of a level (its first frame with the tank), after warm-up.
        std::map<int, std::vector<std::size_t>> startsByLevel;
        eng::Ref<ZuvTankGameManager> seen;
        double rssAfterWarmup = -1, rssPeak = 0;
        for (long long f = 0; f < frames; ++f) {
            bot.beforeFrame(host.world());
            const bool loading = host.world().scenes().loading();
            auto t0 = std::chrono::steady_clock::now();
            host.frame(static_cast<float>(kFrame));
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            host.countFrame();
            const double now = static_cast<double>(f + 1) * kFrame;
            if (now < warmup) continue;
            // The frame that swaps scenes builds the next one (arena, tank, navigation): counted apart.
            if (loading && !host.world().scenes().loading()) {
                slowestLoad = std::max(slowestLoad, ms);
                continue;
            }
            frameMs.push_back(ms);
            // The frame that asks for a scene load also checkpoints the store (a disk flush).
            if (!loading && host.world().scenes().loading()) slowestRequest = std::max(slowestRequest, ms);
            else slowestOther = std::max(slowestOther, ms);
            if (ms > slowest) {
                slowest = ms;
                slowestAt = now;
                slowestScene = host.world().scenes().activeName();
            }
            ZuvTankGameManager* gm = ZuvTankGameManager::Instance.get();
            if (gm && gm->Player && seen.get() != gm) {
                seen = gm;
                startsByLevel[gm->CurrentLevel].push_back(host.world().objectCount());
            }
            if (f % 3600 == 0) {
                double rss = residentMegabytes();
                if (rssAfterWarmup < 0) rssAfterWarmup = rss;
                rssPeak = std::max(rssPeak, rss);
            }
        }
        std::sort(frameMs.begin(), frameMs.end());
        auto pct = [&](double p) {
            return frameMs.empty()
                       ? 0.0
                       : frameMs[static_cast<std::size_t>(p * static_cast<double>(frameMs.size() - 1))];
        };
        const auto& t = bot.tally();
        std::printf("simulated: %.0f s (warm-up %.0f s); levels won %d, lost %d, revives %d, shots %d\n",
                    seconds, warmup, t.levelsWon, t.levelsLost, t.revives, t.shots);
        std::printf(
            "frame work after warm-up: median %.3f ms, p99 %.3f ms, slowest %.3f ms (at %.0f s, scene %s)\n",
            pct(0.5), pct(0.99), slowest, slowestAt, slowestScene.c_str());
        std::printf(
            "slowest frame that loaded a scene: %.3f ms; that asked for a load: %.3f ms; any other: %.3f "
            "ms\n",
            slowestLoad, slowestRequest, slowestOther);
        std::printf("resident memory: %.1f MB after warm-up, %.1f MB peak, %.1f MB at the end\n",
                    rssAfterWarmup, rssPeak, residentMegabytes());
        // A start may differ by what the road there left behind (a tutorial, a pick-up still
        // falling); a leak grows: the later half of the starts would hold more than the earlier half.
        for (const auto& [level, counts] : startsByLevel) {
            if (counts.size() < 4) continue;
            auto half = counts.begin() + static_cast<std::ptrdiff_t>(counts.size() / 2);
            std::size_t early = *std::max_element(counts.begin(), half),
                        late = *std::max_element(half, counts.end());
            std::printf(
                "level %2d started %3zu times: at most %zu live objects in the first half of the starts, %zu "
                "in "
                "the second\n",
                level + 1, counts.size(), early, late);
            if (late > early) ++leaks;
        }
        std::printf("live objects growing between starts of the same level: %d levels\n", leaks);
    }
    std::filesystem::remove_all(save);
    return leaks == 0 ? 0 : 1;
}
