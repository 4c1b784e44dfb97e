// Broken content, made from the shipped files by cutting them short and flipping bytes: the loader
// never crashes and every message it gives names the file and the place in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/game_host.h"
#include "engine/core/log.h"
#include "tests/game/robustness/content_check.h"
#include "tests/game/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BrokenContent : ::testing::Test {
    BrokenContent() {
        app::registerAllTypes();
        eng::log::setConsoleEnabled(false);  // the loader logs every problem; keep the output readable
    }
    ~BrokenContent() override { eng::log::setConsoleEnabled(true); }
};

// Inputs that once broke a rule of the loader (from scripts/fuzz), and a few of their kind.
struct Case {
    bool scene;
    const char* text;
};
const Case kKnown[] = {
    {false, ""},
    {false, "{"},
    {false, "[]"},
    {false, "{\"children\": [{\"children\": [{\"components\": [{\"type\": 7}]}]}]}"},
    {false, "{\"name\": \"\\u0000\", \"position\": [1, 2]}"},
    {true, "{\"objects\": [{\"template\": \"NoSuchTemplate\"}]}"},
    {true, "{\"objects\": {}}"},
    {true,
     "{\"objects\": [{\"components\": [{\"type\": \"Button\", \"fields\": {\"onClick\": [{\"method\": "
     "1}]}}]}]}"},
};

}  // namespace

TEST_F(BrokenContent, KnownBadInputsAreReportedWithTheirFileAndPlace) {
    for (const Case& c : kKnown) EXPECT_EQ(robustness::checkContentText(c.scene, c.text), "") << c.text;
}

// Found by scripts/fuzz: a number too large for a double made the JSON reader throw past the
// loader, which caught only syntax errors, and the game ended on such a file.
TEST_F(BrokenContent, ANumberTooLargeIsReportedNotThrown) {
    EXPECT_EQ(robustness::checkContentText(false,
                                           "{\"components\": [{\"type\": \"Camera\", \"fields\": "
                                           "{\"fieldOfView\": 1e999}}]}"),
              "");
}

// Nesting this deep once ran the loader out of stack (20,000 levels in a release build, 5,000 under
// the sanitizers): in an object tree, and in a field's value.
TEST_F(BrokenContent, DeepNestingIsReportedWithItsFileAndPlace) {
    auto nest = [](std::string_view open, std::string_view inner, std::string_view close) {
        std::string s;
        for (int i = 0; i < 20'000; ++i) s += open;
        s += inner;
        for (int i = 0; i < 20'000; ++i) s += close;
        return s;
    };
    EXPECT_EQ(robustness::checkContentText(false, nest(R"({"children": [)", "{}", "]}")), "");
    EXPECT_EQ(robustness::checkContentText(
                  true, R"({"objects": [{"components": [{"type": "Camera", "fields": {"fieldOfView": )" +
                            nest("[", "1", "]") + "}}]}]}"),
              "");
}

TEST_F(BrokenContent, CutAndFlippedShippedFilesAreReportedWithTheirFileAndPlace) {
    std::mt19937 rng(11);
    int inputs = 0;
    for (const char* folder : {"templates", "scenes"}) {
        const bool scene = std::string_view(folder) == "scenes";
        for (const auto& e : fs::recursive_directory_iterator(testing_support::contentDir() / folder)) {
            if (e.path().extension() != ".json") continue;
            const std::string text = read(e.path());
            ASSERT_EQ(robustness::checkContentText(scene, text), "") << e.path() << " as shipped";
            for (int k = 0; k < 6 && !text.empty(); ++k) {
                std::string cut = text.substr(0, rng() % text.size());
                std::string flipped = text;
                for (int n = 0; n < 3; ++n) flipped[rng() % flipped.size()] = static_cast<char>(rng() % 128);
                EXPECT_EQ(robustness::checkContentText(scene, cut), "")
                    << e.path() << " cut at " << cut.size();
                EXPECT_EQ(robustness::checkContentText(scene, flipped), "")
                    << e.path() << " with flipped bytes";
                inputs += 2;
            }
        }
    }
    EXPECT_GT(inputs, 100);
}
