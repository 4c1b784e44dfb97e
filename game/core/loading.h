// Scene loading overlays: the loading bar (LevelLoader), the ad break behind a loading picture
// (MyLoading, kept across loads), and the timed scene changer of the start-up scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/material.h"
#include "engine/ui/graphic.h"

// The percentage bar. Both references are optional: without a slider the text follows the internal
// fill, capped at 100%.
class LevelLoader final : public eng::Component {
    ENG_COMPONENT(LevelLoader)
public:
    eng::Ref<eng::Image> slider;
    eng::Ref<eng::Text> progressText;
    template <class V>
    void fields(V& v) {
        v("slider", slider);
        v("progressText", progressText);
    }
    void start() override;

private:
    eng::Routine LoadAsynchronously(float target);
};

// The first instance to awake owns Instance; a later copy destroys its own object and leaves the
// first in charge.
class MyLoading final : public eng::Component {
    ENG_COMPONENT(MyLoading)
public:
    static inline eng::Ref<MyLoading> Instance;
    std::vector<eng::AssetRef<eng::Sprite>> loadingSprites;
    // Replaced in start() by the object's first child, along with its image, when there is a
    // child; otherwise the content's values stand.
    eng::Ref<eng::GameObject> loadingPanel;
    eng::Ref<eng::Image> loadingPanelImg;
    int loadingPanelSpriteCounter = 0;
    template <class V>
    void fields(V& v) {
        v("loadingSprites", loadingSprites);
        v("loadingPanel", loadingPanel);
        v("loadingPanelImg", loadingPanelImg);
        v("loadingPanelSpriteCounter", loadingPanelSpriteCounter);
    }

    void awake() override;
    void start() override;
    // Returns at once; the wait, the interstitial and the load happen in HideLoading. The banner
    // flag governs both showing and hiding, so a banner raised here is also taken down.
    void ShowLoading(std::string sceneName, bool shouldHandleBanner, bool shouldHandleLoadingPanel);

private:
    eng::Routine HideLoading(std::string sceneName, bool shouldHandleBanner, bool shouldHandleLoadingPanel);
};

class ChangeSceneTimmer final : public eng::Component {
    ENG_COMPONENT(ChangeSceneTimmer)
public:
    void start() override;
    void ChangeScene();
    // Makes ChangeScene available by name.
    template <class V>
    static void methods(V& v) {
        v("ChangeScene", &ChangeSceneTimmer::ChangeScene);
    }
};
