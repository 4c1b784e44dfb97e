/*
 * Builds the tank on show from a hull, a turret and a paint, and rebuilds it whole whenever a
 * choice changes. awake() sets up the selectors and listens to them, and start() picks the first
 * tank, saved or default. Every path ends in SpawnTank(), which removes the old tank, instantiates
 * and paints the new one and passes its numbers on to the price panel. The four selected numbers
 * are the shared state: a handler changes one and reuses the other three.
 */
#include "game/garage/tank_assembler.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/store/store.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/garage/buy_tank.h"
#include "game/level/game_manager.h"
#include "game/services/analytics/analytics_events.h"

using eng::GameObject;

namespace {

void initSelector(UIIntSelector* s, int maxOption) {
    if (s) s->Init(1, maxOption, 0);
}

void quietly(UIIntSelector* s, int n) {
    if (s) s->SetSelectedOption(n);
}

// Model and colour together choose one entry of the paint table. A part without a renderer is
// skipped, and an entry outside the table is logged and leaves the part's material as it was.
void paint(GameObject* part, const TankCreator& tc, int model, int colour) {
    auto* renderer = part ? part->getComponent<eng::MeshRenderer>() : nullptr;
    if (!renderer) return;
    int entry = TankCreator::materialIndex(model, colour);
    if (entry < 0 || entry >= static_cast<int>(tc.TankColor.size())) {
        eng::log::error("the paint table has no entry " + std::to_string(entry));
        return;
    }
    renderer->setMaterial(tc.TankColor[static_cast<std::size_t>(entry)].ptr);
}

}  // namespace

void MyTanksAssembler::awake() {
    // The listeners hold this reference and check it at each call, so an event that comes after
    // the assembler is gone does nothing.
    eng::Ref<MyTanksAssembler> self(this);
    auto subscribe = [&self](UIIntSelector* s, void (MyTanksAssembler::*handler)(int)) {
        if (!s) return;
        s->SeletedOptionChanged.addListener([self, handler](int n) {
            if (MyTanksAssembler* a = self.get()) (a->*handler)(n);
        });
    };
    // Each selector gets its range before its listener, so the setup itself cannot reach a handler
    // while the other selectors are still unset.
    initSelector(tankHullSelector.get(), TanksNumber);
    subscribe(tankHullSelector.get(), &MyTanksAssembler::SelectedHullChanged);
    initSelector(tankTowerSelector.get(), TanksNumber);
    subscribe(tankTowerSelector.get(), &MyTanksAssembler::SelectedTowerChanged);
    initSelector(tankColorSelector.get(), TankColorsNumber);
    subscribe(tankColorSelector.get(), &MyTanksAssembler::SelectedMainColorChanged);
    initSelector(tracksColorSelector.get(), TracksColorsNumber);
    subscribe(tracksColorSelector.get(), &MyTanksAssembler::SelectedTracksColorChanged);
    if (selectRandomTankButton)
        selectRandomTankButton->onClick.addListener([self] {
            if (MyTanksAssembler* a = self.get()) a->SpawnRandomTank();
        });
}

void MyTanksAssembler::start() {
    analytics::progression(analytics::Status::Start, "On Tank Selection");
    // Only the key's presence counts, not its value. Without it the saved numbers are not read and
    // the tank is 1, 1, 1, 1.
    if (GameConstants::store().hasKey(keys::FirstTimeTankSelection)) {
        SavedTankConfiguration();
        eng::log::info("Saved Config");
    } else {
        eng::log::info("Reset Config");
        Reset();
    }
}

// Used by the three paths that set all four numbers at once. Each of them calls SpawnTank() itself
// afterwards.
void MyTanksAssembler::showOnSelectors() {
    quietly(tankHullSelector.get(), selectedTankHullNumber);
    quietly(tankTowerSelector.get(), selectedTankTowerNumber);
    quietly(tankColorSelector.get(), selectedTankColorNumber);
    quietly(tracksColorSelector.get(), selectedTrackColorNumber);
}

