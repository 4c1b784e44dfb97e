#include "game/menus/daily_reward.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/animator.h"
#include "engine/store/store.h"
#include "game/core/audio_manager.h"
#include "game/core/game_constants.h"
#include "game/core/keys.h"
#include "game/menus/time_manager.h"
#include "game/services/analytics/analytics_catalogue.h"

using Secs = std::chrono::seconds;

namespace {

constexpr Secs kHalfDay{12 * 3600};

void setParentActive(const eng::Component* c, bool on) {
    if (!c) return;
    if (eng::Transform* p = c->transform().parent()) p->gameObject().setActive(on);
}

}  // namespace

std::optional<Secs> DailyReward::parseTimeOfDay(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int part = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ':') {
            if (digits == 0 || ++part > 2) return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 2) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (part != 2 || digits == 0) return std::nullopt;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    return Secs(parts[0] * 3600 + parts[1] * 60 + parts[2]);
}

int DailyReward::compareDayNumbers(int a, int b) {
    // month * 1000000 + day * 10000 + year: take the three apart and order by year, month, day.
    auto key = [](int n) -> long long {
        const long long month = n / 1000000, day = n / 10000 % 100, year = n % 10000;
        return year * 10000 + month * 100 + day;
    };
    const long long ka = key(a), kb = key(b);
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// The challenge counts from its start, the reward from its claim: each button is held back by its
// own use only, so a claimed reward cannot be claimed again until its period or the day is over.
const DailyReward::CountdownKeys& DailyReward::keysOf(std::string_view rewardName) {
    static constexpr CountdownKeys challenge{keys::Timer, keys::Date, keys::TimerClock};
    static constexpr CountdownKeys reward{keys::Timer2, keys::Date2, keys::Timer2Clock};
    return rewardName == "DailyReward" ? reward : challenge;
}

const DailyReward::CountdownKeys& DailyReward::saved() const {
    return keysOf(RewardName);
}

void DailyReward::storeStart(const CountdownKeys& keys, const TimeManager& service) {
    eng::Store& store = GameConstants::store();
    eng::Store::Batch countdownStart(store);  // the start's text, day and clock agree after a kill
    store.setString(keys.timer, service.getCurrentTimeNow());
    store.setInt(keys.date, service.getCurrentDateNow());
    store.setInt(keys.clock, service.getSecondsOfDayNow());
}

// Runs on the time service, which outlives the level scene that starts it.
eng::Routine DailyReward::stampChallengeStart(eng::Ref<TimeManager> service) {
    eng::RoutineHandle refresh = service->startRoutine(service->getTime());
    co_await refresh;
    if (!service) co_return;
    // A menu check that came first has stored the start already.
    if (GameConstants::store().getString(keys::Timer) != "Standby") co_return;
    storeStart(keysOf("DailyChallange"), *service);
}

void DailyReward::StartChallengeCountdown() {
    GameConstants::store().setString(keys::Timer, "Standby");
    if (TimeManager* service = TimeManager::sharedInstance.get())
        service->startRoutine(stampChallengeStart(service));
}

void DailyReward::start() {
    eng::Store& store = GameConstants::store();
    if (test) store.deleteAll();
    if (store.getString(saved().timer).empty()) {
        eng::log::info("==> Enableing button");
        enableButton();
        return;
    }
    disableButton();
    startRoutine(CheckTime());
}

void DailyReward::showLabel(std::string_view text) {
    if (timeLabel) timeLabel->setText(text);
}

void DailyReward::enableButton() {
    if (RewardName == "DailyChallange") {
        playSound("ButtonClick");
        analytics::progression(analytics::Status::Start, analytics::text::DailyChallangeAvailable);
        if (timerButton) timerButton->interactable = true;
        showLabel("CHALLENGE AVAILABLE");
        if (eng::Transform* p = transform().parent())
            if (auto* animator = p->gameObject().getComponent<eng::Animator>())
                animator->play("ShakeAnimation");
        setParentActive(timer.get(), false);
    } else if (RewardName == "DailyReward") {
        playSound("ButtonClick");
        analytics::progression(analytics::Status::Start, analytics::text::DailyRewardAvailable);
        if (timerButton) timerButton->interactable = true;
        showLabel("Reward AVAILABLE");
        if (auto* animator = getComponent<eng::Animator>()) animator->play("ShakeAnimation");
        setParentActive(timer.get(), false);
        setParentActive(_progress.get(), false);
    }
}

void DailyReward::disableButton() {
    if (timerButton) timerButton->interactable = false;
    showLabel("NOT READY");
    setParentActive(timer.get(), true);
    setParentActive(_progress.get(), true);  // the reward's bar sits beside its display, not in it
}

eng::Routine DailyReward::CheckTime() {
    disableButton();
    showLabel("Checking Time");
    eng::log::info("==> Checking for new time");
    TimeManager* service = TimeManager::sharedInstance.get();
    if (!service) {
        eng::log::warn("no time service: the daily button waits for the next check");
        co_return;
    }
    eng::RoutineHandle refresh = service->startRoutine(service->getTime());
    co_await refresh;
    if (!TimeManager::sharedInstance) co_return;
    updateTime();
    eng::log::info("==> Time check complete!");
}

void DailyReward::updateTime() {
    TimeManager* service = TimeManager::sharedInstance.get();
    if (!service) return;
    eng::Store& store = GameConstants::store();
    const std::string t = store.getString(saved().timer);
    if (t == "Standby") {
        storeStart(saved(), *service);
        eng::log::info("Day had passed - configuring now");
        _configTimerSettings();
    } else if (t.empty()) {
        eng::log::info("Day had passed - configuring now");
        _configTimerSettings();
    } else {
        const int order = compareDayNumbers(service->getCurrentDateNow(), store.getInt(saved().date));
        if (order > 0) {
            eng::log::info("Day has passed");
            enableButton();
        } else if (order == 0) {
            eng::log::info("Same Day - configuring now");
            _configTimerSettings();
        } else {
            // The clock reads an earlier day than the start: nothing is freed until it catches up.
            eng::log::info("error with date");
        }
    }
}

void DailyReward::_configTimerSettings() {
    TimeManager* service = TimeManager::sharedInstance.get();
    const std::optional<Secs> start = parseTimeOfDay(GameConstants::store().getString(saved().timer));
    if (!start) {
        // No countdown to measure (an unreadable start): nothing holds the button back.
        eng::log::info("no countdown running - the button is available");
        _timerComplete = true;
        _timerIsReady = false;
        enableButton();
        return;
    }
    _startTime = *start;
    _endTime = Secs(hours * 3600 + minutes * 60 + seconds);
    const std::optional<Secs> now = service ? parseTimeOfDay(service->getCurrentTimeNow()) : std::nullopt;
    Secs elapsed = now ? *now - _startTime : Secs(0);
    const eng::Store& store = GameConstants::store();
    if (service && service->getSecondsOfDayNow() >= 0 && store.hasKey(saved().clock)) {
        // The start on a 24-hour clock: a clock put back within the day holds the button longer
        // instead of freeing it.
        // In 64 bits: a tampered clock value far from any time of day must not overflow.
        elapsed = Secs(static_cast<long long>(service->getSecondsOfDayNow()) - store.getInt(saved().clock));
    } else if (elapsed < Secs(0)) {
        // A start saved before the 24-hour reading was kept: both readings are 12-hour texts of the
        // same day, and one that reads earlier than the start has lost the 12 hours of the morning
        // (11:30 to 01:30 is two hours).
        elapsed += kHalfDay;
    }
    _remainingTime = _endTime - elapsed;
    const double period = static_cast<double>(_endTime.count());
    _value = period > 0 ? static_cast<float>(static_cast<double>(_remainingTime.count()) / period) : 0.f;
    _timerCounter = static_cast<float>(_remainingTime.count());
    DisplayTime();
    if (_progress) _progress->setFillAmount(_value);
    if (elapsed >= _endTime) {
        _timerComplete = true;
        enableButton();
    } else {
        _timerComplete = false;
        disableButton();
        _timerIsReady = true;
    }
}

void DailyReward::DisplayTime() {
    if (_timerCounter < 0.f) _timerCounter = 0.f;
    const long long total = static_cast<long long>(std::floor(_timerCounter));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    if (timer) timer->setText(buf);
}

void DailyReward::update() {
    if (!_timerIsReady || _timerComplete) return;
    const eng::Store& store = GameConstants::store();
    if (store.getString(saved().timer).empty()) return;
    const float dt = world().time().deltaTime();
    const float period = static_cast<float>(_endTime.count());
    _value -= period > 0.f ? dt / period : 1.f;
    if (_progress) _progress->setFillAmount(_value);
    _timerCounter -= dt;
    DisplayTime();
    if (_value <= 0.f) {
        eng::log::info("==> Validating time to make sure no speed hack!");
        // Marked before the check starts: a check that answers at once must be the last word.
        _timerComplete = true;
        startRoutine(CheckTime());
    }
}

void DailyReward::rewardClicked() {
    eng::log::info("==> Claim Button Clicked");
    if (RewardName == "DailyChallange") {
        // Nothing is spent yet: the countdown starts with the challenge's level
        // (StartChallengeCountdown), so backing out of the garage or the dialog keeps it.
        eng::log::info("YOU EARN " + std::to_string(RewardToEarn) + " REWARDS");
        return;
    }
    if (RewardName == "DailyReward") {
        GameConstants::store().setString(keys::Timer2, "Standby");
        // The main menu's listener on the same press pays and marks the claim after this call; the
        // check runs once the whole press is handled, or the countdown it starts would be marked over
        // and start afresh at every visit of the menu.
        invoke("CheckTime", 0.f, [this] { startRoutine(CheckTime()); });
        return;
    }
    startRoutine(CheckTime());
}
