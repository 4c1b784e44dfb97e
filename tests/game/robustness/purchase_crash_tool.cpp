// Kills a shopping garage many times at random moments (see purchase_rounds.h) and prints whether
// every save it left agreed with itself.
// Usage: purchase_crash_tool [--rounds N] [--max-delay-ms N] [--seed N] [--dir FOLDER]
// Exits 0 only when every round left coins and parts that agree and a store that opened cleanly.
#include "tests/engine/store/crash_tool_options.h"
#include "tests/game/robustness/purchase_rounds.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    store_test::ToolOptions tool;
    if (!store_test::parseToolOptions("purchase_crash_tool", argc, argv, tool)) return 2;
    std::optional<store_test::TempDir> temp;
    const std::filesystem::path dir = store_test::toolFolder(tool, temp);
    const purchase_test::RoundsOptions options{
        .rounds = tool.rounds, .maxDelayMicros = tool.maxDelayMicros, .seed = tool.seed};
    std::printf(
        "purchase_crash_tool: %d rounds of purchases, kills within %d ms of the fork or after 0-40 "
        "purchases, seed %u, in %s\n",
        options.rounds, options.maxDelayMicros / 1000, options.seed, dir.c_str());
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    const purchase_test::RoundsReport report = purchase_test::runPurchaseRounds(dir, options);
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
