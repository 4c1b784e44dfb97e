/*
 * Runs the game's own garage panels on a small save, kills the process doing it again and again,
 * and works out from the files alone whether the result adds up. The parent stocks the save once,
 * then each round forks a child that walks the step list and reports every finished step by
 * number. After the kill the parent reopens the save and compares coins with owned parts, and the
 * saved tank with the pattern saveStep gives it. The save carries over from round to round, and so
 * does the step numbering.
 */
#include "tests/game/robustness/purchase_rounds.h"

#include <fstream>
#include <map>
#include <random>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics.h"
#include "engine/store/store.h"
#include "engine/store/store_system.h"
#include "game/core/keys.h"
#include "game/garage/buy_tank.h"
#include "game/garage/tank_selection.h"
#include "tests/engine/store/crash_rounds.h"

namespace purchase_test {
namespace fs = std::filesystem;

namespace {

// Part n costs the entry at n - 1, and part 1 is free. All four lists add up to 3700 + 3250 + 800
// + 2200 = 9950, which must stay within kBudget or a shop could not buy everything.
const std::vector<int> kHullPrices{0, 300, 600, 1000, 1800};
const std::vector<int> kTurretPrices{0, 250, 500, 900, 1600};
const std::vector<int> kColorPrices{0, 150, 250, 400};
// Whole tanks are numbered from 0, so here the index is the tank number itself.
const std::vector<int> kTankPrices{0, 300, 700, 1200};

// Never returns. Numbers start at first, the parent's next unused one, and a step is reported only
// after run has returned. A child that takes over a half-bought save skips what is owned but
// repeats the saves in between, since done is false for them.
[[noreturn]] void shopUntilKilled(const fs::path& dir, long long first, store_test::ChildReports& reports) {
    eng::log::setConsoleEnabled(false);
    Shop shop(dir);
    reports.ready();
    for (long long i = first;;) {
        for (const Step& step : steps()) {
            if (shop.done(step)) continue;
            shop.run(step);
            reports.finished(i++);
        }
        // Reached once everything is owned. The restock takes a number too, so it counts among the
        // finished steps.
        shop.restock();
        reports.finished(i++);
    }
}

}  // namespace

// A saved configuration carries its own check: the turret matches the hull, and so does the colour.
Step saveStep(int k) {
    // For k = 3 this gives 4/4/4, and for k = 4 it gives 5/5/1, as there are only four colours.
    // Neighbouring saves differ in hull and turret, so a half-written one shows. inconsistencies
    // repeats the colour formula, and the two must change together.
    const int hull = 1 + k % 5;
    return {Step::Kind::Save, "", hull, hull, 1 + (hull - 1) % 4, 0};
}

// Built once: 11 priced parts, 11 saves and 3 whole tanks, 25 steps in all. Tank 0 is left out
// because restock already marks it as owned.
const std::vector<Step>& steps() {
    static const std::vector<Step> all = [] {
        std::vector<Step> out;
        int saves = 0;
        auto part = [&](const char* tab, int h, int t, int c) {
            out.push_back({Step::Kind::Part, tab, h, t, c, 0});
            out.push_back(saveStep(saves++));
        };
        for (int h = 2; h <= 5; ++h) part("hull", h, 1, 1);
        for (int t = 2; t <= 5; ++t) part("turret", 1, t, 1);
        for (int c = 2; c <= 4; ++c) part("color", 1, 1, c);
        for (int i = 1; i < static_cast<int>(kTankPrices.size()); ++i)
            out.push_back({Step::Kind::WholeTank, "", 1, 1, 1, i});
        return out;
    }();
    return all;
}

Shop::Shop(const fs::path& dir, bool analytics) : world_(std::make_unique<eng::World>()) {
    eng::World& w = *world_;
    w.addSystem(std::make_unique<eng::StoreSystem>(eng::Store::open(dir / "progress.db")));
    if (analytics)
        w.addSystem(std::make_unique<eng::Analytics>())->openFile((dir / "analytics.jsonl").string());
    // The garage tutorial counts as seen: it would hold the buttons back.
    if (store().getInt(keys::TankSelectionTut) == 0) store().setInt(keys::TankSelectionTut, 1);

    // The prices are filled in while the object is inactive, so they are in place when the panel
    // is switched on. The same goes for the tank panel below.
    eng::GameObject* garage = w.createObject("PricePanel");
    garage->setActive(false);
    panel_ = garage->addComponent<BuyTank>();
    panel_->HullPrices = kHullPrices;
    panel_->TurretPrices = kTurretPrices;
    panel_->ColorPrices = kColorPrices;
    garage->setActive(true);

    eng::GameObject* wholeTanks = w.createObject("TankPanel");
    wholeTanks->setActive(false);
    tanks_ = wholeTanks->addComponent<TankSelection>();
    tanks_->Prices = kTankPrices;
    wholeTanks->setActive(true);
}

// Defined here because the header only declares eng::World, and deleting it through the unique_ptr
// needs the full type.
Shop::~Shop() = default;

eng::Store& Shop::store() {
    return world_->system<eng::StoreSystem>()->store();
}

void Shop::restock() {
    // The batch has to open before deleteAll. If the wipe could land without the new credits, a
    // kill between them would leave 0 coins and nothing owned, which inconsistencies reports.
    eng::Store::Batch restock(store());
    store().deleteAll();
    store().setInt(keys::Credits, kBudget);
    store().setInt(keys::FirstTime, 1);
    store().setInt(keys::TankSelectionTut, 1);
    store().setInt(keys::numbered(keys::SelectedTankLock, 0), 1);
}

// Reads the same owned flags that inconsistencies prices. Any tab other than hull or turret is
// taken as color.
bool Shop::done(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Part: {
        const std::string_view tab = step.tab;
        const int n = tab == "hull" ? step.hull : tab == "turret" ? step.turret : step.color;
        const std::string_view prefix = tab == "hull"     ? keys::TankHull
                                        : tab == "turret" ? keys::TankTurret
                                                          : keys::TankColor;
        return store().getInt(keys::numbered(prefix, n)) == 1;
    }
    case Step::Kind::WholeTank: return store().getInt(keys::numbered(keys::SelectedTankLock, step.tank)) == 1;
    case Step::Kind::Save: return false;
    }
    return false;
}

