// End to end: Ctrl+Z and Ctrl+Y undo and redo the commands that replace or move the maze and
// the side changes of edit mode; every state they return to saves byte for byte as it did.
#include "run_corrix.h"

#include <gtest/gtest.h>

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

} // namespace
