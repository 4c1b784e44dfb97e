// The level manager: one per level scene. It builds the level (its arena template and the player's
// tank from the saved configuration), owns the in-level state other components read, recharges the
// special attack, and moves the level to its end: the complete screen or the fail screen, with revive
// and more ammunition as continuations.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/material.h"
#include "engine/graphics/virtual_camera.h"
#include "game/level/level_stats.h"
#include "game/tank/camera_shake.h"

enum class GameState : int { Playing = 0, Pause = 1, ClaimTime = 2, EndGame = 3 };
constexpr std::string_view kGameStateNames[] = {"Playing", "Pause", "ClaimTime", "EndGame"};
constexpr std::span<const std::string_view> enumNames(GameState) {
    return kGameStateNames;
}

// Why a level is being lost: the tank destroyed, or the last shell fired.
enum class FailCause { Health, Ammunition };

struct LevelData {
    eng::Ref<eng::GameObject> levelPrefeb;
    eng::Ref<eng::GameObject> playerSpawnPoint;
    template <class V>
    void fields(V& v) {
        v("levelPrefeb", levelPrefeb);
        v("playerSpawnPoint", playerSpawnPoint);
    }
};

class BuyTank;

// The tables the tank is built from: hull n is Hull[n-1], turret n is Turret[n-1], and part option p
// in colour c takes TankColor[(p-1)*4 + (c-1)].
class TankCreator final : public eng::Component {
    ENG_COMPONENT(TankCreator)
public:
    std::vector<eng::Ref<eng::GameObject>> Hull;
    std::vector<eng::Ref<eng::GameObject>> Turret;
    std::vector<eng::AssetRef<eng::Material>> TankColor;
    eng::Ref<eng::GameObject> buyTank;  // the garage's price panel
    template <class V>
    void fields(V& v) {
        v("Hull", Hull);
        v("Turret", Turret);
        v("TankColor", TankColor);
        v("buyTank", buyTank);
    }
    static constexpr int kParts = 5;
    static constexpr int kColors = 4;
    // Options outside 1-5 / 1-4 (nothing saved, a tampered store) fall back to 1, with a log line.
    static int validPart(int option, std::string_view what);
    static int validColor(int option);
    static int materialIndex(int part, int color) { return (part - 1) * kColors + (color - 1); }
};

class ZuvTankGameManager final : public eng::Component {
    ENG_COMPONENT(ZuvTankGameManager)
public:
    int EarnedThisRound = 0;
    GameState gamestate = GameState::Playing;
    bool ShootNow = false;
    eng::Ref<eng::VirtualCamera> playerCam;
    static inline eng::Ref<ZuvTankGameManager> Instance;
    eng::Ref<TankCreator> tankCreator;
    eng::Ref<eng::GameObject> loadedHull, loadedTurret;
    std::vector<LevelData> levelDatas;
    eng::Ref<eng::GameObject> Player;
    eng::Ref<eng::GameObject> LevelGO;
    int CurrentLevel = 0;
    bool IsOutOfBullets = false;
    bool IsSpecialAttackAvailable = false;
    eng::Ref<HUDClass> hUDClass;
    std::vector<eng::Ref<eng::GameObject>> AllTempEnemyParticles;
    eng::Ref<KamorShake> playerCameraShake;

    template <class V>
    void fields(V& v) {
        v("EarnedThisRound", EarnedThisRound);
        v("gamestate", gamestate);
        v("ShootNow", ShootNow);
        v("playerCam", playerCam);
        v("tankCreator", tankCreator);
        v("levelDatas", levelDatas);
        v("CurrentLevel", CurrentLevel);
        v("playerCameraShake", playerCameraShake);
    }
    template <class V>
    static void methods(V& v) {
        v("GoToNextLevel", &ZuvTankGameManager::GoToNextLevel);
        v("LevelCompleteBE", &ZuvTankGameManager::LevelCompleteBE);
        v("StartTut", &ZuvTankGameManager::StartTut);
        v("StartTurretTut", &ZuvTankGameManager::StartTurretTut);
        v("StartFireTut", &ZuvTankGameManager::StartFireTut);
        v("startbasetut", &ZuvTankGameManager::startbasetut);
        v("Revive", &ZuvTankGameManager::Revive);
        v("AddMoreBullets", &ZuvTankGameManager::AddMoreBullets);
    }

    void awake() override;
    void start() override;

    void GameStart();
    void SpawnTank();
    void SetSpecialAttack();
    void SetSpecialAttackTimer();
    void LevelComplete();
    // Starts the fail's wait. Out of ammunition it first waits for the player's shells still in
    // flight, and a level whose last enemy falls before the fail screen would open is won instead.
    void LevelFailed(FailCause cause = FailCause::Health);
    // A shell of the player's is flying (it may still destroy the last enemy).
    bool PlayerShellsInFlight() const;
    void Revive();
    void AddMoreBullets();
    void GoToNextLevel();
    void LevelCompleteBE();
    void StartTut();
    void StartTurretTut();
    void StartFireTut();
    void startbasetut();

    LevelStats* levelStats() const;
    // The level's first seconds of play, and any panel of the control tutorial: enemies neither fire
    // nor drive at the player yet (the player has not had a chance to move).
    static constexpr double kOpeningHold = 2.0;  // game seconds
    bool EnemiesHold() const;
    // The record of `index`; beyond the last record the last one, with a log line.
    const LevelData* record(int index) const;

private:
    eng::Routine Countdown();
    eng::Routine LevelFailAfterDelay(FailCause cause);
    eng::Routine ReadyGo();
    eng::Routine EndTurretTut();
    eng::Routine EndFireTut();
    eng::Routine EndBaseTut();
    void playAuras();
    double startedAt_ = 0.0;  // game time of the level's start
};