void Shop::run(const Step& step) {
    switch (step.kind) {
    case Step::Kind::Part:
        // The tab and the part numbers must be set first, since BuyTankButton takes no arguments.
        // SelectedPartName is static, so it is shared by every BuyTank.
        BuyTank::SelectedPartName = step.tab;
        panel_->UpdateTankPrices(step.hull, step.turret, step.color, step.hull);
        panel_->BuyTankButton();
        break;
    case Step::Kind::WholeTank:
        tanks_->currentTank = step.tank;
        tanks_->BuyTank();
        break;
    case Step::Kind::Save:
        panel_->hullToBuy = step.hull;
        panel_->TurretToBuy = step.turret;
        panel_->ColorToBuy = step.color;
        panel_->SelectedTank();
        break;
    }
}

std::vector<std::string> inconsistencies(const fs::path& dir) {
    std::vector<std::string> out;
    std::map<std::string, int> ints;
    for (const eng::Store::Entry& e : eng::Store::open(dir / "progress.db")->entries())
        if (e.isInt) ints[e.key] = e.intValue;
    // A key that is missing reads as 0, that is, not owned or no coins.
    auto get = [&](const std::string& key) { return ints.contains(key) ? ints[key] : 0; };

    int spent = 0, partsOwned = 0;
    // Adds up the price of each item whose flag is 1. from is the number of the first item: 1 for
    // parts, 0 for whole tanks. A flag other than 0 or 1 is reported and not counted as bought.
    auto owned = [&](std::string_view prefix, const std::vector<int>& prices, int from) {
        for (int n = from; n < from + static_cast<int>(prices.size()); ++n) {
            const int flag = get(keys::numbered(prefix, n));
            if (flag != 0 && flag != 1)
                out.push_back(keys::numbered(prefix, n) + " is " + std::to_string(flag));
            if (flag != 1) continue;
            const int price = prices[static_cast<std::size_t>(n - from)];
            spent += price;
            // Free parts and whole tanks are left out, as this is the ceiling for the part
            // purchases found in the log.
            partsOwned += price > 0 && prefix != keys::SelectedTankLock;
        }
    };
    owned(keys::TankHull, kHullPrices, 1);
    owned(keys::TankTurret, kTurretPrices, 1);
    owned(keys::TankColor, kColorPrices, 1);
    owned(keys::SelectedTankLock, kTankPrices, 0);
    // With only hull 3 bought, 9400 coins + 600 spent = 10000. If the part landed without the
    // payment, the sum would be 10600.
    if (get(std::string(keys::Credits)) + spent != kBudget)
        out.push_back(std::to_string(get(std::string(keys::Credits))) + " coins left, " +
                      std::to_string(spent) + " spent on what is owned, out of " + std::to_string(kBudget));

    const std::string_view saved[] = {keys::SelectedTankHull, keys::SelectedTankTurrent,
                                      keys::SelectedTankColor, keys::FirstTimeTankSelection};
    // A garage that has never saved has none of the four keys, which is fine; one to three of them
    // means a save landed in part.
    int present = 0;
    for (std::string_view k : saved) present += ints.contains(std::string(k));
    const int hull = get(std::string(keys::SelectedTankHull));
    if (present != 0 && (present != 4 || get(std::string(keys::SelectedTankTurrent)) != hull ||
                         get(std::string(keys::SelectedTankColor)) != 1 + (hull - 1) % 4))
        out.push_back("the saved tank mixes two saves: " + std::to_string(hull) + "/" +
                      std::to_string(get(std::string(keys::SelectedTankTurrent))) + "/" +
                      std::to_string(get(std::string(keys::SelectedTankColor))) + ", " +
                      std::to_string(present) + " of its 4 keys");

    std::ifstream log(dir / "analytics.jsonl");
    int reported = 0;
    for (std::string line; std::getline(log, line);)
        reported += line.find("\"Successfully Customize the Tank\"") != std::string::npos;
    // Fewer reports than parts is allowed, as a kill can fall between the save and the log.
    // Without a log file the count is 0. restock does not clear the log, so the comparison holds
    // for a single stock of purchases.
    if (reported > partsOwned)
        out.push_back(std::to_string(reported) + " part purchases reported, " + std::to_string(partsOwned) +
                      " in the save");
    return out;
}

