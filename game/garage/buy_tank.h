// The garage's price panel: it prices the part of the tab in force (owned parts cost 0), sells it
// for coins, shows the tank's name and stat bars, switches camera views, and leaves the garage for
// the level or for level selection. A part is bought only when the balance covers it; otherwise the
// cash offer opens and nothing changes. Also the celebration and turntable effect hooks, and a
// camera pose to jump to.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

class BuyTank final : public eng::Component {
    ENG_COMPONENT(BuyTank)
public:
    static inline eng::Ref<BuyTank> Instance;
    // The tab in force; kept across scene loads until the tabs' first frame sets "hull" again.
    static inline std::string SelectedPartName;

    std::vector<int> HullPrices, TurretPrices, ColorPrices;
    std::vector<std::string> Names;
    std::vector<int> Speed, FireRate, Damage;  // declared for content; the bars follow the model numbers
    eng::Ref<eng::Image> SpeedImg, FireRateImg, DamageImg;
    float TotalTankPrice = 0.f;
    float HullPriceValue = 0.f, TurretPriceValue = 0.f, ColorPriceValue = 0.f;
    eng::Ref<eng::Text> Price;
    eng::Ref<eng::Text> HullPrice, TurretPrice, ColorPrice;
    eng::Ref<eng::GameObject> PriceButton;
    eng::Ref<eng::GameObject> StartBUtton;
    eng::Ref<eng::Text> TankName;
    eng::Ref<eng::Camera> Cam;
    std::vector<float> CamFov;
    std::vector<eng::Ref<eng::GameObject>> VirtualCam;
    std::vector<eng::Ref<eng::Image>> TabsButtons;
    int hullToBuy = 1, TurretToBuy = 1, ColorToBuy = 1;
    eng::Ref<eng::GameObject> BuyTankAnimation;
    eng::Ref<eng::GameObject> HappyTankParticle;
    eng::Ref<eng::GameObject> TankRotationAnimation;
    bool IsToutorialOn = false;
    // Content may leave it empty: the garage then moves the live top bar's strip.
    eng::Ref<eng::RectTransform> TopBarStats;
    int currentTank = 0;
    eng::Ref<eng::GameObject> TankSelectionPanel;

    template <class V>
    void fields(V& v) {
        v("HullPrices", HullPrices);
        v("TurretPrices", TurretPrices);
        v("ColorPrices", ColorPrices);
        v("Names", Names);
        v("Speed", Speed);
        v("FireRate", FireRate);
        v("Damage", Damage);
        v("SpeedImg", SpeedImg);
        v("FireRateImg", FireRateImg);
        v("DamageImg", DamageImg);
        v("Price", Price);
        v("HullPrice", HullPrice);
        v("TurretPrice", TurretPrice);
        v("ColorPrice", ColorPrice);
        v("PriceButton", PriceButton);
        v("StartBUtton", StartBUtton);
        v("TankName", TankName);
        v("Cam", Cam);
        v("CamFov", CamFov);
        v("VirtualCam", VirtualCam);
        v("TabsButtons", TabsButtons);
        v("BuyTankAnimation", BuyTankAnimation);
        v("HappyTankParticle", HappyTankParticle);
        v("TankRotationAnimation", TankRotationAnimation);
        v("TopBarStats", TopBarStats);
        v("currentTank", currentTank);
        v("TankSelectionPanel", TankSelectionPanel);
    }
    template <class V>
    static void methods(V& v) {
        v("BuyTankButton", &BuyTank::BuyTankButton);
        v("StartGame", &BuyTank::StartGame);
        v("SelectedTank", &BuyTank::SelectedTank);
        v("BackToLevelSelection", &BuyTank::BackToLevelSelection);
        v("ChangeCamera", &BuyTank::ChangeCamera);
        v("ChangeTank", &BuyTank::ChangeTank);
    }

    void awake() override;

    void UpdateTankPrices(int hullNumber, int TowerNumber, int ColorNumber, int Name);
    void BuyTankButton();
    void StartGame();
    void SelectedTank();
    void BackToLevelSelection();
    void ChangeCamera(int CamNo);
    void ChangeTank(int change);

    // A coin amount as the labels show it: its shortest decimal form ("1500", "12.5").
    static std::string coins(float amount);
};

// Hooks for the animation events of the celebration and of the turntable effect.
class HappyTankAfterBuy final : public eng::Component {
    ENG_COMPONENT(HappyTankAfterBuy)
public:
    template <class V>
    static void methods(V& v) {
        v("HappyTankDisableEffect", &HappyTankAfterBuy::HappyTankDisableEffect);
        v("DisableRotationEffect", &HappyTankAfterBuy::DisableRotationEffect);
    }
    void HappyTankDisableEffect();
    void DisableRotationEffect();
};

// Moves a camera to a reference pose in one step.
class CamPosTankSelection final : public eng::Component {
    ENG_COMPONENT(CamPosTankSelection)
public:
    eng::Ref<eng::Camera> Cam;
    eng::Ref<eng::GameObject> CamReferenceTransform;
    template <class V>
    void fields(V& v) {
        v("Cam", Cam);
        v("CamReferenceTransform", CamReferenceTransform);
    }
    template <class V>
    static void methods(V& v) {
        v("ChangeCamera", &CamPosTankSelection::ChangeCamera);
    }
    void ChangeCamera();
};
