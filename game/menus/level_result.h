// What a level's result screens show besides their buttons. LevelResult writes the level's numbers
// (enemies destroyed of the level's, shots, accuracy, time of play) and counts them up as the screen
// opens; on the level complete screen it also shows the stars of the win, 1 to 3 by the health left
// (StarHealth: the health from which a second and a third star are won), and keeps the best stars
// of each regular level ("LevelStars" + level). BestStars shows those on a level's card of the map.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

class LevelResult final : public eng::Component {
    ENG_COMPONENT(LevelResult)
public:
    eng::Ref<eng::Text> Enemies, Shots, Accuracy, Time;
    std::vector<eng::Ref<eng::GameObject>> Stars;  // shown one by one, as many as the win earned
    std::vector<float> StarHealth;
    float countSeconds = 0.8f;  // real time the numbers take to count up
    float starInterval = 0.3f;  // real time between two stars

    template <class V>
    void fields(V& v) {
        v("Enemies", Enemies);
        v("Shots", Shots);
        v("Accuracy", Accuracy);
        v("Time", Time);
        v("Stars", Stars);
        v("StarHealth", StarHealth);
        v("countSeconds", countSeconds);
        v("starInterval", starInterval);
    }

    void start() override;
    void update() override;

    // Stars for a win with this much health left (0..1): one, and one more for each threshold met.
    static int starsFor(float health, const std::vector<float>& thresholds);
    // Keeps `stars` for regular level `level` unless a better result is kept already; the best.
    static int keepBest(int level, int stars);
    int earnedStars() const { return stars_; }

    // "m:ss" for a time of play.
    static std::string clock(float seconds);

private:
    void show(float progress);
    int destroyed_ = 0, total_ = 0, shots_ = 0, accuracy_ = 0, stars_ = 0;
    float seconds_ = 0.f;
    double openedAt_ = 0;
    int starsShown_ = 0;
    bool counting_ = false;
};

class BestStars final : public eng::Component {
    ENG_COMPONENT(BestStars)
public:
    int level = 0;
    std::vector<eng::Ref<eng::Image>> Stars;
    eng::AssetRef<eng::Sprite> Earned, Missing;

    template <class V>
    void fields(V& v) {
        v("level", level);
        v("Stars", Stars);
        v("Earned", Earned);
        v("Missing", Missing);
    }

    // A finished level shows at least one star: one won before the best was kept has no record.
    void onEnable() override;
};
