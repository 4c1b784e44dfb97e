#include "game/core/save_notice.h"

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/core/game_constants.h"

void SaveNotice::awake() {
    SaveNotice* live = Instance.get();
    if (live && live != this) {
        world().destroy(&gameObject());
        return;
    }
    Instance = this;
    world().keepAcrossLoads(&gameObject());
}

void SaveNotice::update() {
    if (Instance.get() != this) return;
    const double now = world().time().realTime();
    if (!shown_ && !GameConstants::store().problem().empty()) {
        shown_ = true;
        hideAt_ = now + static_cast<double>(ShowSeconds);
        if (Panel) Panel->setActive(true);
    } else if (shown_ && Panel && Panel->activeSelf() && now >= hideAt_) {
        Panel->setActive(false);
    }
}
