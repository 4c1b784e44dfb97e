/*
 * Runs writers that are killed partway and checks what their store kept. A write is computed from
 * its step number alone, so only step numbers cross the pipe: the child applies them to the real
 * store, and the parent applies the reported ones to a map. Each round forks a child, kills it,
 * drains its reports and brings the map up to date before the store may be reopened and compared.
 * The map and the next step number carry over from round to round, as does the store file.
 */
#include "tests/engine/store/crash_rounds.h"

#include "engine/core/log.h"
#include "engine/store/store.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <random>

namespace store_test {
namespace {

namespace fs = std::filesystem;
using eng::Store;
using Model = std::map<std::string, Store::Entry>;

// Write i of the one sequence every child replays. Each is an absolute set (or deleteAll), so a
// child that starts again at a write its killed predecessor may already have made repeats it
// harmlessly. Strings reach 1,500 bytes so that some values spill onto overflow pages.
Store::Entry writeAt(long long i, bool& clearsAll) {
    // True for steps 498, 997, 1496 and so on. The entry is filled in even then, so callers must
    // look at the flag first.
    clearsAll = i % 499 == 498;
    // Mixing the bits scatters neighbouring steps over keys, types and lengths. It must stay a
    // pure function of i, since parent and child each compute it for themselves.
    uint64_t h = static_cast<uint64_t>(i) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    Store::Entry e;
    // With only 97 keys, later steps keep overwriting earlier ones, often with a value of the
    // other type or another length.
    e.key = "key" + std::to_string(h % 97);
    e.isInt = (h >> 7) & 1;
    if (e.isInt) e.intValue = static_cast<int32_t>(static_cast<uint32_t>(h >> 32));
    else
        e.stringValue =
            "s" + std::to_string(i) + std::string((h >> 20) % 1500, static_cast<char>('a' + i % 26));
    return e;
}

void apply(Store& store, long long i) {
    bool clearsAll = false;
    Store::Entry e = writeAt(i, clearsAll);
    if (clearsAll) store.deleteAll();
    else if (e.isInt) store.setInt(e.key, e.intValue);
    else store.setString(e.key, e.stringValue);
}

void apply(Model& model, long long i) {
    bool clearsAll = false;
    Store::Entry e = writeAt(i, clearsAll);
    if (clearsAll) model.clear();
    else model[e.key] = std::move(e);
}

// The map yields its entries in key order, and the comparisons in runCrashRounds depend on that
// order as well as on the values.
std::vector<Store::Entry> entriesOf(const Model& model) {
    std::vector<Store::Entry> out;
    for (const auto& [key, e] : model) out.push_back(e);
    return out;
}

// Counts each key once, whether changed, missing or extra. Stored {a=1, c=3} against a model {a=2,
// b=5} gives 3: a differs, b is missing and c is extra.
int differingKeys(const std::vector<Store::Entry>& stored, const Model& model) {
    Model read;
    for (const Store::Entry& e : stored) read[e.key] = e;
    int n = 0;
    for (const auto& [key, e] : model) n += !read.contains(key) || !(read[key] == e);
    for (const auto& [key, e] : read) n += !model.contains(key);
    return n;
}

int removeAsideFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".unreadable-") == std::string::npos) continue;
        // The -wal and -shm companions are removed but not counted, so one store moved aside with
        // both counts as 1.
        n += entry.path().string().ends_with("-wal") || entry.path().string().ends_with("-shm") ? 0 : 1;
        fs::remove(entry.path());
    }
    return n;
}

// Sent once the child is ready, before its first step.
constexpr long long kReady = std::numeric_limits<long long>::min();

void send(int fd, long long value) {
    // A failed write ends the child with status 3, which the parent reports as a child that ended
    // on its own. _exit skips the exit handlers and stream buffers copied from the parent.
    if (::write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) ::_exit(3);
}

[[noreturn]] void runChild(const fs::path& file, long long first, ChildReports& reports) {
    auto store = Store::open(file);
    reports.ready();
    for (long long i = first; i < first + 10'000'000; ++i) {
        // Apply first, report second: a reported step has then returned from the store. A kill
        // between the two leaves at most one write done but unreported.
        apply(*store, i);
        reports.finished(i);
    }
    // Returning would end the child with status 4, so it waits here for the kill.
    for (;;) ::pause();
}

// What the parent has read of a child's reports.
struct Reports {
    int fd;
    long long last;  // the last step reported finished
    bool ready = false;
    // Bytes of a report that has arrived only in part, kept for the next read.
    std::string pending;
};

constexpr long long kNoStop = std::numeric_limits<long long>::max();

// Reads reports until the deadline passes, or the child is ready and has reported step
// `stopAfter` finished, or (with neither) the pipe closes.
void readReports(Reports& r, const std::chrono::steady_clock::time_point* deadline,
                 long long stopAfter = kNoStop) {
    for (;;) {
        // With zero steps to wait for, stopAfter equals the initial last, so without the ready
        // check this would return before the store is open.
        if (r.ready && r.last >= stopAfter) return;
        if (deadline) {
            auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return;
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
            pollfd p{r.fd, POLLIN, 0};
            // A timeout or an interrupted wait goes round again, and the deadline check above
            // decides whether to stop.
            if (::ppoll(&p, 1, &ts, nullptr) <= 0) continue;
        }
        char buf[4096];
        ssize_t n = ::read(r.fd, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        r.pending.append(buf, static_cast<size_t>(n));
        // Only whole reports are decoded: with 8-byte reports, 20 pending bytes give 16 to read
        // now and 4 to keep.
        size_t whole = r.pending.size() - r.pending.size() % sizeof r.last;
        for (size_t at = 0; at < whole; at += sizeof r.last) {
            long long report = 0;
            std::memcpy(&report, r.pending.data() + at, sizeof report);
            if (report == kReady) r.ready = true;
            else r.last = report;
        }
        r.pending.erase(0, whole);
    }
}

}  // namespace

