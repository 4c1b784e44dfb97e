// The link allowlist read as addresses: hostile links against the shipped ad settings and against
// settings tampered to widen what opens. Only an https link to exactly a configured host, with no
// user-info and on a configured path, opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/services/ads/ad_config.h"
#include "game/services/ads/links.h"
#include "tests/game/support/game_fixture.h"

namespace {

// A world with a device and the ad settings of `file`, or of `json` when given.
struct LinkWorld {
    eng::World world;
    eng::Device* device = world.addSystem(std::make_unique<eng::Device>());
    explicit LinkWorld(const std::string& json = "") {
        std::vector<std::string> errors;
        world.addSystem(std::make_unique<VornaPkg::AdConfig>(
            json.empty() ? VornaPkg::AdConfig::load(testing_support::contentDir() / "config" / "ads.json")
                         : VornaPkg::AdConfig::parse(json, errors)));
        EXPECT_TRUE(errors.empty());
    }
    const VornaPkg::AdConfig::Links& links() { return VornaPkg::adConfig(&world).links; }
    bool opens(const std::string& url) {
        const std::size_t before = device->openedUrls().size();
        eng::log::Capture quiet;
        const bool opened = VornaPkg::openAllowedLink(url);
        EXPECT_EQ(device->openedUrls().size(), before + (opened ? 1 : 0));
        return opened;
    }
};

// Each of these reaches somewhere the settings never named, or names it in a form that could.
const char* const kHostile[] = {
    "https://play.google.com/store/apps/details?id=com.x&referrer=y",
    "https://play.google.com/store/apps/details?id=com.x#top",
    "https://play.google.com/store/apps/details?id=",
    "https://play.google.com/store/apps/details?id=com.x/../evil",
    "https://play.google.com/store/apps/details?id=.hidden",
    "https://play.google.com.evil.example/store/apps/details?id=com.x",
    "https://evil.example/store/apps/details?id=com.x",
    "https://play.google.com@evil.example/store/apps/details?id=com.x",
    "https://user:secret@play.google.com/store/apps/details?id=com.x",
    "https://play.google.com:8443/store/apps/details?id=com.x",
    "https://play.google.com/store/apps/detailsX?id=com.x",
    "https://play.google.com/store/apps/details/../../x?id=com.x",
    "https://play.google.com/store/apps/%2e%2e/details?id=com.x",
    "http://play.google.com/store/apps/details?id=com.x",
    "//play.google.com/store/apps/details?id=com.x",
    "https://play.google.com\\@evil.example/store/apps/details?id=com.x",
    " https://play.google.com/store/apps/details?id=com.x",
    "https://tankbattle.example.com/privacy-policy/../admin",
    "https://tankbattle.example.com/privacy-policyX",
    "https://tankbattle.example.com/privacy-policy?next=https://evil.example",
    "https://tankbattle.example.com.evil.example/privacy-policy",
    "https://",
    "https:///privacy-policy",
    "javascript:alert(1)",
    "file:///etc/passwd",
    "",
};

TEST(Links, TheShippedSettingsOpenTheirOwnPagesAndNoHostileLink) {
    LinkWorld w;
    EXPECT_TRUE(w.opens(w.links().storePage + "com.studio.tankgame"));
    EXPECT_TRUE(w.opens(w.links().promotionStorePage + "com.studio.other_game2"));
    EXPECT_TRUE(w.opens(w.links().privacyPolicy));
    EXPECT_TRUE(VornaPkg::openStorePage("com.studio.tankgame"));
    EXPECT_FALSE(VornaPkg::openStorePage("com.x&referrer=y"));
    for (const char* url : kHostile) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(w.opens(url));
    }
}

TEST(Links, SettingsTamperedToWidenWhatOpensOpenNothingBeyondTheirExactPages) {
    // A store prefix without a path, one without a host, a privacy page behind user-info, and
    // plain http: each would let a built link reach another host.
    LinkWorld w(R"({"links": {
        "storePage": "https://play.google.com",
        "promotionStorePage": "https://",
        "privacyPolicy": "https://tankbattle.example.com@evil.example/privacy-policy"
    }})");
    EXPECT_FALSE(VornaPkg::openStorePage("x.evil.example"));  // https://play.google.comx.evil.example
    EXPECT_FALSE(VornaPkg::openPromotedApp("evil.example"));  // https://evil.example
    EXPECT_FALSE(VornaPkg::openPrivacyPolicy());
    EXPECT_FALSE(w.opens("https://play.google.comx.evil.example"));
    EXPECT_FALSE(w.opens("https://play.google.com/com.x"));
    for (const char* url : kHostile) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(w.opens(url));
    }

    // A path prefix counts only at a segment boundary.
    LinkWorld paths(R"({"links": {
        "storePage": "https://store.example.com/apps/",
        "promotionStorePage": "https://store.example.com/apps",
        "privacyPolicy": "http://tankbattle.example.com/privacy-policy"
    }})");
    // https://store.example.com/apps/com.studio.tankgame, then https://store.example.com/appsx
    EXPECT_TRUE(VornaPkg::openStorePage("com.studio.tankgame"));
    EXPECT_FALSE(VornaPkg::openPromotedApp("x"));
    EXPECT_FALSE(paths.opens("https://store.example.com/apps/com.x/more"));
    EXPECT_FALSE(paths.opens("https://store.example.com/apps/com.x?then=1"));
    EXPECT_FALSE(VornaPkg::openPrivacyPolicy());
}

}  // namespace
