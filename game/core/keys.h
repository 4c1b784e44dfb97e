// Every key of the saved store, in one place. The names are the saved format: never rename one.
// Numbered families are the prefix followed by the decimal number, with no separator.
#pragma once

#include <string>
#include <string_view>

namespace keys {

inline constexpr std::string_view Credits = "Credits";       // int: coin balance
inline constexpr std::string_view FirstTime = "FirstTime";   // int: 1 once the first start seeded the balance
inline constexpr std::string_view LevelLock = "LEVEL_LOCK";  // int: newest open regular level (zero-based)
inline constexpr std::string_view BonusLevels = "BonusLevels";  // int: challenge levels done in this cycle
inline constexpr std::string_view ControlType = "CONTROLTYPE";  // int: 0 touch-shoot, 1 joystick-shoot
inline constexpr std::string_view Sfx = "SFX";                  // int: 1 = effects switched off
inline constexpr std::string_view Bgs = "BGS";                  // int: 1 = music switched off
inline constexpr std::string_view SelectedTank =
    "SELECTED_TANK";  // int: whole-tank index (3: touch-shoot only)
inline constexpr std::string_view SelectedTankLock =
    "SELECTED_TANK_LOCK";                                                 // + n: int, 1 when tank n is owned
inline constexpr std::string_view SelectedTankHull = "SelectedTankHull";  // int: hull option 1-5
inline constexpr std::string_view SelectedTankTurrent = "SelectedTankTurrent";  // int: turret option 1-5
inline constexpr std::string_view SelectedTankColor = "SelectedTankColor";      // int: paint colour 1-4
inline constexpr std::string_view FirstTimeTankSelection =
    "FirstTimeTankSelection";                                 // present once a tank was saved
inline constexpr std::string_view TankHull = "TankHull";      // + n: int, 1 when hull n is owned
inline constexpr std::string_view TankTurret = "TankTurret";  // + n: int, 1 when turret n is owned
inline constexpr std::string_view TankColor = "TankColor";    // + n: int, 1 when colour n is owned
inline constexpr std::string_view TankSelectionTut =
    "TankSelectionTut";                                         // int: 1 once the garage tutorial started
inline constexpr std::string_view GamePlayTut = "GamePlayTut";  // int: 1 once the control tutorial started
inline constexpr std::string_view Timer = "_timer";    // string: "Standby" or the countdown's start time
inline constexpr std::string_view Timer2 = "_timer2";  // string: "Standby" or the daily reward's claim time
inline constexpr std::string_view Date = "_date";      // int: day number of the countdown's start
inline constexpr std::string_view Date2 = "_date2";    // int: day number of the daily reward's claim
inline constexpr std::string_view TimerClock =
    "_timerClock";  // int: the challenge's start, seconds since midnight (24-hour)
inline constexpr std::string_view Timer2Clock =
    "_timer2Clock";  // int: the reward's claim, seconds since midnight (24-hour)
inline constexpr std::string_view LevelStars = "LevelStars";  // + n: int, best stars (1-3) won on level n
inline constexpr std::string_view Episode0 =
    "Episode0";  // int: read for the episode event's name, never written

// A key of a numbered family: numbered(TankHull, 3) is "TankHull3".
inline std::string numbered(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

}  // namespace keys
