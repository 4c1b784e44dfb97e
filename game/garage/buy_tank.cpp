#include "game/garage/buy_tank.h"

#include <cmath>

#include "engine/core/compat.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/core/screens_manager.h"
#include "game/garage/customization_selector.h"
#include "game/garage/garage_tutorial.h"
#include "game/garage/top_bar.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_events.h"

using eng::GameObject;

namespace {

// This helper and the next two ignore unset references, so a garage scene may leave out labels,
// bars or effects.
void setActive(const eng::Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void show(const eng::Ref<eng::Text>& label, const std::string& s) {
    if (label) label->setText(s);
}

void fill(const eng::Ref<eng::Image>& bar, float amount) {
    if (bar) bar->setFillAmount(amount);
}

// The list price of option n (counted from 1); a table shorter than the options prices it 0.
int listPrice(const std::vector<int>& prices, int n, const char* what) {
    // Options count from 1 and the table from 0, so option 3 reads entry 2.
    if (n >= 1 && n <= static_cast<int>(prices.size())) return prices[static_cast<std::size_t>(n - 1)];
    eng::log::error(std::string("the garage has no price for ") + what + " " + std::to_string(n));
    return 0;
}

bool owned(std::string_view prefix, int n) {
    return GameConstants::GetContant(keys::numbered(prefix, n)) == 1;
}

void progress(std::string_view text) {
    analytics::progression(analytics::Status::Start, text);
}

}  // namespace

std::string BuyTank::coins(float amount) {
    char buf[32];
    auto r = eng::compat::toCharsFixed(buf, buf + sizeof buf, amount);
    return std::string(buf, r.ptr);
}

void BuyTank::awake() {
    if (!Instance) Instance = this;
    if (VornaPkg::MyPkgManager* ads = VornaPkg::MyPkgManager::Instance.get()) {
        ads->HideAdmobBanner();
        if (VornaPkg::placements().BannerAd) ads->ShowAdmobBanner("Top");
    }
    if (GameConstants::GetContant(keys::TankSelectionTut) == 0) {
        // Stored as soon as the tutorial is switched on, not when it ends, so leaving halfway does
        // not bring it back next time.
        GameConstants::SetContant(keys::TankSelectionTut, 1);
        IsToutorialOn = true;
    } else {
        IsToutorialOn = false;
    }
    startMenuMusic();
    if (!TabsButtons.empty()) {
        for (const auto& tab : TabsButtons)
            if (tab) tab->setAlpha(0.5f);
        // The first tab starts highlighted, and the camera takes the matching first field of view.
        if (TabsButtons.front()) TabsButtons.front()->setAlpha(1.f);
        if (Cam && !CamFov.empty()) Cam->fieldOfView = CamFov.front();
    }
    // The top bar lives in no scene's content, so the scene cannot point at its strip.
    if (!TopBarStats)
        if (TopBarScript* bar = TopBarScript::Instance.get()) TopBarStats = bar->Stats;
}

void BuyTank::UpdateTankPrices(int h, int t, int c, int Name) {
    hullToBuy = h;
    TurretToBuy = t;
    ColorToBuy = c;
    int hullList = listPrice(HullPrices, h, "hull");
    int turretList = listPrice(TurretPrices, t, "turret");
    int colorList = listPrice(ColorPrices, c, "colour");
    TotalTankPrice = static_cast<float>(hullList + turretList + colorList);
    HullPriceValue = static_cast<float>(hullList);
    TurretPriceValue = static_cast<float>(turretList);
    ColorPriceValue = static_cast<float>(colorList);
    if (owned(keys::TankHull, h)) {
        TotalTankPrice -= static_cast<float>(hullList);
        HullPriceValue -= static_cast<float>(hullList);
    }
    if (owned(keys::TankTurret, t)) {
        TotalTankPrice -= static_cast<float>(turretList);
        TurretPriceValue -= static_cast<float>(turretList);
    }
    if (owned(keys::TankColor, c)) {
        TotalTankPrice -= static_cast<float>(colorList);
        ColorPriceValue -= static_cast<float>(colorList);
    }
    show(Price, coins(TotalTankPrice) + "$");

    const float* part = nullptr;
    if (SelectedPartName == "hull") part = &HullPriceValue;
    else if (SelectedPartName == "turret") part = &TurretPriceValue;
    else if (SelectedPartName == "color") part = &ColorPriceValue;
    if (part) {
        TotalTankPrice = *part;
        show(Price, coins(TotalTankPrice) + "$");
        setActive(PriceButton, TotalTankPrice > 0.f);
        setActive(StartBUtton, !(TotalTankPrice > 0.f));
    }

    show(HullPrice, coins(HullPriceValue) + "$");
    show(TurretPrice, coins(TurretPriceValue) + "$");
    show(ColorPrice, coins(ColorPriceValue) + "$");
    if (Name >= 1 && Name <= static_cast<int>(Names.size()))
        show(TankName, Names[static_cast<std::size_t>(Name - 1)]);
    fill(SpeedImg, 0.4f + 0.1f * static_cast<float>(h));
    fill(FireRateImg, 0.4f + 0.1f * static_cast<float>(t));
    fill(DamageImg, 0.4f + 0.1f * static_cast<float>(t));
}

void BuyTank::BuyTankButton() {
    playSound("ButtonClick");
    if (TankSelectioTutHandler* tut = TankSelectioTutHandler::Instance.get()) tut->ShiftToNexTut();
    progress("On Buy Tank Button Click");
    const int price = static_cast<int>(TotalTankPrice);
    if (GameConstants::GetContant(keys::Credits) < price) {
        progress("Not Enough Cash To Customize Tank");
        if (ZuvScreensManager* sm = screens()) {
            sm->adReward = AdRewardType::CashReward;
            ZuvScreensManager::create(sm->DialogScreen);
        }
        return;
    }
    setActive(HappyTankParticle, false);
    setActive(BuyTankAnimation, true);
    // The coins and the parts land together, and before the purchase is reported: a kill leaves
    // them agreeing, and the analytics log never tells of a purchase the save does not hold.
    {
        eng::Store::Batch purchase(GameConstants::store());
        GameConstants::ChangeConstant(keys::Credits, -price);
        GameConstants::SetContant(keys::numbered(keys::TankHull, hullToBuy), 1);
        GameConstants::SetContant(keys::numbered(keys::TankTurret, TurretToBuy), 1);
        GameConstants::SetContant(keys::numbered(keys::TankColor, ColorToBuy), 1);
    }
    progress("Successfully Customize the Tank");
    const std::string tab =
        CustomizationSelector::Instance ? CustomizationSelector::Instance->SelectedPartName : "";
    if (tab == "hull") {
        eng::log::info("Buy hull");
        progress("Buy Hull!!");
    } else if (tab == "turret") {
        eng::log::info("Buy turret");
        progress("Buy turret!!");
    } else if (tab == "color") {
        eng::log::info("Buy Color");
        progress("Buy color!!");
    }
    UpdateTankPrices(hullToBuy, TurretToBuy, ColorToBuy, hullToBuy);
    if (TopBarScript* bar = TopBarScript::Instance.get())
        bar->UpdateCredits(GameConstants::GetContant(keys::Credits));
}

void BuyTank::StartGame() {
    playSound("ButtonClick");
    progress("On Game Start Button Click");
    // The selection is saved before the scene change is requested. Without a manager the regular
    // level scene is used.
    SelectedTank();
    ZuvScreensManager* sm = screens();
    std::string next = sm ? sm->LevelToLoad : std::string("RealGamePlay");
    if (next == "DailyBonus") ZuvScreensManager::IsChallangeLevelOn = true;
    ZuvScreensManager::loadWithOverlay(next);
}

void BuyTank::SelectedTank() {
    eng::Store::Batch configuration(GameConstants::store());
    GameConstants::SetContant(keys::SelectedTankHull, hullToBuy);
    GameConstants::SetContant(keys::SelectedTankTurrent, TurretToBuy);
    GameConstants::SetContant(keys::SelectedTankColor, ColorToBuy);
    GameConstants::SetContant(keys::FirstTimeTankSelection, 1);
}

void BuyTank::BackToLevelSelection() {
    if (eng::RectTransform* strip = TopBarStats.get()) {
        eng::vec3 p = strip->transform().localPosition();
        strip->transform().setLocalPosition(eng::vec3(p.x, -22.f, p.z));
    }
    progress("Tank Selection To Level Selection");
    playSound("ButtonClick");
    // Read by the manager copy in the menu scene, which opens level selection instead of the main
    // menu.
    if (ZuvScreensManager* sm = screens()) sm->ToLevelSelection = true;
    ZuvScreensManager::loadWithOverlay("Menu");
}

void BuyTank::ChangeCamera(int CamNo) {
    if (CamNo < 0 || CamNo >= static_cast<int>(VirtualCam.size())) {
        eng::log::error("the garage has no camera view " + std::to_string(CamNo));
        return;
    }
    if (Cam && CamNo < static_cast<int>(CamFov.size()))
        Cam->fieldOfView = CamFov[static_cast<std::size_t>(CamNo)];
    for (const auto& view : VirtualCam) setActive(view, false);
    setActive(VirtualCam[static_cast<std::size_t>(CamNo)], true);
}

void BuyTank::ChangeTank(int) {
    playSound("ButtonClick");
    GameConstants::SetContant(keys::SelectedTank, currentTank);
}

// Ends the effect that BuyTankButton switched on. It finds the panel through Instance and does
// nothing when no garage is live.
void HappyTankAfterBuy::HappyTankDisableEffect() {
    if (BuyTank* panel = BuyTank::Instance.get()) {
        setActive(panel->BuyTankAnimation, false);
        setActive(panel->HappyTankParticle, false);
    }
}

void HappyTankAfterBuy::DisableRotationEffect() {
    if (BuyTank* panel = BuyTank::Instance.get()) setActive(panel->TankRotationAnimation, false);
}

// Copies the reference's position and rotation once per call; the camera does not follow it
// afterwards.
void CamPosTankSelection::ChangeCamera() {
    if (!Cam || !CamReferenceTransform) return;
    const eng::Transform& ref = CamReferenceTransform->transform();
    Cam->transform().setPose(ref.position(), ref.rotation());
}