void ChildReports::ready() {
    send(fd_, kReady);
}

void ChildReports::finished(long long step) {
    send(fd_, step);
}

Kill killAtRandom(long long first, int maxDelayMicros, std::mt19937& rng,
                  const std::function<void(ChildReports&)>& child) {
    std::bernoulli_distribution timedFromFork(0.25);
    std::uniform_int_distribution<int> delayMicros(0, maxDelayMicros);
    std::uniform_int_distribution<int> stepsBeforeKill(0, 40);
    // A maximum delay of 20000 gives 0 to 1000 microseconds here; one below 20 would divide to 0
    // and is raised to 1.
    std::uniform_int_distribution<int> withinStepMicros(0, std::max(maxDelayMicros / 20, 1));
    const bool fromFork = timedFromFork(rng);
    const int stepsFirst = stepsBeforeKill(rng);
    const auto wait = std::chrono::microseconds(fromFork ? delayMicros(rng) : withinStepMicros(rng));

    Kill out{first - 1, true, {}};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        out = {first - 1, false, "pipe failed"};
        return out;
    }
    // Taken before the fork, so the time the fork itself needs counts towards the wait.
    auto deadline = std::chrono::steady_clock::now() + wait;
    pid_t pid = ::fork();
    if (pid < 0) {
        out = {first - 1, false, "fork failed"};
        ::close(fds[0]);
        ::close(fds[1]);
        return out;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ChildReports reports(fds[1]);
        child(reports);
        ::_exit(4);  // a child must not return
    }
    ::close(fds[1]);
    Reports reports{fds[0], first - 1, false, {}};
    if (!fromFork) {
        // If first is 100 and stepsFirst is 3, this waits for the report of step 102. Only then
        // does the short wait start, so opening the store uses up none of it.
        readReports(reports, nullptr, first - 1 + stepsFirst);
        deadline = std::chrono::steady_clock::now() + wait;
    }
    // Reading goes on during the wait, which keeps a full pipe from blocking the child.
    readReports(reports, &deadline);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Reports sent before the kill may still be in the pipe. The read reaches its end because the
    // child is dead and the parent has closed its own write end.
    readReports(reports, nullptr);
    ::close(fds[0]);
    out.last = reports.last;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        out.problem = "the child ended on its own, status " + std::to_string(status);
    return out;
}

CrashReport runCrashRounds(const fs::path& dir, const CrashOptions& options) {
    CrashReport report;
    const fs::path file = dir / "progress.db";
    std::mt19937 rng(options.seed);
    std::bernoulli_distribution verifyThisRound(0.7);
    auto problem = [&](std::string text) {
        if (report.problems.size() < 10)
            report.problems.push_back("round " + std::to_string(report.rounds) + ": " + text);
    };

    const bool console = eng::log::consoleEnabled();
    eng::log::setConsoleEnabled(false);
    Model model;         // what the writes reported finished have left
    long long next = 0;  // the next child starts here
    for (int round = 0; round < options.rounds; ++round) {
        report.rounds = round + 1;
        const Kill kill = killAtRandom(next, options.maxDelayMicros, rng,
                                       [&](ChildReports& reports) { runChild(file, next, reports); });
        if (!kill.problem.empty()) problem(kill.problem);
        if (!kill.ran) break;
        const long long last = kill.last;

        // Starting at 100 with last at 104 adds 5; with nothing reported last is 99 and this adds
        // 0.
        report.writesReported += last - next + 1;
        report.roundsWithWrites += last >= next;
        for (long long i = next; i <= last; ++i) apply(model, i);
        next = last + 1;

        // The parent has not opened the store yet in this round, so a file found here was set
        // aside by the child. Removing it now keeps it out of the count taken after reopening.
        bool unreadable = removeAsideFiles(dir) > 0;
        if (unreadable) problem("the writer found the store unreadable");
        // Some rounds leave the killed writer's store, with its live WAL, to the next child.
        if (round + 1 == options.rounds || verifyThisRound(rng)) {
            ++report.verifiedRounds;
            std::vector<Store::Entry> stored;
            {
                eng::log::Capture capture;
                stored = Store::open(file)->entries();
                for (const eng::log::Line& line : capture.lines()) {
                    // Any line above or below Info marks the round unreadable, but only the first
                    // is put among the problems.
                    if (line.level == eng::log::Level::Info) continue;
                    if (!unreadable) problem("reopening logged: " + line.text);
                    unreadable = true;
                }
            }
            if (removeAsideFiles(dir) > 0 && !unreadable) {
                problem("reopening moved the store aside");
                unreadable = true;
            }
            // The write after the last one reported may have landed before the kill.
            Model withNext = model;
            // If this write did land, the model can still leave it out, because the next child
            // begins by repeating it.
            apply(withNext, next);
            if (stored != entriesOf(model) && stored != entriesOf(withNext)) {
                int lost = differingKeys(stored, model);
                report.lostValues += lost;
                problem(std::to_string(lost) + " keys differ after write " + std::to_string(last));
                // Taking over what was read keeps one loss from being counted again in every later
                // round.
                model.clear();
                for (Store::Entry& e : stored) model[e.key] = std::move(e);
            }
        }
        report.unreadableStores += unreadable;
    }
    eng::log::setConsoleEnabled(console);
    return report;
}

}  // namespace store_test
