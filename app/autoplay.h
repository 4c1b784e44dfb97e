// The built-in bot of the headless runner: it plays the game as a player would, only through the
// touch-input service (taps on the buttons on screen, the drive and aim sticks, taps on the arena)
// and keeps a tally of how far it got. The same seed and the same game give the same moves.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

class Autoplay {
public:
    explicit Autoplay(std::uint64_t seed);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Looks at the world as the player sees it and gives this frame's input. Call before each step.
    void beforeFrame(eng::World& world);

    // One level attempt that ended on a result screen: seconds of game play from the level's start
    // (revives included) to the screen.
    struct LevelResult {
        int level = 0;
        bool won = false;
        double seconds = 0.0;
    };
    struct Tally {
        int levelsWon = 0;
        int levelsLost = 0;      // fail screens left without a second chance (retry, garage, menu)
        int revives = 0;         // fail screens after which the level went on (a video's second chance)
        int doubledRewards = 0;  // wins whose doubled reward a video paid
        int partsBought = 0;
        int shots = 0;
        // Presses the bot could not make with a touch (the button was covered for too long, or the
        // screen had no button for the step) and made by calling the handler instead.
        int directPresses = 0;
        std::vector<LevelResult> results;
    };
    const Tally& tally() const;
    // "Menu", "LevelSelection", "Garage", "Dialog", "Ad", "Tutorial" (the first level's control
    // tutorial), "Playing", "Won", "Failed", "Loading" or "Other".
    const std::string& phase() const;

    // Adds the "autoplay" object to a run's report.
    void addToReport(nlohmann::json& report) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace app
