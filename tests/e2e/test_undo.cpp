// End to end: Ctrl+Z and Ctrl+Y undo and redo the commands that replace or move the maze and
// the side changes of edit mode; every state they return to saves byte for byte as it did.
#include "run_corrix.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <utility>

namespace {

const std::string UNDO = "<code 26>";
const std::string REDO = "<code 25>";

// A small maze of its own to edit: with no -n there is room in the node list for every cell
// that an edit lists. Cell (30, 22), where the cursor starts, is one of its cells.
const std::string MAZE = "29 22  1  4  1  1\r\n30 22  1  1  1  4\r\n";

std::string save(const std::string& name) {
    return "S" + name + "<enter>";
}

TEST(Undo, CommandsComeBackExactlyAndRedoGoesForwardAgain) {
    TempDir dir;
    dir.write("five.dat", " 0 44  1  1  3  1\r\n59  0  1  1  1  4\r\n");
    // a: carved; b: centred; c: grown; d: restarted; e: loaded.
    std::string script = save("a") + "C" + save("b") + "X" + save("c") + "R" + save("d") +
                         "Lfive.dat<enter>" + save("e") +
                         // Back through every step, then forward again.
                         UNDO + save("u_d") + UNDO + save("u_c") + UNDO + save("u_b") + UNDO +
                         save("u_a") + UNDO + save("u_a2") + REDO + save("r_b") + REDO +
                         save("r_c") + REDO + save("r_d") + REDO + save("r_e") + REDO +
                         save("r_e2") + "<esc>Y";
    ASSERT_EQ(run_corrix(dir, {"--seed=11", "-n150"}, script).exit_code, 0);
    struct Case {
        const char* saved;
        const char* same_as;
    } cases[] = {{"u_d", "d"}, {"u_c", "c"}, {"u_b", "b"}, {"u_a", "a"}, {"u_a2", "a"},
                 {"r_b", "b"}, {"r_c", "c"}, {"r_d", "d"}, {"r_e", "e"}, {"r_e2", "e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        EXPECT_FALSE(dir.read(c.same_as).empty());
        EXPECT_TRUE(dir.read(c.saved) == dir.read(c.same_as));
    }
    // The steps really changed the maze.
    EXPECT_TRUE(dir.read("a") != dir.read("b"));
    EXPECT_TRUE(dir.read("b") != dir.read("c"));
    EXPECT_TRUE(dir.read("c") != dir.read("d"));
    EXPECT_TRUE(dir.read("d") != dir.read("e"));
}

TEST(Undo, ANewChangeDropsTheRedoStepsAndUndoKeepsTheTarget) {
    TempDir dir;
    // After X and an undo, the target is back at 150: a second X grows to 170, not 190.
    std::string script = save("a") + "X" + UNDO + "X" + save("b") + REDO + save("c") + UNDO + "C" +
                         REDO + save("d") + "<esc>Y";
    ASSERT_EQ(run_corrix(dir, {"--seed=12", "-n150"}, script).exit_code, 0);
    auto lines = [&](const char* name) {
        std::string text = dir.read(name);
        return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_EQ(lines("a"), 150);
    EXPECT_EQ(lines("b"), 170);
    EXPECT_TRUE(dir.read("c") == dir.read("b")); // nothing to redo after the new X
    EXPECT_EQ(lines("d"), 150);                  // C after the undo dropped the redo of X
}

TEST(Undo, EditModeSideChangesComeBackOneAtATime) {
    TempDir dir;
    // (30, 22) gets a door north, an open east side and an arch south; undoing in edit mode
    // and in the command loop steps back through them, Ctrl+Y forward again.
    std::string script = save("a") + "END" + "<esc>" + save("b") + "EEO" + "SA" + "<esc>" +
                         save("d") + "E" + UNDO + "<esc>" + save("u_c") + "E" + UNDO + UNDO +
                         "<esc>" + save("u_a") + REDO + save("r_b") + "E" + REDO + REDO + "<esc>" +
                         save("r_d") + "<esc>Y";
    dir.write("m.dat", MAZE);
    ASSERT_EQ(run_corrix(dir, {"-im.dat", "-m"}, script).exit_code, 0);
    EXPECT_TRUE(dir.read("a") != dir.read("b"));
    EXPECT_TRUE(dir.read("b") != dir.read("d"));
    EXPECT_TRUE(dir.read("u_c") != dir.read("b"));
    EXPECT_TRUE(dir.read("u_c") != dir.read("d"));
    EXPECT_TRUE(dir.read("u_a") == dir.read("a"));
    EXPECT_TRUE(dir.read("r_b") == dir.read("b"));
    EXPECT_TRUE(dir.read("r_d") == dir.read("d"));
}

TEST(Undo, MoreThanAHundredStepsBack) {
    TempDir dir;
    // 110 side changes along row 22 and on into the next rows, each a door or an arch on the
    // north side of the cell the cursor moves to; then all of them undone and redone.
    std::string edits = "E";
    for (int i = 0; i < 110; i++) {
        edits += std::string("N") + (i % 2 == 0 ? "D" : "A") + "<right>";
    }
    std::string undos;
    std::string redos;
    for (int i = 0; i < 110; i++) {
        undos += UNDO;
        redos += REDO;
    }
    std::string script = save("a") + edits + "<esc>" + save("b") + undos + save("u") + redos +
                         save("r") + undos + "E" + redos + "<esc>" + save("r2") + "<esc>Y";
    dir.write("m.dat", MAZE);
    ASSERT_EQ(run_corrix(dir, {"-im.dat", "-m"}, script).exit_code, 0);
    EXPECT_TRUE(dir.read("a") != dir.read("b"));
    EXPECT_TRUE(dir.read("u") == dir.read("a"));
    EXPECT_TRUE(dir.read("r") == dir.read("b"));
    EXPECT_TRUE(dir.read("r2") == dir.read("b"));
}

// A saved maze read back: each record's four side codes by (column, row), and its line count.
struct Saved {
    std::map<std::pair<int, int>, std::vector<int>> cells;
    int lines = 0;
};

Saved parse(const std::string& text) {
    Saved saved;
    std::istringstream in(text);
    int x = 0;
    int y = 0;
    std::vector<int> sides(4);
    while (in >> x >> y >> sides[0] >> sides[1] >> sides[2] >> sides[3]) {
        saved.cells[{x, y}] = sides;
        saved.lines++;
    }
    return saved;
}

TEST(Undo, AChangeAfterAnEditTakesBackOnlyItself) {
    TempDir dir;
    // A door north of the cursor cell, then the maze moved to the middle: one undo takes back
    // the move alone and leaves the door; the second takes back the door.
    std::string script = save("a") + "END<esc>" + save("b") + "C" + save("c") + UNDO + save("u1") +
                         UNDO + save("u2") + "<esc>Y";
    dir.write("corner.dat", " 0  0  1  4  1  1\r\n 1  0  1  1  1  4\r\n");
    ASSERT_EQ(run_corrix(dir, {"-icorner.dat", "-m"}, script).exit_code, 0);
    EXPECT_TRUE(dir.read("a") != dir.read("b"));
    EXPECT_TRUE(dir.read("b") != dir.read("c"));
    EXPECT_TRUE(dir.read("u1") == dir.read("b"));
    EXPECT_TRUE(dir.read("u2") == dir.read("a"));
}

TEST(Undo, AnEditOnAFullListKeepsTheCellItOpensAndUndoTakesItBack) {
    TempDir dir;
    // Right after the carve the list is full: the target is 500. The cursor goes from (30, 22)
    // to (32, 28), the start cell, and its north side becomes a door into (32, 27).
    std::string edit = "E<down><down><down><down><down><down><right><right>ND<esc>";
    std::string script = save("a") + edit + save("b") + UNDO + save("u") + REDO + save("r") + "X" +
                         save("x") + "<esc>Y";
    ASSERT_EQ(run_corrix(dir, {"--seed=1", "-n500", "-m"}, script).exit_code, 0);
    Saved before = parse(dir.read("a"));
    Saved after = parse(dir.read("b"));
    ASSERT_EQ(before.lines, 500);
    ASSERT_TRUE(before.cells.count({32, 28}));
    ASSERT_FALSE(before.cells.count({32, 27})); // the door leads out of the maze
    // Both sides of the boundary are a door and both cells are in the file, once each.
    ASSERT_TRUE(after.cells.count({32, 28}));
    ASSERT_TRUE(after.cells.count({32, 27}));
    EXPECT_EQ((after.cells[{32, 28}][0]), 2);
    EXPECT_EQ((after.cells[{32, 27}][2]), 2);
    EXPECT_EQ(after.lines, static_cast<int>(after.cells.size()));
    EXPECT_EQ(after.lines, before.lines + 1);
    // The raise of the target goes and comes back with the edit.
    EXPECT_TRUE(dir.read("u") == dir.read("a"));
    EXPECT_TRUE(dir.read("r") == dir.read("b"));
    // A grow after the raise adds its 20 cells to the raised target.
    EXPECT_EQ(parse(dir.read("x")).lines, after.lines + 20);
}

} // namespace
