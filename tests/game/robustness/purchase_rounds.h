// The garage's purchases on a save of their own, for kill rounds: the game's price panel and
// whole-tank panel in a world with nothing else (no content to load), so that a forked child can
// buy until it is killed, and a check of what a kill may leave behind.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Store;
class World;
}  // namespace eng
class BuyTank;
class TankSelection;

namespace purchase_test {

// What a shop starts with; every price together is a little less.
inline constexpr int kBudget = 10000;

// One thing a player does in the garage: buy a part (the tab's part, the other two owned or free),
// buy a whole tank, or save the tank to play with.
struct Step {
    enum class Kind { Part, WholeTank, Save } kind = Kind::Part;
    const char* tab = "";  // "hull", "turret" or "color" for a part
    int hull = 1, turret = 1, color = 1;
    int tank = 0;  // for a whole tank
};

// Every part and tank once, each part followed by a save of a configuration of its own.
const std::vector<Step>& steps();

class Shop {
public:
    // The save in `dir` (progress.db, and analytics.jsonl beside it when `analytics` is set).
    explicit Shop(const std::filesystem::path& dir, bool analytics = false);
    ~Shop();
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    eng::Store& store();
    // Starts the shop over in one batch: the whole budget, nothing owned, the garage tutorial seen.
    void restock();
    bool done(const Step& step);  // owned already; a save is never done
    void run(const Step& step);

private:
    std::unique_ptr<eng::World> world_;
    BuyTank* panel_ = nullptr;
    TankSelection* tanks_ = nullptr;
};

// What is wrong with the save a kill left, one line each: coins that do not match what is owned,
// a saved tank that mixes two saves, and (with analytics) a purchase reported but not in the save.
std::vector<std::string> inconsistencies(const std::filesystem::path& dir);

// The save at step `step` of the sequence a shop walks, for tests that start from a given save.
Step saveStep(int k);

struct RoundsOptions {
    int rounds = 40;
    int maxDelayMicros = 20000;  // as the store's kill rounds time their kills
    unsigned seed = 1;
};

struct RoundsReport {
    int rounds = 0;
    long long stepsFinished = 0;        // purchases and saves the children reported done
    int roundsWithSteps = 0;            // rounds whose child was killed after finishing a step
    int inconsistentRounds = 0;         // rounds after which the save did not agree with itself
    int unreadableStores = 0;           // rounds after which the store complained on opening
    std::vector<std::string> problems;  // the first few, for messages
};

// Children shop in `dir` (restocking whenever everything is bought) until killed at a random
// moment; after each kill the save is checked.
RoundsReport runPurchaseRounds(const std::filesystem::path& dir, const RoundsOptions& options);

}  // namespace purchase_test