void MyTanksAssembler::SavedTankConfiguration() {
    // A saved number outside its range (an edited store) would index past the tables: it shows as 1.
    int h = GameConstants::GetContant(keys::SelectedTankHull);
    int t = GameConstants::GetContant(keys::SelectedTankTurrent);
    int c = GameConstants::GetContant(keys::SelectedTankColor);
    eng::log::info("===========" + std::to_string(h) + " : " + std::to_string(t) + " : " + std::to_string(c));
    selectedTankHullNumber = TankCreator::validPart(h, "hull");
    selectedTankTowerNumber = TankCreator::validPart(t, "turret");
    selectedTankColorNumber = TankCreator::validColor(c);
    // The track colour is not read from the store: a saved tank starts with 1.
    selectedTrackColorNumber = 1;
    showOnSelectors();
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::Reset() {
    selectedTankHullNumber = selectedTankTowerNumber = selectedTankColorNumber = selectedTrackColorNumber = 1;
    showOnSelectors();
    SpawnTank(1, 1, 1, 1);
}

void MyTanksAssembler::SpawnRandomTank() {
    eng::Random& r = eng::Random::of(&world());
    // Options count from 1, and the end passed is one past the last option.
    selectedTankHullNumber = r.range(1, TanksNumber + 1);
    selectedTankTowerNumber = r.range(1, TanksNumber + 1);
    selectedTankColorNumber = r.range(1, TankColorsNumber + 1);
    selectedTrackColorNumber = r.range(1, TracksColorsNumber + 1);
    showOnSelectors();
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::Clear() {
    // Only the hull is hidden and destroyed: the turret was instantiated beneath it and goes with
    // it.
    if (GameObject* shown = loadedTank.get()) {
        // Hidden now: a tab switch rebuilds three times in one frame, and destruction waits for its end.
        shown->setActive(false);
        world().destroy(shown);
    }
    // Dropped at once, so a second Clear() in the same frame finds nothing to destroy again.
    loadedTank = nullptr;
    loadedTurret = nullptr;
}

// The old tank goes and the numbers are stored before the checks, so a failed spawn leaves an
// empty turntable with the new numbers selected.
void MyTanksAssembler::SpawnTank(int h, int t, int c, int k) {
    Clear();
    selectedTankHullNumber = h;
    selectedTankTowerNumber = t;
    selectedTankColorNumber = c;
    selectedTrackColorNumber = k;
    const TankCreator* tc = tankCreator.get();
    // Models count from 1 and the tables from 0: hull 3 is Hull[2], and 0 would index before the
    // start.
    if (!tc || h < 1 || t < 1 || h > static_cast<int>(tc->Hull.size()) ||
        t > static_cast<int>(tc->Turret.size()) || !tc->Hull[static_cast<std::size_t>(h - 1)] ||
        !tc->Turret[static_cast<std::size_t>(t - 1)]) {
        eng::log::error("the garage's tank creator lacks hull " + std::to_string(h) + " or turret " +
                        std::to_string(t));
        // Returning here also skips the price update, so the panel keeps what it last showed.
        return;
    }
    GameObject* hull = world().instantiate(*tc->Hull[static_cast<std::size_t>(h - 1)], tankSpawnPivot.get());
    loadedTank = hull;
    // The hull's second child carries the turret. A hull without one takes the turret directly and
    // gets no scaling below.
    GameObject* mount = hull->child(1);
    GameObject* turret =
        world().instantiate(*tc->Turret[static_cast<std::size_t>(t - 1)], mount ? mount : hull);
    loadedTurret = turret;
    paint(hull, *tc, h, c);
    paint(turret, *tc, t, c);
    // The hull number goes in twice: the tank's name follows the hull, whatever the turret.
    UpdateTankPrices(h, t, c, h);
    // Only mixed pairs are scaled: a big turret on another hull gets the inverse factor, another
    // turret on the big hull the plain one. Matching pairs keep the mount's own scale. The mount
    // is new with each hull, so no earlier factor has to be undone.
    if (mount) {
        if (h != BigTankNumber && t == BigTankNumber)
            mount->transform().setLocalScale(eng::vec3(BigTankTowerScaleInverse));
        else if (h == BigTankNumber && t != BigTankNumber)
            mount->transform().setLocalScale(eng::vec3(BigTankTowerScale));
    }
}

// Like the three handlers below, replaces one number and rebuilds from all four. With 2, 3, 1, 1
// on show, choosing hull 4 spawns 4, 3, 1, 1.
void MyTanksAssembler::SelectedHullChanged(int n) {
    selectedTankHullNumber = n;
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::SelectedTowerChanged(int n) {
    selectedTankTowerNumber = n;
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::SelectedMainColorChanged(int n) {
    selectedTankColorNumber = n;
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::SelectedTracksColorChanged(int n) {
    selectedTrackColorNumber = n;
    SpawnTank(selectedTankHullNumber, selectedTankTowerNumber, selectedTankColorNumber,
              selectedTrackColorNumber);
}

void MyTanksAssembler::UpdateTankPrices(int hullNumber, int TowerNumber, int ColorNumber, int tankName) {
    // The panel is reached through the tank creator, not through BuyTank::Instance. Without either
    // link the tank is still shown and only the prices stay as they were.
    if (!tankCreator || !tankCreator->buyTank) return;
    if (BuyTank* panel = tankCreator->buyTank->getComponent<BuyTank>())
        panel->UpdateTankPrices(hullNumber, TowerNumber, ColorNumber, tankName);
}
