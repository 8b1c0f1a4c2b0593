// Recentring: the centre of the listed cells' box, the move of the whole grid with the list
// rebuilt column by column, repeated recentring, unlisted occupied cells, an empty list, and
// a list too small for the moved grid.
#include <gtest/gtest.h>

#include "program.h"

#include "files.h"
#include "mazecells.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/console.h"
#include "display/screen.h"
#include "model/maze.h"
#include "model/recentre.h"
#include "platform/harness/transcript.h"

namespace {

using Cell = std::pair<int16_t, int16_t>; // column, row

void occupy(int16_t column, int16_t row, uint8_t code) {
    for (int16_t side = NORTH; side <= WEST; side++) {
        side_of(column, row, side) = code;
    }
}

// Occupies and lists the cells in the given order.
void listcells(const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
        occupy(cell.first, cell.second, SIDE_WALL);
        listcell(cell.first, cell.second);
    }
}

std::vector<Cell> listed() {
    return listed_cells();
}

std::vector<Cell> occupied() {
    std::vector<Cell> cells;
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (sidesum(x, y) != 0) {
                cells.emplace_back(x, y);
            }
        }
    }
    return cells;
}

class RecentreTest : public testing::Test {
  protected:
    void SetUp() override { start_program(); }
    void TearDown() override {
        transcript_close();
        maze_reset();
        recentre_reset();
    }
};

