/*
 * Turns a set of child pictures like a carousel and opens the link of the one pressed. Enabling
 * the component starts the endless SwapAds routine; OpenLink works apart from it, reading the
 * pressed object's name, not the picture on show, as the index into linkStr.
 */
#include "game/services/ads/in_house_ads.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "game/services/ads/links.h"

namespace VornaPkg {

void InHouseAds::onEnable() {
    startRoutine(SwapAds());
}

eng::Routine InHouseAds::SwapAds() {
    // Each pass is one swap; a pass that ends starts the next, as a fresh routine would.
    while (true) {
        const auto& children = transform().children();
        const int count = static_cast<int>(children.size());
        for (eng::Transform* child : children) child->gameObject().setActive(false);
        int shown = isRandom ? eng::Random::of(&world()).range(0, count) : adCounter;
        // With no children count is 0, and adCounter can be set from outside; an index out of
        // range leaves this pass blank.
        if (shown >= 0 && shown < count)
            children[static_cast<std::size_t>(shown)]->gameObject().setActive(true);
        co_await eng::realSeconds(3.f);
        const int before = adCounter;
        adCounter += 1;
        // With three children adCounter runs 0, 1, 2, 0; a value already past the end also returns
        // to 0.
        if (before >= count - 1) adCounter = 0;
    }
}

void InHouseAds::OpenLink() {
    const auto* events = world().system<eng::EventSystem>();
    const eng::GameObject* pressed = events ? events->currentSelectedGameObject() : nullptr;
    if (!pressed) return;
    const std::string& name = pressed->name();
    int k = -1;
    const char* end = name.data() + name.size();
    auto [at, ec] = std::from_chars(name.data(), end, k);
    // "1x" fails because parsing stops before the end; "-0" parses to 0 and needs the test for a
    // leading minus.
    if (ec != std::errc() || at != end || name.empty() || name.front() == '-' || k < 0 ||
        k >= static_cast<int>(linkStr.size())) {
        eng::log::info("ads: the pressed '" + name + "' is not a promoted app; nothing opens");
        return;
    }
    openPromotedApp(linkStr[static_cast<std::size_t>(k)]);
}

}  // namespace VornaPkg
