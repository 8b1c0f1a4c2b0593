// The browser page's facts: every screen the frame can be in has a legend of keys to show, and
// the maze's downloads are named after its file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "page/page_facts.h"

namespace {

TEST(PageFacts, EveryScreenHasItsLegend) {
    nlohmann::json facts = nlohmann::json::parse(page_facts_json());
    for (int mode = FRAME_START; mode <= FRAME_EXIT_PROMPT; mode++) {
        SCOPED_TRACE(mode);
        const char* kind = page_screen_kind(static_cast<FrameMode>(mode));
        ASSERT_TRUE(facts["legends"].contains(kind)) << kind;
        EXPECT_FALSE(facts["legends"][kind].empty()) << kind;
        for (const auto& line : facts["legends"][kind]) {
            EXPECT_EQ(line.size(), 2u);
            EXPECT_FALSE(line[0].get<std::string>().empty());
            EXPECT_FALSE(line[1].get<std::string>().empty());
        }
    }
    // The page's own screen once the program has ended.
    EXPECT_FALSE(facts["legends"]["ended"].empty());
}

TEST(PageFacts, DownloadsAreNamedAfterTheMazeFile) {
    struct Case {
        const char* file;
        const char* base;
    } cases[] = {
        {"", "untitled"},          {"maze.dat", "maze"},   {"MAZE.DAT", "MAZE"},
        {"a.b.dat", "a.b"},        {"plain", "plain"},     {"sub/dir/x.dat", "x"},
        {"/abs/y.dat", "y"},       {".hidden", ".hidden"}, {"dir/", "untitled"},
        {"odd.name.", "odd.name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(page_download_base(c.file), c.base);
    }
}

} // namespace
