// Kill rounds against the store: a forked child replays a fixed sequence of writes and reports
// each one it has finished; the parent SIGKILLs it at a random moment and reopens the store. Every
// write reported finished must be there, and the store must never be found unreadable.
#pragma once

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace store_test {

// What a forked child tells its parent: that it is ready (its store open), then each step it has
// finished, numbered upwards.
class ChildReports {
public:
    explicit ChildReports(int fd) : fd_(fd) {}
    void ready();
    void finished(long long step);

private:
    int fd_;
};

struct Kill {
    long long last = 0;   // the last step reported finished (first - 1 when none)
    bool ran = true;      // false when no child could be started
    std::string problem;  // empty unless the child could not be run or ended on its own
};

// Forks `child`, which reports through its ChildReports and never returns, and SIGKILLs it at a
// random moment drawn from `rng`: a quarter of the time within `maxDelayMicros` of the fork
// (perhaps while it opens its store), otherwise once it is ready and has finished 0-40 steps, and
// up to a twentieth of that delay more, so that those kills land within a step however slowly a
// loaded machine (a sanitizer build beside other tests) runs the child.
Kill killAtRandom(long long first, int maxDelayMicros, std::mt19937& rng,
                  const std::function<void(ChildReports&)>& child);

struct CrashOptions {
    int rounds = 40;
    // A quarter of the kills land uniformly between the fork and this; the others after 0-40
    // finished writes and up to a twentieth of it more.
    int maxDelayMicros = 20000;
    unsigned seed = 1;
};

struct CrashReport {
    int rounds = 0;
    int verifiedRounds = 0;             // the others leave a killed writer's store for the next child
    long long writesReported = 0;       // writes the children reported finished
    int roundsWithWrites = 0;           // rounds whose writer was killed after reporting a write
    int lostValues = 0;                 // keys that read back other than the finished writes left them
    int unreadableStores = 0;           // rounds in which the store was moved aside or complained on opening
    std::vector<std::string> problems;  // the first few, for messages
};

CrashReport runCrashRounds(const std::filesystem::path& dir, const CrashOptions& options);

}  // namespace store_test
