/*
 * Exercises the device service: opening links, vibration and the log switch. An opener supplied by
 * the test stands in for the system's, so no browser starts, and log captures count the lines that
 * refusals and failures write.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/device.h"

namespace {

TEST(Device, OpensOnlyHttpsLinks) {
    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, and a host must follow it. A space, a line
    // break or a quote anywhere in the link refuses it whole.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.studio.tankgame", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"http://example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--new-window", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"market://details?id=com.studio.tankgame", false},
    };
    eng::Device device;
    std::vector<std::string> opened;
    device.setUrlOpener([&](const std::string& u) {
        // Storing what arrives shows that refused links never reach the opener.
        opened.push_back(u);
        return true;
    });
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        eng::log::Capture capture;
        EXPECT_EQ(device.openUrl(c.url), c.opens);
        // The capture is new for each case: a refused link writes exactly one line, an opened one
        // none.
        EXPECT_EQ(capture.lines().size(), c.opens ? 0u : 1u);
        if (c.opens) expected.emplace_back(c.url);
    }
    // Links arrive unchanged, the upper case one included, and the device's own record matches
    // what the opener saw.
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(device.openedUrls(), expected);
}

TEST(Device, WithoutAnOpenerLinksAreOnlyRecordedAndAFailingOpenerIsReported) {
    eng::Device device;
    // Having no opener counts as success, and the link is still recorded.
    EXPECT_TRUE(device.openUrl("https://example.com"));
    EXPECT_EQ(device.openedUrls().size(), 1u);

    device.setUrlOpener([](const std::string&) { return false; });
    eng::log::Capture capture;
    EXPECT_FALSE(device.openUrl("https://example.com/2"));
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Device, CountsVibrationsWithTheirTime) {
    eng::World world;
    auto* device = world.addSystem(std::make_unique<eng::Device>());
    device->vibrate();
    world.step(0.25f);
    world.step(0.25f);
    device->vibrate();
    EXPECT_EQ(device->vibrateCount(), 2);
    // The times are world seconds at each call. 0.25 has an exact binary form, so the sum can be
    // compared for equality.
    EXPECT_EQ(device->vibrations(), (std::vector<double>{0.0, 0.5}));
}

TEST(Device, TheLogSwitchSilencesTheConsoleButNotTheSinks) {
    eng::Device device;
    eng::log::Capture capture;
    device.setLogEnabled(false);
    EXPECT_FALSE(eng::log::consoleEnabled());
    EXPECT_FALSE(device.logEnabled());
    eng::log::info("still captured");
    // The switch acts on the shared log and not just on this device, so it has to be on again
    // before other tests run.
    device.setLogEnabled(true);
    EXPECT_TRUE(eng::log::consoleEnabled());
    EXPECT_TRUE(capture.contains("still captured"));
}

}  // namespace
