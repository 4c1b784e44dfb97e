// Runs many kill rounds against the store (see crash_rounds.h) and prints what was lost.
// Usage: store_crash_tool [--rounds N] [--max-delay-ms N] [--seed N] [--dir FOLDER]
// Exits 0 only when no value was lost and no store was found unreadable.
#include "tests/engine/store/crash_rounds.h"
#include "tests/engine/store/test_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

int main(int argc, char** argv) {
    store_test::CrashOptions options{.rounds = 1000, .maxDelayMicros = 30000, .seed = std::random_device{}()};
    std::optional<std::filesystem::path> dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "store_crash_tool: %s needs a value\n", arg.c_str());
            return 2;
        }
        ++i;
        if (arg == "--rounds") options.rounds = std::atoi(value);
        else if (arg == "--max-delay-ms") options.maxDelayMicros = std::atoi(value) * 1000;
        else if (arg == "--seed") options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (arg == "--dir") dir = value;
        else {
            std::fprintf(stderr, "store_crash_tool: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.rounds <= 0 || options.maxDelayMicros < 0) {
        std::fprintf(stderr, "store_crash_tool: rounds must be positive and the delay not negative\n");
        return 2;
    }

    std::optional<store_test::TempDir> temp;
    if (!dir) {
        temp.emplace();
        dir = temp->path();
    } else {
        std::filesystem::create_directories(*dir);
    }
    std::printf(
        "store_crash_tool: %d rounds, kills within %d ms of the fork or after 0-40 writes, seed %u, in %s\n",
        options.rounds, options.maxDelayMicros / 1000, options.seed, dir->c_str());
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    store_test::CrashReport report = store_test::runCrashRounds(*dir, options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const std::string& p : report.problems) std::printf("  %s\n", p.c_str());
    std::printf("rounds: %d (%d reopened and checked), writes reported finished: %lld, %.1f s\n",
                report.rounds, report.verifiedRounds, report.writesReported, seconds);
    std::printf("lost values: %d\n", report.lostValues);
    std::printf("unreadable stores: %d\n", report.unreadableStores);
    bool ok = report.rounds == options.rounds && report.lostValues == 0 && report.unreadableStores == 0 &&
              report.problems.empty();
    return ok ? 0 : 1;
}
