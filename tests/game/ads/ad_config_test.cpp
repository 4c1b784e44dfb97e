// The ad settings file: the shipped one reads whole; a broken one keeps the defaults and says where
// each mistake is.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/services/ads/ad_config.h"

using VornaPkg::AdConfig;

// Feeds settings text to AdConfig::parse, which returns a config and puts its complaints in the
// list the caller passes. The shipped file is opened by a relative path, so the working directory
// must be the one that holds content. The broken texts then check the message, its place and the
// values left behind.
TEST(AdSettings, TheShippedFileReadsWithoutAWord) {
    std::ifstream in("content/config/ads.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    const AdConfig c = AdConfig::parse(text.str(), errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(c.primary.bannerIds[2], "tankbattle/banner/3");
    EXPECT_EQ(c.primary.testDeviceIds.size(), 2u);
    EXPECT_EQ(c.secondary.gameId, "tankbattle-game");
    EXPECT_EQ(c.secondary.simulator.rewardedChoice, eng::RewardChoice::WatchToEnd);
    EXPECT_FALSE(c.links.privacyPolicy.empty());
}

TEST(AdSettings, MistakesKeepTheDefaultsAndNameTheirPlace) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"primary": {"bannerIds": ["a", 2]}})",
         "ads.json:1:33: /primary/bannerIds/1: expected a list of at most 3 strings"},
        {"{\"secondary\": {\n  \"simulator\": {\"fillRate\": \"full\"}}}",
         "ads.json:2:29: /secondary/simulator/fillRate: expected a number"},
        {R"({"secondary": {"simulator": {"rewardedChoice": "Maybe"}}})",
         "ads.json:1:48: /secondary/simulator/rewardedChoice: expected \"WatchToEnd\" or \"CloseEarly\""},
        {R"({"links": []})", "ads.json:1:11: /links: expected an object"},
        {"[]", "ads.json:1:1: /: expected an object"},
        {R"({"links": {"storePage": "x", "storePage": "y"}})",
         "ads.json:1:30: /links/storePage: not valid JSON (the key \"storePage\" is given twice (first at "
         "1:12))"},
        {R"({"links": {"storePage": )" + std::string(300, '[') + std::string(300, ']') + "}}",
         "ads.json:1:279: /links/storePage/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const AdConfig config = AdConfig::parse(c.text, errors);
        // Each broken text must give exactly one message. The assertion ends the test otherwise,
        // because front() on an empty list is undefined.
        ASSERT_EQ(errors.size(), 1u) << c.text.substr(0, 80);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the deeply nested case gives just the beginning of its long path. Line and column
        // count from 1 but list indexes from 0: in the first text the 2 stands in column 33 and is
        // item 1.
        EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
        EXPECT_TRUE(config.links.storePage.empty());
        EXPECT_TRUE(config.primary.bannerIds[0].empty()) << "a list with a mistake is not half read";
        EXPECT_EQ(config.secondary.simulator.fillRate, AdConfig().secondary.simulator.fillRate);
    }
}
