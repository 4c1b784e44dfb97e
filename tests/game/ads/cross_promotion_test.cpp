// The cross-promotion banner: one picture at a time, the next every 3 s of real time (also with
// the game's time stopped), and a press on a picture opens that promoted app's store page.
#include "engine/ui/event_system.h"
#include "game/services/ads/in_house_ads.h"
#include "tests/game/ads/ads_fixture.h"

using ads_test::AdsFixture;
using VornaPkg::InHouseAds;

namespace {

struct CrossPromotion : AdsFixture {
    eng::GameObject* banner = nullptr;
    InHouseAds* ads = nullptr;

    // A banner with `pictures` children named "0", "1", ...; the component starts swapping at once.
    void makeBanner(int pictures, bool random = false) {
        banner = world().createObject("Promotion");
        for (int i = 0; i < pictures; ++i)
            world().createObject(std::to_string(i))->transform().setParent(&banner->transform(), false);
        ads = banner->addComponent<InHouseAds>();
        ads->isRandom = random;
        ads->linkStr = {"com.studio.first", "com.studio.second", "com.studio.third"};
    }
    // The index of the one picture shown, or -1 when none or several are.
    int shown() const {
        int index = -1;
        for (std::size_t i = 0; i < banner->transform().children().size(); ++i)
            if (banner->child(i)->activeSelf()) {
                if (index != -1) return -1;
                index = static_cast<int>(i);
            }
        return index;
    }
};

}  // namespace

TEST_F(CrossPromotion, InOrderThreePicturesTakeTurnsEveryThreeRealSecondsWhileTimeIsStopped) {
    bootToMenu();
    world().time().setTimeScale(0.f);
    makeBanner(3);
    std::vector<int> seen{shown()};
    seconds(2.9f);
    EXPECT_EQ(shown(), 0);  // not a frame early
    seconds(0.2f);
    EXPECT_EQ(shown(), 1);
    seconds(1.4f);  // from here on, sample halfway through each turn
    for (int turn = 0; turn < 4; ++turn) {
        seen.push_back(shown());
        seconds(3.f);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(CrossPromotion, RandomPicturesStillAdvanceTheCounter) {
    bootToMenu();
    makeBanner(3, true);
    for (int swap = 0; swap < 3; ++swap) {
        EXPECT_GE(shown(), 0);
        seconds(3.05f);
    }
    EXPECT_EQ(ads->adCounter, 0);  // 0 -> 1 -> 2 -> 0, unused in random mode
}

TEST_F(CrossPromotion, APressedPictureOpensItsAppsStorePageAndAnythingElseIsIgnored) {
    bootToMenu();
    makeBanner(3);
    auto* events = world().system<eng::EventSystem>();
    const std::string page = config().links.promotionStorePage;
    struct Case {
        const char* pressed;
        std::string opens;  // empty: nothing
    };
    const Case cases[] = {
        {"1", page + "com.studio.second"},
        {"0", page + "com.studio.first"},
        {"3", ""},
        {"-1", ""},
        {"1x", ""},
        {" 1", ""},
        {"Promotion", ""},
        {"99999999999999999999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        eng::GameObject* pressed = world().createObject(c.pressed);
        events->setSelectedGameObject(pressed);
        std::size_t before = device().openedUrls().size();
        ads->OpenLink();
        if (c.opens.empty()) {
            EXPECT_EQ(device().openedUrls().size(), before);
        } else {
            ASSERT_EQ(device().openedUrls().size(), before + 1);
            EXPECT_EQ(device().openedUrls().back(), c.opens);
        }
    }
    events->setSelectedGameObject(nullptr);
    ads->OpenLink();  // nothing pressed
    EXPECT_EQ(device().openedUrls().size(), 2u);
}
