// Runs many kill rounds against the store (see crash_rounds.h) and prints what was lost.
// Usage: store_crash_tool [--rounds N] [--max-delay-ms N] [--seed N] [--dir FOLDER]
// Exits 0 only when no value was lost and no store was found unreadable.
#include "tests/engine/store/crash_rounds.h"
#include "tests/engine/store/crash_tool_options.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    store_test::ToolOptions tool;
    if (!store_test::parseToolOptions("store_crash_tool", argc, argv, tool)) return 2;
    std::optional<store_test::TempDir> temp;
    const std::filesystem::path dir = store_test::toolFolder(tool, temp);
    const store_test::CrashOptions options{
        .rounds = tool.rounds, .maxDelayMicros = tool.maxDelayMicros, .seed = tool.seed};
    std::printf(
        "store_crash_tool: %d rounds, kills within %d ms of the fork or after 0-40 writes, seed %u, in %s\n",
        options.rounds, options.maxDelayMicros / 1000, options.seed, dir.c_str());
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    store_test::CrashReport report = store_test::runCrashRounds(dir, options);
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
