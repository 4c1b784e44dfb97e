/*
 * Records events through Analytics and checks the places they end up in: the list in memory, its
 * JSON text and a log file read back from disk. Once openFile has succeeded, an event goes to
 * memory and also, at once, to the file as one line of JSON; without an open file it stays in
 * memory only. The file tests work with real POSIX links, pipes and permission bits in a folder
 * named after the process, which the fixture removes at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

    // Runs before the members are destroyed, so the log may still be open. POSIX allows removing
    // an open file.
    ~AnalyticsTest() override {
        std::error_code ec;
        // The error_code form does not throw, and a folder that was never made is no error, which
        // suits the tests that stay in memory.
        fs::remove_all(dir, ec);
    }

    // Records the four events that kLevelLines spells out, in the same order, so change both
    // together. The parameters are given with placement first on purpose: the map sorts them, and
    // level comes out first.
    void recordLevel() {
        analytics.addProgressionEvent(ProgressionStatus::Start, "Level_3");
        analytics.addDesignEvent("Garage:Buy \"Heavy\"");
        analytics.addCustomEvent("ad_watched", {{"placement", "video"}, {"level", "3"}});
        analytics.addProgressionEvent(ProgressionStatus::Fail, "Level_3");
    }

    // Reads through a stream of its own, so it sees what has reached the file and not what a
    // writer still buffers. A file that cannot be opened reads as an empty string.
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
    // The text is just the bracket, one character long, before the first line, so the comma goes
    // only between entries.
    for (const char* line : kLevelLines) expected += std::string(expected.size() > 1 ? "," : "") + line;
    EXPECT_EQ(analytics.toJson(), expected + "]");
}

TEST_F(AnalyticsTest, AppendsJsonLinesThatAreOnDiskBeforeTheFileCloses) {
    analytics.addDesignEvent("before the file");             // memory only
    const fs::path file = dir / "save" / "analytics.jsonl";  // the folder does not exist yet
    // Succeeds only if openFile makes both missing folders, the fixture's and save.
    ASSERT_TRUE(analytics.openFile(file.string()));
    recordLevel();

    // Still open: what a killed process would leave behind.
    std::string expected;
    // The event recorded before the file was opened is not among these: opening does not write out
    // what memory already holds.
    for (const char* line : kLevelLines) expected += std::string(line) + "\n";
    EXPECT_EQ(read(file), expected);

    // A second run appends.
    analytics.closeFile();
    eng::Analytics next;
    ASSERT_TRUE(next.openFile(file.string()));
    next.addProgressionEvent(ProgressionStatus::Complete, "Level_3");
    EXPECT_EQ(read(file), expected + R"({"kind":"progression","status":"Complete","text":"Level_3"})" + "\n");
    // One event before the file and four after it. Closing the file leaves the list alone, and the
    // second object's event is not in it.
    EXPECT_EQ(analytics.events().size(), 5u);
}

TEST_F(AnalyticsTest, TextThatIsNotUtf8IsReplacedNotFatal) {
    // The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD, and
    // the rest of the text is kept.
    analytics.addDesignEvent("bad\xff");
    // Here the bad byte is in a parameter's name, so keys need the same treatment as values.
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
    // O_NONBLOCK lets the reading end open although nobody is writing yet. Without it this call
    // would block.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string paths[] = {"/proc/tank-no-such-dir/analytics.jsonl", folder.string(), pipe.string()};
    for (const std::string& path : paths) {
        // A new capture for each path, so the count of one means one message for each failure.
        eng::log::Capture capture;
        EXPECT_FALSE(analytics.openFile(path)) << path;
        EXPECT_FALSE(analytics.fileOpen()) << path;
        EXPECT_EQ(capture.lines().size(), 1u) << path;
    }
    ::close(reader);
    analytics.addDesignEvent("kept");
    EXPECT_EQ(analytics.events().size(), 1u);
}

TEST_F(AnalyticsTest, TheLogIsNeverWrittenThroughALinkAndIsPrivateToItsOwner) {
    fs::create_directories(dir);
    const fs::path notes = dir / "notes.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // link is made.
    std::ofstream(notes) << "someone's notes\n";
    ::chmod(notes.c_str(), 0644);
    const fs::path link = dir / "linked.jsonl";
    fs::create_symlink(notes, link);
    {
        eng::log::Capture capture;
        EXPECT_FALSE(analytics.openFile(link.string()));
        EXPECT_TRUE(capture.contains("symbolic link"));
    }
    analytics.addDesignEvent("kept in memory");
    // Recording after the refusal shows that neither the attempt to open nor a later event reached
    // the link's target.
    EXPECT_EQ(read(notes), "someone's notes\n");
    struct stat st;
    ASSERT_EQ(::stat(notes.c_str(), &st), 0);
    // The mask drops the file type bits. The mode is still 0644, so the refusal must not tighten
    // the target's permissions either.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A new file is its owner's alone whatever the umask; an old one loses what others had.
    const mode_t umask = ::umask(0);
    // With the umask at 0, the mode asked for at creation is the mode the file gets, so 0600 has
    // to come from Analytics itself. The second file already exists with 0664 and must be
    // narrowed.
    const fs::path fresh = dir / "fresh.jsonl", old = dir / "old.jsonl";
    std::ofstream(old) << "";
    ::chmod(old.c_str(), 0664);
    for (const fs::path& p : {fresh, old}) {
        SCOPED_TRACE(p.filename().string());
        // The second round opens a new path while the first is still open, without closeFile in
        // between.
        ASSERT_TRUE(analytics.openFile(p.string()));
        analytics.addDesignEvent("x");
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    ::umask(umask);
}

TEST_F(AnalyticsTest, ALineATornWriteLeftIsEndedBeforeTheNextRunAppends) {
    fs::create_directories(dir);
    const fs::path file = dir / "analytics.jsonl";
    const std::string whole = std::string(kLevelLines[0]) + "\n";
    // Cuts the line in the middle of a key, leaving {"kind":"design","te with no line end.
    const std::string torn = std::string(kLevelLines[1]).substr(0, 20);  // what a full disk left
    std::ofstream(file, std::ios::binary) << whole << torn;
    ASSERT_TRUE(analytics.openFile(file.string()));
    analytics.addProgressionEvent(ProgressionStatus::Fail, "Level_3");
    // The torn piece stays as a broken line of its own. Without the added line end the new event
    // would be joined to it and be unreadable too.
    EXPECT_EQ(read(file), whole + torn + "\n" + kLevelLines[3] + "\n");
}

TEST_F(AnalyticsTest, ALongRunRotatesItsLogKeepingOneOldFileAndKeepsOnlyTheLatestEventsInMemory) {
    const fs::path file = dir / "analytics.jsonl";
    ASSERT_TRUE(analytics.openFile(file.string()));
    const int events = 70000;  // over two and a half limits of lines: two rotations
    // A line here is about 39 bytes, such as {"kind":"design","text":"event 12345"} and its line
    // end, so the run writes roughly 2.7 million bytes.
    for (int i = 0; i < events; ++i) analytics.addDesignEvent("event " + std::to_string(i));

    // Both files hold whole lines only, in order, and together end with the latest event.
    std::vector<int> numbers;
    // The older file is read first, so that the numbers run on from one file into the other.
    for (const fs::path& p : {fs::path(file.string() + ".1"), file}) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_LE(static_cast<long long>(fs::file_size(p)), eng::Analytics::kFileLimit);
        std::ifstream in(p);
        for (std::string line; std::getline(in, line);) {
            // The parser throws on half a line, so a rotation that split one would fail here.
            const auto j = nlohmann::json::parse(line);
            // Skips the six characters of "event " and leaves the number.
            numbers.push_back(std::stoi(j["text"].get<std::string>().substr(6)));
        }
    }
    EXPECT_FALSE(fs::exists(file.string() + ".2"));
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), events - 1);
    EXPECT_GT(numbers.size(), static_cast<std::size_t>(events / 3));
    // Steps of exactly one, also across the change of file: nothing is lost or written twice at a
    // rotation.
    for (std::size_t i = 1; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << i;

    const auto& kept = analytics.events();
    EXPECT_GE(kept.size(), eng::Analytics::kKeptEvents);
    // The list may grow a quarter past kKeptEvents before it is cut back, so the size is checked
    // as a range.
    EXPECT_LE(kept.size(), eng::Analytics::kKeptEvents + eng::Analytics::kKeptEvents / 4);
    EXPECT_EQ(analytics.droppedCount() + kept.size(), static_cast<std::size_t>(events));
    // Events are dropped from the front, so the number dropped is also the number of the oldest
    // one kept.
    EXPECT_EQ(kept.front().text, "event " + std::to_string(analytics.droppedCount()));
    EXPECT_EQ(kept.back().text, "event " + std::to_string(events - 1));
}

}  // namespace
