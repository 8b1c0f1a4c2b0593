// The browser page's facts: every screen the frame can be in has a legend of keys to show, and
// the maze's downloads are named after its file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "maps/drawing.h"
#include "page/page_facts.h"
#include "platform/host/web/web_keys.h"

#include <cctype>
#include <cstddef>
#include <sstream>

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

// The buttons of a touch screen type what the legend names: a key of one character as itself,
// Ctrl+Z as Ctrl with z, Esc as Escape, a list of letters as those letters; every key they name
// is one the page's key translation takes, a prompt has its text field and no screen but the
// ended one is without a button.
TEST(PageFacts, TouchButtonsTypeTheLegendsKeys) {
    nlohmann::json facts = nlohmann::json::parse(page_facts_json());
    for (const auto& [kind, lines] : facts["legends"].items()) {
        SCOPED_TRACE(kind);
        const auto& taps = facts["taps"][kind];
        ASSERT_EQ(taps.size(), lines.size());
        EXPECT_FALSE(facts["screens"][kind].get<std::string>().empty());
        bool any_button = false;
        for (size_t i = 0; i < lines.size(); i++) {
            std::string keys = lines[i][0].get<std::string>();
            std::string tap = taps[i].get<std::string>();
            SCOPED_TRACE(keys);
            any_button = any_button || !tap.empty();
            std::string expected;
            if (keys.size() == 1) {
                expected = keys;
            } else if (keys.rfind("Ctrl+", 0) == 0 && keys.size() == 6) {
                expected = "Ctrl+" + std::string(1, static_cast<char>(keys[5] - 'A' + 'a'));
            } else if (keys == "Esc") {
                expected = "Escape";
            } else if (keys.find(", Enter") != std::string::npos) {
                expected = "text";
            } else if (keys.find("any") == 0) {
                expected = "any";
            } else if (keys.size() > 2 && keys[1] == ' ') {
                expected = keys; // letters with spaces between
            }
            if (!expected.empty()) {
                EXPECT_EQ(tap, expected);
            }
            std::istringstream words(tap);
            for (std::string word; words >> word;) {
                if (word == "any" || word == "text") {
                    continue;
                }
                bool ctrl = word.rfind("Ctrl+", 0) == 0;
                std::string key = ctrl ? word.substr(5) : word;
                std::string code =
                    key.size() == 1 && std::isalpha(key[0])
                        ? "Key" + std::string(1, static_cast<char>(std::toupper(key[0])))
                        : key;
                WebKeyPress press{key.c_str(), code.c_str(), ctrl, false, false};
                HostEvent event{};
                EXPECT_EQ(web_translate_key(press, &event), WEB_KEY_STROKE) << word;
            }
        }
        EXPECT_EQ(any_button, kind != "ended");
    }
    // The edit mode's moves are all of its movement keys.
    EXPECT_EQ(facts["taps"]["edit"][0],
              "ArrowUp ArrowDown ArrowLeft ArrowRight Home End PageUp PageDown");
}

// The paper's geometry and the map drawing's layout as a JSON parser reads them: the print line
// is 8 inches (576 points) over 480 dot columns, the paper moves a point a dot row, and the
// drawing's fields lie where the compiler put them.
TEST(PageFacts, PaperAndMapLayoutReadBackExactly) {
    nlohmann::json facts = nlohmann::json::parse(page_facts_json());
    const nlohmann::json& paper = facts["paper"];
    EXPECT_EQ(paper["columns"], 480);
    EXPECT_EQ(paper["rows"], 792);
    EXPECT_EQ(paper["rowBytes"], 60);
    EXPECT_EQ(paper["widthPoints"], 612);
    EXPECT_EQ(paper["heightPoints"], 792);
    EXPECT_EQ(paper["leftPoints"], 18);
    EXPECT_EQ(paper["columnPoints"].get<double>(), 576.0 / 480.0);
    EXPECT_EQ(paper["rowPoints"].get<double>(), 1.0);
    const nlohmann::json& map = facts["map"];
    EXPECT_EQ(map["pixelsPerCell"], MAP_DEFAULT_PPG);
    EXPECT_EQ(map["shapes"], nlohmann::json({{"rect", 0}, {"line", 1}, {"frame", 2}}));
    EXPECT_EQ(map["caps"], nlohmann::json({{"butt", 0}, {"square", 1}, {"round", 2}}));
    EXPECT_EQ(map["drawing"]["items"], offsetof(MapDrawing, items));
    EXPECT_EQ(map["drawing"]["count"], offsetof(MapDrawing, count));
    EXPECT_EQ(map["primitive"]["size"], sizeof(MapPrimitive));
    EXPECT_EQ(map["primitive"]["colour"], offsetof(MapPrimitive, colour));
    EXPECT_EQ(map["primitive"]["width"], offsetof(MapPrimitive, width));
    // The one character past ASCII in the legends comes through as itself.
    EXPECT_EQ(facts["legends"]["angle"][0][0], "0 \u2026 90, Enter");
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
