// Undo and redo: whole-model states come back exactly (grid, list, count, target, walker),
// a change that changes nothing is not kept, a new change drops the redo steps, the ring keeps
// its newest steps when full, the list's index follows a restored list, and every step marks
// the maze unsaved.
#include <gtest/gtest.h>

#include "program.h"

#include <cstring>
#include <vector>

#include "mazecells.h"
#include "model/history.h"
#include "model/maze.h"
#include "platform/glue/frame.h"

namespace {

// The model as the test sees it, copied from the globals themselves.
struct Seen {
    MazeGrid grid;
    std::vector<int16_t> nodes;
    int16_t nodecount, maxnodes, walk_x, walk_y, walk_dir;
};

Seen seen() {
    Seen s;
    memcpy(&s.grid, &maze_grid, sizeof maze_grid);
    s.nodes.assign(node_list, node_list + NODE_SLOTS);
    s.nodecount = nodecount;
    s.maxnodes = maxnodes;
    s.walk_x = walk_x;
    s.walk_y = walk_y;
    s.walk_dir = walk_dir;
    return s;
}

void expectseen(const Seen& s) {
    EXPECT_EQ(memcmp(&s.grid, &maze_grid, sizeof maze_grid), 0);
    EXPECT_EQ(s.nodes, std::vector<int16_t>(node_list, node_list + NODE_SLOTS));
    EXPECT_EQ(s.nodecount, nodecount);
    EXPECT_EQ(s.maxnodes, maxnodes);
    EXPECT_EQ(s.walk_x, walk_x);
    EXPECT_EQ(s.walk_y, walk_y);
    EXPECT_EQ(s.walk_dir, walk_dir);
}

// Change number k: one more cell listed, with its own side codes, the target and heading moved.
void change(int k) {
    int16_t x = static_cast<int16_t>(k % GRID_COLUMNS);
    int16_t y = static_cast<int16_t>(k / GRID_COLUMNS);
    history_begin();
    setsides(x, y, static_cast<uint8_t>(1 + k % 4), 2, 3, 4);
    listcell(x, y);
    maxnodes = static_cast<int16_t>(1000 + k);
    walk_dir = static_cast<int16_t>(k % 4);
    EXPECT_EQ(history_commit(), -1);
}

class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { start_program(); }
};

TEST_F(HistoryTest, UndoAndRedoWalkThroughEveryStateExactly) {
    std::vector<Seen> states{seen()};
    for (int k = 0; k < 5; k++) {
        change(k);
        states.push_back(seen());
    }
    for (int k = 4; k >= 0; k--) {
        SCOPED_TRACE(k);
        EXPECT_EQ(history_undo(), -1);
        expectseen(states[k]);
    }
    EXPECT_EQ(history_undo(), 0);
    expectseen(states[0]);
    for (int k = 1; k <= 5; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(history_redo(), -1);
        expectseen(states[k]);
    }
    EXPECT_EQ(history_redo(), 0);
    expectseen(states[5]);
}

TEST_F(HistoryTest, AChangeThatChangesNothingIsNotKept) {
    change(0);
    history_begin();
    side_of(0, 0, NORTH) = side_of(0, 0, NORTH); // the same code again
    EXPECT_EQ(history_changed(), 0);
    EXPECT_EQ(history_commit(), 0);
    EXPECT_EQ(history_undo_steps(), 1);
}

TEST_F(HistoryTest, ANewChangeDropsTheRedoSteps) {
    change(0);
    Seen after_first = seen();
    change(1);
    ASSERT_EQ(history_undo(), -1);
    EXPECT_EQ(history_redo_steps(), 1);
    change(7);
    EXPECT_EQ(history_redo_steps(), 0);
    EXPECT_EQ(history_redo(), 0);
    ASSERT_EQ(history_undo(), -1);
    expectseen(after_first);
}

TEST_F(HistoryTest, AFullRingKeepsItsNewestSteps) {
    std::vector<Seen> states{seen()};
    const int changes = UNDO_STEPS + 10;
    for (int k = 0; k < changes; k++) {
        change(k);
        states.push_back(seen());
    }
    EXPECT_EQ(history_undo_steps(), UNDO_STEPS);
    int undone = 0;
    while (history_undo()) {
        undone++;
    }
    EXPECT_EQ(undone, UNDO_STEPS);
    EXPECT_GE(undone, 100);
    expectseen(states[changes - UNDO_STEPS]);
    int redone = 0;
    while (history_redo()) {
        redone++;
    }
    EXPECT_EQ(redone, UNDO_STEPS);
    expectseen(states[changes]);
}

TEST_F(HistoryTest, TheListIndexFollowsARestoredList) {
    change(0);
    change(1); // cell 1 listed in slot 1
    ASSERT_EQ(history_undo(), -1);
    // Cell 1 is no longer listed: listing it again takes slot 1 and raises the count.
    listcell(1, 0);
    EXPECT_EQ(node_list[1], 1);
    EXPECT_EQ(nodecount, 2);
    // Cell 0 is listed: listing it again changes nothing.
    listcell(0, 0);
    EXPECT_EQ(nodecount, 2);
    EXPECT_EQ(node_list[2], NODE_EMPTY);
}

TEST_F(HistoryTest, EveryStepMarksTheMazeUnsaved) {
    change(0);
    EXPECT_EQ(frame_unsaved(), -1);
    frame_mark_saved("m.dat");
    history_begin();
    EXPECT_EQ(history_commit(), 0); // no change: still saved
    EXPECT_EQ(frame_unsaved(), 0);
    ASSERT_EQ(history_undo(), -1);
    EXPECT_EQ(frame_unsaved(), -1);
    frame_mark_saved("m.dat");
    ASSERT_EQ(history_redo(), -1);
    EXPECT_EQ(frame_unsaved(), -1);
    EXPECT_STREQ(frame_file_name(), "m.dat");
}

} // namespace
