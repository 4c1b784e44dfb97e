// The level selection map: level buttons in zones of ten on a horizontal scroll view. Levels open
// strictly in order up to the stored "LEVEL_LOCK"; the map opens gliding to the zone of the newest
// open level, and two arrows glide it a zone left or right (an arrow with no zone left to go to
// looks disabled, though it still clicks). A drag leaves the map to the finger; when it ends, the
// map glides to the nearest zone, or to the next one the way it was flung. A level button loads the
// garage.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/graphics/material.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"

class LevelSelection final : public eng::Component {
    ENG_COMPONENT(LevelSelection)
public:
    static inline eng::Ref<LevelSelection> Instance;
    std::vector<eng::Ref<eng::Text>> LevelNumbertexts;   // per level; first child: the completed mark
    std::vector<eng::Ref<eng::GameObject>> LockButtons;  // per level; the parent is the level's button
    std::vector<eng::Ref<eng::GameObject>> Zones;
    eng::Ref<eng::ScrollRect> scrollRect;
    std::vector<float> Max;  // normalized map position that shows each zone
    int ZonesCovered = 0;
    bool down = false;
    bool stop = false;
    eng::AssetRef<eng::Sprite> LockImage, PlayedLevelsImage, CurrentLevelImage;
    std::vector<eng::Ref<eng::Image>> ArenaImages;
    std::vector<eng::AssetRef<eng::Sprite>> Maps;
    eng::Ref<eng::Button> LeftArrow, RightArrow;

    template <class V>
    void fields(V& v) {
        v("LevelNumbertexts", LevelNumbertexts);
        v("LockButtons", LockButtons);
        v("Zones", Zones);
        v("scrollRect", scrollRect);
        v("Max", Max);
        v("ZonesCovered", ZonesCovered);
        v("down", down);
        v("stop", stop);
        v("LockImage", LockImage);
        v("PlayedLevelsImage", PlayedLevelsImage);
        v("CurrentLevelImage", CurrentLevelImage);
        v("ArenaImages", ArenaImages);
        v("Maps", Maps);
        v("LeftArrow", LeftArrow);
        v("RightArrow", RightArrow);
    }
    template <class V>
    static void methods(V& v) {
        v("LevelButtonPressed", &LevelSelection::LevelButtonPressed);
        v("Left", &LevelSelection::Left);
        v("Right", &LevelSelection::Right);
        v("GoBackToEpisodeSelection", &LevelSelection::GoBackToEpisodeSelection);
        v("LoadAllLevels", &LevelSelection::LoadAllLevels);
    }

    void awake() override;
    void start() override;
    void update() override;

    void LoadAllLevels();
    void Left();
    void Right();
    void LevelButtonPressed(int num);
    void GoBackToEpisodeSelection();

    // The glide's rate in map widths per second and how close counts as arrived.
    static constexpr float kGlideSpeed = 0.4f;
    static constexpr float kArrival = 0.002f;
    // A drag let go faster than this (canvas units a second) carries on to the next zone.
    static constexpr float kFling = 900.f;

private:
    void settleAfterDrag();
    bool dragging_ = false;
};
