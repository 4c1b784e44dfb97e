// The store's reads against a bare unordered_map of the same keys, and its writes.
// What a write's durability covers: when setInt returns, the change is in the write-ahead log, in
// the operating system's hands, so a killed process loses nothing (scripts/crash-store); it is not
// yet forced to the disk (synchronous=NORMAL), so a power cut or an operating system crash may take
// the writes since the last checkpoint. The checkpoint forces the log to the disk and copies it into
// the main file; the game runs it at scene loads. The write benchmarks report per-write
// percentiles (p50_us, p99_us, max_us) besides the mean; the checkpoint benchmark times a few
// writes followed by the checkpoint that makes them survive a power cut.
#include "engine/store/store.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Scratch folder beside the benchmark binary: on the build disk, not a RAM-backed /tmp.
class ScratchDir {
public:
    ScratchDir() {
        fs::path base = fs::read_symlink("/proc/self/exe").parent_path();
        std::string pattern = (base / "store-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Keys shaped like the game's saved keys.
std::vector<std::string> makeKeys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("LevelBestScore_" + std::to_string(i));
    return keys;
}

constexpr int kKeys = 64;

void BM_StoreGetInt(benchmark::State& state) {
    ScratchDir dir;
    auto store = eng::Store::open(dir.path() / "progress.db");
    const auto keys = makeKeys(kKeys);
    for (int i = 0; i < kKeys; ++i) store->setInt(keys[static_cast<size_t>(i)], i);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->getInt(keys[i]));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_StoreGetInt);

void BM_UnorderedMapFind(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    const auto keys = makeKeys(kKeys);
    for (int i = 0; i < kKeys; ++i) map[keys[static_cast<size_t>(i)]] = i;
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(keys[i]);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_UnorderedMapFind);

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

// Every iteration is a real change written through to the file.
template <typename Write>
void timeWrites(benchmark::State& state, Write write) {
    ScratchDir dir;
    auto store = eng::Store::open(dir.path() / "progress.db");
    std::vector<double> micros;
    micros.reserve(1 << 20);
    int n = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write(*store, n++);
        auto end = std::chrono::steady_clock::now();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    reportPercentiles(state, micros);
}

void BM_StoreSetIntOneKey(benchmark::State& state) {
    timeWrites(state, [](eng::Store& s, int n) { s.setInt("Coins", n); });
}
BENCHMARK(BM_StoreSetIntOneKey)->MinTime(2.0);

void BM_StoreSetIntManyKeys(benchmark::State& state) {
    const auto keys = makeKeys(1000);
    timeWrites(state, [&](eng::Store& s, int n) { s.setInt(keys[static_cast<size_t>(n) % keys.size()], n); });
}
BENCHMARK(BM_StoreSetIntManyKeys)->MinTime(2.0);

void BM_StoreSetString100(benchmark::State& state) {
    std::string value(100, 'v');
    timeWrites(state, [&](eng::Store& s, int n) {
        value[static_cast<size_t>(n) % value.size()] = static_cast<char>('a' + n % 26);
        s.setString("Profile", value);
    });
}
BENCHMARK(BM_StoreSetString100)->MinTime(2.0);

// A garage purchase: the coins and three ownership flags, in one batch.
void BM_StorePurchaseBatch(benchmark::State& state) {
    timeWrites(state, [](eng::Store& s, int n) {
        eng::Store::Batch purchase(s);
        s.setInt("Credits", n);
        s.setInt("TankHull" + std::to_string(n % 5), n);
        s.setInt("TankTurret" + std::to_string(n % 5), n);
        s.setInt("TankColor" + std::to_string(n % 4), n);
    });
}
BENCHMARK(BM_StorePurchaseBatch)->MinTime(2.0);

// `state.range(0)` writes to as many keys, then the checkpoint: a write's whole cost until it
// survives a power cut. perWrite_* are a round's time (its writes and the checkpoint) shared among
// its writes, median and mean; checkpoint_* time the checkpoint alone. The disk's own waits make
// the mean swing far more than the median.
void BM_StoreWritesThenCheckpoint(benchmark::State& state) {
    ScratchDir dir;
    auto store = eng::Store::open(dir.path() / "progress.db");
    const auto keys = makeKeys(static_cast<int>(state.range(0)));
    std::vector<double> rounds, checkpoints;
    int n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& key : keys) store->setInt(key, n++);
        const auto written = std::chrono::steady_clock::now();
        store->checkpoint();
        const auto end = std::chrono::steady_clock::now();
        checkpoints.push_back(std::chrono::duration<double, std::micro>(end - written).count());
        rounds.push_back(std::chrono::duration<double, std::micro>(end - start).count() /
                         static_cast<double>(keys.size()));
    }
    if (rounds.empty()) return;
    double total = 0.0;
    for (double r : rounds) total += r;
    state.counters["perWrite_mean_us"] = total / static_cast<double>(rounds.size());
    std::sort(rounds.begin(), rounds.end());
    std::sort(checkpoints.begin(), checkpoints.end());
    state.counters["perWrite_p50_us"] = rounds[rounds.size() / 2];
    state.counters["checkpoint_p50_us"] = checkpoints[checkpoints.size() / 2];
    state.counters["checkpoint_max_us"] = checkpoints.back();
}
// A checkpoint after every write; after three, about what the game writes between two scene loads.
BENCHMARK(BM_StoreWritesThenCheckpoint)->Arg(1)->Arg(3)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
