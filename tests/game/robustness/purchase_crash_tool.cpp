// Kills a shopping garage many times at random moments (see purchase_rounds.h) and prints whether
// every save it left agreed with itself.
// Usage: purchase_crash_tool [--rounds N] [--max-delay-ms N] [--seed N] [--dir FOLDER]
// Exits 0 only when every round left coins and parts that agree and a store that opened cleanly.
#include "tests/engine/store/test_files.h"
#include "tests/game/robustness/purchase_rounds.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

int main(int argc, char** argv) {
    purchase_test::RoundsOptions options{
        .rounds = 1000, .maxDelayMicros = 30000, .seed = std::random_device{}()};
    std::optional<std::filesystem::path> dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            std::fprintf(stderr, "purchase_crash_tool: %s needs a value\n", arg.c_str());
            return 2;
        }
        ++i;
        if (arg == "--rounds") options.rounds = std::atoi(value);
        else if (arg == "--max-delay-ms") options.maxDelayMicros = std::atoi(value) * 1000;
        else if (arg == "--seed") options.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (arg == "--dir") dir = value;
        else {
            std::fprintf(stderr, "purchase_crash_tool: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.rounds <= 0 || options.maxDelayMicros < 0) {
        std::fprintf(stderr, "purchase_crash_tool: rounds must be positive and the delay not negative\n");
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
        "purchase_crash_tool: %d rounds of purchases, kills within %d ms of the fork or after 0-40 "
        "purchases, seed %u, in %s\n",
        options.rounds, options.maxDelayMicros / 1000, options.seed, dir->c_str());
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    const purchase_test::RoundsReport report = purchase_test::runPurchaseRounds(*dir, options);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const std::string& p : report.problems) std::printf("  %s\n", p.c_str());
    std::printf(
        "rounds: %d (%d killed after a finished purchase), purchases and saves finished: %lld, %.1f s\n",
        report.rounds, report.roundsWithSteps, report.stepsFinished, seconds);
    std::printf("inconsistent saves: %d\n", report.inconsistentRounds);
    std::printf("unreadable stores: %d\n", report.unreadableStores);
    const bool ok = report.rounds == options.rounds && report.inconsistentRounds == 0 &&
                    report.unreadableStores == 0 && report.problems.empty();
    return ok ? 0 : 1;
}