TEST_F(RecentreTest, MovesTheMiddleOfTheListedCellsOntoTheCentreCell) {
    struct Case {
        const char* name;
        std::vector<Cell> cells;
        Cell centre;
        std::vector<Cell> expected; // the listed cells afterwards, in list order
    } cases[] = {
        {"columns 10 to 21, rows 5 to 40",
         {{21, 40}, {10, 5}, {15, 22}},
         {15, 22},
         {{24, 5}, {29, 22}, {35, 40}}},
        {"a single cell at (0, 0)", {{0, 0}}, {0, 0}, {{29, 22}}},
        {"columns 10 and 11: the left middle", {{11, 3}, {10, 3}}, {10, 3}, {{29, 22}, {30, 22}}},
        {"columns 0 to 59 do not move sideways",
         {{59, 20}, {0, 24}},
         {29, 22},
         {{0, 24}, {59, 20}}},
        {"columns 1 to 59 move one to the left",
         {{1, 22}, {59, 22}},
         {30, 22},
         {{0, 22}, {58, 22}}},
        {"rows 0 to 44, odd span", {{5, 0}, {5, 44}}, {5, 22}, {{29, 0}, {29, 44}}},
        {"rows 0 to 1: the upper middle", {{59, 44}, {59, 43}}, {59, 43}, {{29, 22}, {29, 23}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        listcells(c.cells);
        int16_t column = -1;
        int16_t row = -1;
        findcenter(&column, &row);
        EXPECT_EQ(column, c.centre.first);
        EXPECT_EQ(row, c.centre.second);
        walk_dir = SOUTH;
        centernodes();
        EXPECT_EQ(listed(), c.expected);
        EXPECT_EQ(occupied(), c.expected);
        EXPECT_EQ(nodecount, static_cast<int16_t>(c.expected.size()));
        // The walker stands on the last cell listed; its heading is not touched.
        EXPECT_EQ(Cell(walk_x, walk_y), c.expected.back());
        EXPECT_EQ(walk_dir, SOUTH);
    }
}

TEST_F(RecentreTest, EveryCellMovesWithItsOwnSides) {
    // Distinct codes on each side show that sides travel with their cell and keep their order.
    side_of(10, 5, NORTH) = SIDE_WALL;
    side_of(10, 5, EAST) = SIDE_DOOR;
    side_of(10, 5, SOUTH) = SIDE_ARCH;
    side_of(10, 5, WEST) = 200;
    side_of(21, 40, EAST) = SIDE_OPEN;
    walk_x = 10;
    walk_y = 5;
    checknodes();
    walk_x = 21;
    walk_y = 40;
    checknodes();
    centernodes();
    EXPECT_EQ(side_of(24, 5, NORTH), SIDE_WALL);
    EXPECT_EQ(side_of(24, 5, EAST), SIDE_DOOR);
    EXPECT_EQ(side_of(24, 5, SOUTH), SIDE_ARCH);
    EXPECT_EQ(side_of(24, 5, WEST), 200);
    EXPECT_EQ(side_of(35, 40, EAST), SIDE_OPEN);
    EXPECT_EQ(sidesum(10, 5), 0);
}

TEST_F(RecentreTest, ASecondRecentringMovesNothing) {
    listcells({{40, 30}, {41, 30}, {41, 31}, {44, 35}, {39, 28}});
    centernodes();
    std::vector<Cell> first = listed();
    MazeGrid once = maze_grid;
    // Column by column, top to bottom within a column.
    EXPECT_EQ(first, (std::vector<Cell>{{27, 19}, {28, 21}, {29, 21}, {29, 22}, {32, 26}}));
    centernodes();
    EXPECT_EQ(listed(), first);
    EXPECT_EQ(memcmp(&maze_grid, &once, sizeof once), 0);
}

TEST_F(RecentreTest, AnUnlistedOccupiedCellIsListedAndThenCounts) {
    listcells({{10, 10}, {12, 10}});
    // The neighbour across a side set in edit mode: occupied, not listed.
    side_of(13, 10, WEST) = SIDE_WALL;
    centernodes(); // centre (11, 10): offset (-18, -12)
    EXPECT_EQ(listed(), (std::vector<Cell>{{28, 22}, {30, 22}, {31, 22}}));
    EXPECT_EQ(nodecount, 3);
    centernodes(); // now the box spans 28..31: centre 29, no move
    EXPECT_EQ(listed(), (std::vector<Cell>{{28, 22}, {30, 22}, {31, 22}}));

    // An unlisted cell outside the box can be dropped off the grid.
    maze_reset();
    listcells({{0, 0}});
    side_of(59, 44, NORTH) = SIDE_DOOR;
    centernodes();
    EXPECT_EQ(listed(), (std::vector<Cell>{{29, 22}}));
    EXPECT_EQ(occupied(), (std::vector<Cell>{{29, 22}}));
}

TEST_F(RecentreTest, WithNoListedCellTheGridEmpties) {
    struct Case {
        const char* name;
        int16_t bound;
        bool list;
    } cases[] = {
        {"empty list", NODES_NOT_GIVEN, false},
        {"bound 0", 0, true},
        {"bound negative", -7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        if (c.list) {
            listcells({{3, 3}, {50, 40}});
        } else {
            occupy(3, 3, SIDE_OPEN);
        }
        maxnodes = c.bound;
        walk_x = 17;
        walk_y = 18;
        int16_t column = 0;
        int16_t row = 0;
        findcenter(&column, &row);
        EXPECT_EQ(column, 350);
        EXPECT_EQ(row, 50);
        centernodes();
        EXPECT_TRUE(occupied().empty());
        EXPECT_TRUE(listed().empty());
        EXPECT_EQ(nodecount, 0);
        EXPECT_EQ(walk_x, 17);
        EXPECT_EQ(walk_y, 18);
    }
}

TEST_F(RecentreTest, ShiftnodesDropsWhatFallsOffAndTakesAnyOffset) {
    occupy(0, 0, SIDE_WALL);
    occupy(59, 44, SIDE_DOOR);
    occupy(31, 20, SIDE_ARCH);
    shiftnodes(-29, -24); // (0, 0) to (29, 24); the others fall off
    EXPECT_EQ(occupied(), (std::vector<Cell>{{29, 24}}));
    EXPECT_EQ(listed(), (std::vector<Cell>{{29, 24}}));
    shiftnodes(32767, -32768);
    EXPECT_TRUE(occupied().empty());
    EXPECT_EQ(nodecount, 0);
}

TEST_F(RecentreTest, CellsBeyondTheBoundStayInTheGridUnlisted) {
    listcells({{10, 10}, {11, 10}, {12, 10}, {13, 10}});
    maxnodes = 2;
    std::string path = testing::TempDir() + "recentre_transcript_" + std::to_string(getpid());
    transcript_open(path.c_str());
    centernodes(); // the centre of the first two cells: column 10, row 10
    transcript_close();
    std::string text = read_file(path);
    std::remove(path.c_str());
    EXPECT_EQ(listed(), (std::vector<Cell>{{29, 22}, {30, 22}}));
    EXPECT_EQ(occupied(), (std::vector<Cell>{{29, 22}, {30, 22}, {31, 22}, {32, 22}}));
    EXPECT_EQ(nodecount, 2);
    const std::string error = "at 1 1\nprint \"\\n\\t**** Error in checknodes ****\\n\"\n";
    EXPECT_EQ(text, error + error);
}

} // namespace
