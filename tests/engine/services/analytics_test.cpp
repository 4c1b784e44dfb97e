#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/services/analytics.h"

using eng::AnalyticsEvent;
using eng::ProgressionStatus;

namespace {

namespace fs = std::filesystem;

struct AnalyticsTest : ::testing::Test {
    eng::Analytics analytics;
    fs::path dir = fs::temp_directory_path() / ("tank_analytics_" + std::to_string(::getpid()));

    ~AnalyticsTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void recordLevel() {
        analytics.addProgressionEvent(ProgressionStatus::Start, "Level_3");
        analytics.addDesignEvent("Garage:Buy \"Heavy\"");
        analytics.addCustomEvent("ad_watched", {{"placement", "video"}, {"level", "3"}});
        analytics.addProgressionEvent(ProgressionStatus::Fail, "Level_3");
    }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

const char* const kLevelLines[] = {
    R"({"kind":"progression","status":"Start","text":"Level_3"})",
    R"({"kind":"design","text":"Garage:Buy \"Heavy\""})",
    R"({"kind":"custom","name":"ad_watched","params":{"level":"3","placement":"video"}})",
    R"({"kind":"progression","status":"Fail","text":"Level_3"})",
};

TEST_F(AnalyticsTest, KeepsEventsInOrderWithTheirFields) {
    recordLevel();
    const auto& ev = analytics.events();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, AnalyticsEvent::Kind::Progression);
    EXPECT_EQ(ev[0].status, ProgressionStatus::Start);
    EXPECT_EQ(ev[0].text, "Level_3");
    EXPECT_EQ(ev[1].kind, AnalyticsEvent::Kind::Design);
    EXPECT_EQ(ev[1].text, "Garage:Buy \"Heavy\"");
    EXPECT_EQ(ev[2].kind, AnalyticsEvent::Kind::Custom);
    EXPECT_EQ(ev[2].name, "ad_watched");
    EXPECT_EQ(ev[2].params, (std::map<std::string, std::string>{{"level", "3"}, {"placement", "video"}}));
    EXPECT_EQ(ev[3].status, ProgressionStatus::Fail);

    std::string expected = "[";
    for (const char* line : kLevelLines) expected += std::string(expected.size() > 1 ? "," : "") + line;
    EXPECT_EQ(analytics.toJson(), expected + "]");
}

TEST_F(AnalyticsTest, AppendsJsonLinesThatAreOnDiskBeforeTheFileCloses) {
    analytics.addDesignEvent("before the file");             // memory only
    const fs::path file = dir / "save" / "analytics.jsonl";  // the folder does not exist yet
    ASSERT_TRUE(analytics.openFile(file.string()));
    recordLevel();

    // Still open: what a killed process would leave behind.
    std::string expected;
    for (const char* line : kLevelLines) expected += std::string(line) + "\n";
    EXPECT_EQ(read(file), expected);

    // A second run appends.
    analytics.closeFile();
    eng::Analytics next;
    ASSERT_TRUE(next.openFile(file.string()));
    next.addProgressionEvent(ProgressionStatus::Complete, "Level_3");
    EXPECT_EQ(read(file), expected + R"({"kind":"progression","status":"Complete","text":"Level_3"})" + "\n");
    EXPECT_EQ(analytics.events().size(), 5u);
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8IsReplacedNotFatal) {
    analytics.addDesignEvent("bad\xff");
    analytics.addCustomEvent("odd", {{"k\xfe", "v"}});
    EXPECT_EQ(eng::Analytics::toJsonLine(analytics.events()[0]),
              "{\"kind\":\"design\",\"text\":\"bad\xEF\xBF\xBD\"}");
    EXPECT_NE(analytics.toJson().find("k\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(AnalyticsTest, AFileThatCannotOpenIsLoggedAndEventsStayInMemory) {
    // A path that cannot be made, a folder, and a pipe (held open for reading here, so that a
    // wrong open fails the test instead of waiting for ever).
    const fs::path folder = dir / "a-folder";
    const fs::path pipe = dir / "a-pipe";
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string paths[] = {"/proc/tank-no-such-dir/analytics.jsonl", folder.string(), pipe.string()};
    for (const std::string& path : paths) {
        eng::log::Capture capture;
        EXPECT_FALSE(analytics.openFile(path)) << path;
        EXPECT_FALSE(analytics.fileOpen()) << path;
        EXPECT_EQ(capture.lines().size(), 1u) << path;
    }
    ::close(reader);
    analytics.addDesignEvent("kept");
    EXPECT_EQ(analytics.events().size(), 1u);
}

}  // namespace
