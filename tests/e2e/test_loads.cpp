// End to end: loading a maze file with L, -i and -x keeps every cell of the file, whatever
// the node target, and L replaces the maze on screen instead of mixing the two.
#include "run_corrix.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <utility>

namespace {

// A maze file of cells columns 0.. and rows 0..44 in the order a save of a loaded maze writes
// them (column by column), every side decided, so that drawing the plan changes nothing.
std::string columnfile(int cells) {
    std::string text;
    for (int i = 0; i < cells; i++) {
        int x = i / 45;
        int y = i % 45;
        char line[32];
        snprintf(line, sizeof line, "%2d %2d %2d %2d %2d %2d\r\n", x, y, 1 + (x + y) % 4,
                 1 + (x * 3 + y) % 4, 1 + (x + 2 * y) % 4, 1 + (x * y) % 4);
        text += line;
    }
    return text;
}

int count_lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::set<std::pair<int, int>> cells_of(const std::string& text) {
    std::set<std::pair<int, int>> cells;
    std::istringstream stream(text);
    for (int x = 0, y = 0; stream >> x >> y;) {
        cells.insert({x, y});
        int side = 0;
        for (int k = 0; k < 4; k++) {
            stream >> side;
        }
    }
    return cells;
}

TEST(Loads, EveryCellOfAFileOutlivesALowerNodeTarget) {
    const std::string big = columnfile(1500);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script;
    } cases[] = {
        {"L in a -n500 session", {"--seed=1", "-n500"}, "Lbig.dat<enter>Sout.dat<enter><esc>Y"},
        {"-n before -i", {"-n500", "-ibig.dat"}, "Sout.dat<enter><esc>Y"},
        {"-n after -i", {"-ibig.dat", "-n500"}, "Sout.dat<enter><esc>Y"},
        {"-x with a lower target keeps the file whole",
         {"-n500", "-xbig.dat"},
         "Sout.dat<enter><esc>Y"},
        {"-n0 after -i", {"-ibig.dat", "-n0"}, "Sout.dat<enter><esc>Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("big.dat", big);
        CorrixRun run = run_corrix(dir, c.args, c.script);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_TRUE(dir.read("out.dat") == big) << count_lines(dir.read("out.dat")) << " lines";
    }
}

TEST(Loads, GrowingALoadedFileGoesUpToTheTargetFromTheWholeFile) {
    TempDir dir;
    const std::string file = columnfile(300);
    dir.write("m.dat", file);
    // -x grows to the target; X after a load in a lower-target session grows from the file.
    ASSERT_EQ(run_corrix(dir, {"--seed=2", "-n400", "-xm.dat"}, "Sx.dat<enter><esc>Y").exit_code,
              0);
    ASSERT_EQ(run_corrix(dir, {"--seed=2", "-n100"}, "Lm.dat<enter>XSl.dat<enter><esc>Y").exit_code,
              0);
    struct Case {
        const char* name;
        int lines;
    } cases[] = {{"x.dat", 400}, {"l.dat", 320}};
    std::set<std::pair<int, int>> loaded = cells_of(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string grown = dir.read(c.name);
        EXPECT_EQ(count_lines(grown), c.lines);
        std::set<std::pair<int, int>> cells = cells_of(grown);
        EXPECT_TRUE(std::includes(cells.begin(), cells.end(), loaded.begin(), loaded.end()));
    }
}

TEST(Loads, LoadReplacesTheMazeOnScreenAndAMissingFileChangesNothing) {
    TempDir dir;
    const std::string five = " 0 44  1  1  3  1\r\n31 28  1  4  1  1\r\n32 27  2  1  4  3\r\n"
                             "32 28  4  1  1  2\r\n59  0  1  1  1  4\r\n";
    dir.write("five.dat", five);
    CorrixRun run = run_corrix(dir, {"--seed=3", "-n300"},
                               "Sa.dat<enter>Lmissing.dat<enter>Sb.dat<enter>"
                               "Lfive.dat<enter>Sc.dat<enter><esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(count_lines(dir.read("a.dat")), 300);
    EXPECT_EQ(dir.read("b.dat"), dir.read("a.dat"));
    EXPECT_EQ(dir.read("c.dat"), five);
}

} // namespace
