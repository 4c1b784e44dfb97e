#include "game/core/loading.h"

#include <cmath>

#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/services/ads/my_pkg_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using eng::Routine;

void LevelLoader::start() {
    bool pluginCheck = world().scenes().activeName() == "PluginCheck";
    analytics::progression(analytics::Status::Start, pluginCheck ? analytics::text::PluginCheckLoadingScreen
                                                                 : analytics::text::ToGamePlayLoadingScreen);
    startRoutine(LoadAsynchronously(1.f));
}

Routine LevelLoader::LoadAsynchronously(float target) {
    float fill = 0.f;
    if (slider) slider->setFillAmount(fill);
    // Keeps re-asserting the full bar until the overlay goes with its scene.
    while (true) {
        if (fill <= target) fill += 0.02f;
        if (slider) slider->setFillAmount(fill);
        float shown = slider ? slider->fillAmount() : std::min(fill, 1.f);
        if (progressText)
            progressText->setText(std::to_string(static_cast<int>(shown * 100.f + 1e-4f)) + "%");
        co_await eng::seconds(0.03f);
    }
}

void MyLoading::awake() {
    MyLoading* live = Instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
    world().keepAcrossLoads(&gameObject());
}

void MyLoading::start() {
    if (eng::GameObject* first = gameObject().child(0)) {
        loadingPanel = first;
        loadingPanelImg = first->getComponent<eng::Image>();
    }
}

void MyLoading::ShowLoading(std::string sceneName, bool shouldHandleBanner, bool shouldHandleLoadingPanel) {
    if (auto* ads = VornaPkg::MyPkgManager::Instance.get()) {
        ads->ShowAdmobRect();
        if (shouldHandleBanner) ads->ShowAdmobBanner("bottom");
    }
    if (loadingPanel) loadingPanel->setActive(true);
    if (!loadingSprites.empty()) {
        loadingPanelSpriteCounter += 1;
        if (loadingPanelSpriteCounter >= static_cast<int>(loadingSprites.size()))
            loadingPanelSpriteCounter = 0;
        if (loadingPanelSpriteCounter < 0) loadingPanelSpriteCounter = 0;
        if (loadingPanelImg)
            loadingPanelImg->sprite = loadingSprites[static_cast<std::size_t>(loadingPanelSpriteCounter)];
    }
    startRoutine(HideLoading(std::move(sceneName), shouldHandleBanner, shouldHandleLoadingPanel));
}

Routine MyLoading::HideLoading(std::string sceneName, bool shouldHandleBanner,
                               bool shouldHandleLoadingPanel) {
    co_await eng::realSeconds(0.2f);
    if (auto* ads = VornaPkg::MyPkgManager::Instance.get()) ads->ShowAdmobInterstitial();
    auto* device = world().system<eng::Device>();
    co_await eng::realSeconds(device && device->isDevelopmentBuild() ? 1.f : 3.f);
    if (auto* ads = VornaPkg::MyPkgManager::Instance.get()) {
        ads->HideAdmobRect();
        if (shouldHandleBanner) ads->HideAdmobBanner();
    }
    if (loadingPanel) loadingPanel->setActive(shouldHandleLoadingPanel);
    if (!sceneName.empty()) world().scenes().loadAsync(sceneName);
}

void ChangeSceneTimmer::start() {
    invoke("ChangeScene", 2.f, [this] { ChangeScene(); });
}

void ChangeSceneTimmer::ChangeScene() {
    world().scenes().loadAsync("Menu");
}
