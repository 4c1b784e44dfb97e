// The garage's tank on the turntable: rebuilt from the hull, turret and paint tables of the scene's
// TankCreator whenever a selector changes, starting from the saved tank (or hull 1, turret 1,
// colour 1 when none was saved). Every rebuild refreshes the price panel. A normal turret on the big
// hull sits on a larger mount, the big turret on a normal hull on a smaller one.
#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/garage/ui_int_selector.h"
#include "game/level/game_manager.h"  // TankCreator

class MyTanksAssembler final : public eng::Component {
    ENG_COMPONENT(MyTanksAssembler)
public:
    static constexpr int TanksNumber = 5;
    static constexpr int TankColorsNumber = 4;
    static constexpr int TracksColorsNumber = 3;
    static constexpr int BigTankNumber = 5;
    static constexpr float BigTankTowerScale = 1.25f;
    static constexpr float BigTankTowerScaleInverse = 0.75f;

    eng::Ref<TankCreator> tankCreator;
    eng::Ref<UIIntSelector> tankHullSelector, tankTowerSelector, tankColorSelector, tracksColorSelector;
    eng::Ref<eng::Button> selectRandomTankButton;
    eng::Ref<eng::GameObject> tankSpawnPivot;
    eng::Ref<eng::GameObject> loadedTank;
    eng::Ref<eng::GameObject> loadedTurret;
    int selectedTankHullNumber = 1, selectedTankTowerNumber = 1, selectedTankColorNumber = 1,
        selectedTrackColorNumber = 1;

    template <class V>
    void fields(V& v) {
        v("tankCreator", tankCreator);
        v("tankHullSelector", tankHullSelector);
        v("tankTowerSelector", tankTowerSelector);
        v("tankColorSelector", tankColorSelector);
        v("tracksColorSelector", tracksColorSelector);
        v("selectRandomTankButton", selectRandomTankButton);
        v("tankSpawnPivot", tankSpawnPivot);
    }
    template <class V>
    static void methods(V& v) {
        v("SpawnRandomTank", &MyTanksAssembler::SpawnRandomTank);
        v("Reset", &MyTanksAssembler::Reset);
        v("Clear", &MyTanksAssembler::Clear);
    }

    void awake() override;
    void start() override;

    void SpawnTank(int tankHullNumber, int tankTowerNumber, int tankColorNumber, int tracksColorNumber);
    void SpawnRandomTank();
    void SelectedHullChanged(int n);
    void SelectedTowerChanged(int n);
    void SelectedMainColorChanged(int n);
    void SelectedTracksColorChanged(int n);
    void SavedTankConfiguration();
    void Reset();
    void Clear();
    void UpdateTankPrices(int hullNumber, int TowerNumber, int ColorNumber, int tankName);

private:
    void showOnSelectors();
};