RoundsReport runPurchaseRounds(const fs::path& dir, const RoundsOptions& options) {
    RoundsReport report;
    std::mt19937 rng(options.seed);
    // Keeps the first 10 messages only; the counters in the report go on past that.
    auto problem = [&](const std::string& text) {
        if (report.problems.size() < 10)
            report.problems.push_back("round " + std::to_string(report.rounds) + ": " + text);
    };
    const bool console = eng::log::consoleEnabled();
    eng::log::setConsoleEnabled(false);
    // This temporary shop is gone at the end of the line, before the first fork.
    Shop(dir).restock();
    long long next = 0;
    for (int round = 0; round < options.rounds; ++round) {
        report.rounds = round + 1;
        const store_test::Kill kill = store_test::killAtRandom(
            next, options.maxDelayMicros, rng,
            [&](store_test::ChildReports& reports) { shopUntilKilled(dir, next, reports); });
        if (!kill.problem.empty()) problem(kill.problem);
        if (!kill.ran) break;
        // With next = 10 and last = 14, five steps finished and the next child starts at 15. With
        // last = 9 none did, and next stays 10.
        report.stepsFinished += kill.last - next + 1;
        report.roundsWithSteps += kill.last >= next;
        next = kill.last + 1;

        // Must exist before inconsistencies opens the store, so that warnings logged while opening
        // are caught. However many there are, they count as one unreadable store for the round.
        eng::log::Capture capture;
        const std::vector<std::string> wrong = inconsistencies(dir);
        bool complained = false;
        for (const eng::log::Line& line : capture.lines())
            if (line.level != eng::log::Level::Info) {
                if (!complained) problem("reopening logged: " + line.text);
                complained = true;
            }
        report.unreadableStores += complained;
        report.inconsistentRounds += !wrong.empty();
        for (const std::string& w : wrong) problem(w);
    }
    eng::log::setConsoleEnabled(console);
    return report;
}

}  // namespace purchase_test
