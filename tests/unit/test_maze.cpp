// Maze model: the in-grid test, side sums, the walker's clamps, listing cells under every
// maxnodes bound, clearing, and the indexed checknodes checked against the literal scan over
// random sequences of listing, bounds, clears, reloads and recentring.
#include <gtest/gtest.h>

#include "program.h"

#include "mazecells.h"

#include "recording.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "display/screen.h"
#include "files/mazefile.h"
#include "model/carver.h"
#include "model/maze.h"
#include "model/recentre.h"
#include "platform/harness/transcript.h"
#include "platform/pc/crand.h"

namespace {

const char* const LIST_ERROR = "\\n\\t**** Error in checknodes ****\\n";

// Counts slots up to the first empty one, so entries behind a gap would not be counted. The range
// check stands before the read, so a list with no empty slot stops at NODE_SLOTS instead of
// reading past the array.
int filledslots() {
    int filled = 0;
    while (filled < NODE_SLOTS && node_list[filled] != NODE_EMPTY) {
        filled++;
    }
    return filled;
}

// The parameter chooses how checknodes looks a cell up: true for the literal scan, false for the
// index. The expectations are shared, so a case that passes under one value and fails under the
// other shows that the two lookups differ.
class MazeTest : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        start_program();
        crand_seed(1);
        maze_use_literal_scan(GetParam());
    }
    void TearDown() override {
        transcript_close();
        // The choice of scan and the model live outside the fixture, so both are put back here.
        // Otherwise the next test in the process would start with this one's lookup and cells.
        maze_use_literal_scan(false);
        maze_reset();
    }
};

INSTANTIATE_TEST_SUITE_P(BothScans, MazeTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Literal" : "Indexed";
                         });

// The results are -1 for inside and 0 for outside, not 1 and 0. Column 59 and row 44 are the last
// inside, 60 and 45 the first outside, and the int16_t extremes check that no arithmetic wraps
// back into the grid.
TEST(MazeModel, IngridAcceptsExactlyTheGrid) {
    struct Case {
        int16_t x, y, expected;
    } cases[] = {
        {0, 0, -1}, {59, 44, -1}, {59, 0, -1}, {0, 44, -1},    {60, 0, 0},    {-1, 0, 0},
        {0, 45, 0}, {0, -1, 0},   {60, 45, 0}, {-32768, 0, 0}, {32767, 0, 0}, {30, 22, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(ingrid(c.x, c.y), c.expected);
    }
}

// Read as signed bytes, the single 255 would give -1 and four of them -4. The expected 255 and
// 1020 hold only if the bytes are unsigned and the sum is wider than a byte.
TEST(MazeModel, SidesumAddsTheFourBytesUnsigned) {
    maze_reset();
    struct Case {
        int16_t x, y;
        uint8_t sides[4];
        int16_t expected;
    } cases[] = {
        {5, 5, {4, 4, 4, 4}, 16},           {0, 0, {0, 0, 0, 0}, 0},
        {0, 10, {0, 0, 0, 1}, 1},      // only the outward west side of column 0
        {59, 44, {0, 255, 0, 0}, 255}, // a file's byte above 4
        {7, 7, {255, 255, 255, 255}, 1020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        for (int16_t s = 0; s < 4; s++) {
            side_of(c.x, c.y, s) = c.sides[s];
        }
        EXPECT_EQ(sidesum(c.x, c.y), c.expected);
    }
}

// At an edge the step is dropped and the walker stays, as with (0, 5) going WEST. A direction
// outside the four, here 4 and -1, also leaves it where it is.
TEST(MazeModel, MovewalkerStepsAndClampsAtTheEdges) {
    struct Case {
        int16_t x, y, direction, expected_x, expected_y;
    } cases[] = {
        {10, 10, NORTH, 10, 9}, {10, 10, EAST, 11, 10}, {10, 10, SOUTH, 10, 11},
        {10, 10, WEST, 9, 10},  {0, 5, WEST, 0, 5},     {5, 44, SOUTH, 5, 44},
        {5, 0, NORTH, 5, 0},    {59, 5, EAST, 59, 5},   {0, 0, NORTH, 0, 0},
        {59, 44, EAST, 59, 44}, {10, 10, 4, 10, 10},    {10, 10, -1, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") d=" << c.direction);
        maze_reset();
        walk_x = c.x;
        walk_y = c.y;
        // Facing SOUTH while the argument varies shows that the step follows the argument: (10,
        // 10) with NORTH must end at (10, 9). The later check shows that the facing itself is left
        // alone.
        walk_dir = SOUTH;
        movewalker(c.direction);
        EXPECT_EQ(walk_x, c.expected_x);
        EXPECT_EQ(walk_y, c.expected_y);
        EXPECT_EQ(walk_dir, SOUTH);
    }
}

// The grid, list, bound and direction are first moved off their start values, so the checks on
// them cannot pass merely because nothing had changed.
TEST(MazeModel, ResetGivesTheStartState) {
    side_of(3, 4, EAST) = SIDE_DOOR;
    listcell(3, 4);
    maxnodes = 12;
    walk_dir = WEST;
    maze_reset();
    EXPECT_EQ(sidesum(3, 4), 0);
    EXPECT_EQ(filledslots(), 0);
    EXPECT_EQ(nodecount, 0);
    EXPECT_EQ(maxnodes, NODES_NOT_GIVEN);
    EXPECT_EQ(walk_x, 0);
    EXPECT_EQ(walk_y, 0);
    EXPECT_EQ(walk_dir, NORTH);
}

// A new cell goes into the first empty slot, not the slot numbered by nodecount. After clearmaze
// the list is empty while nodecount still says 2, so the caller has to zero the count to bring the
// two together again.
TEST_P(MazeTest, FirstCellAfterAClearLandsInSlotZero) {
    listcell(1, 1);
    listcell(2, 1);
    side_of(2, 1, NORTH) = SIDE_WALL;
    walk_x = 7;
    walk_y = 8;
    walk_dir = EAST;
    maxnodes = 300;
    clearmaze();
    // clearmaze leaves the count, the bound and the walker alone.
    EXPECT_EQ(nodecount, 2);
    EXPECT_EQ(maxnodes, 300);
    EXPECT_EQ(walk_x, 7);
    EXPECT_EQ(walk_y, 8);
    EXPECT_EQ(walk_dir, EAST);
    EXPECT_EQ(sidesum(2, 1), 0);
    for (int16_t slot : node_list) {
        ASSERT_EQ(slot, NODE_EMPTY);
    }
    nodecount = 0; // as the driver's restart does
    listcell(2, 1);
    // A slot holds row * 60 + column, so (2, 1) is stored as 62 and (1, 1) as 61.
    EXPECT_EQ(node_list[0], 1 * 60 + 2);
    EXPECT_EQ(nodecount, 1);
    listcell(1, 1);
    EXPECT_EQ(node_list[1], 1 * 60 + 1);
}

TEST_P(MazeTest, ListingAgainChangesNothingAndPrintsNothing) {
    listcell(4, 2);
    listcell(5, 2);
    // Recording starts after both cells are listed, so the empty text speaks for the repeated
    // calls alone.
    Recording recording;
    listcell(4, 2);
    listcell(5, 2);
    EXPECT_EQ(recording.text(), "");
    EXPECT_EQ(nodecount, 2);
    EXPECT_EQ(node_list[0], 2 * 60 + 4);
    EXPECT_EQ(node_list[1], 2 * 60 + 5);
    EXPECT_EQ(node_list[2], NODE_EMPTY);
}

// With no slot inside the bound, a cell can be neither found nor added. The refusal is not
// remembered, so the second call for (32, 28) prints its message again and three calls give three
// messages.
TEST_P(MazeTest, ABoundOfZeroOrLessRefusesEveryCellEveryTime) {
    for (int16_t bound : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
        SCOPED_TRACE(bound);
        maze_reset();
        maze_use_literal_scan(GetParam());
        maxnodes = bound;
        Recording recording;
        listcell(32, 28);
        listcell(32, 28);
        listcell(0, 0);
        EXPECT_EQ(nodecount, 0);
        EXPECT_EQ(filledslots(), 0);
        // At row 1, column 1: the message itself starts on row 2 after a tab.
        std::string once = std::string("at 1 1\nprint \"") + LIST_ERROR + "\"\n";
        EXPECT_EQ(recording.text(), once + once + once);
    }
}

// Cells 0 to 4 of row 0 take slots 0 to 4, which uses up the bound of 5. The sixth cell must print
// one message and leave count and list as they were.
TEST_P(MazeTest, AFullBoundRefusesANewCellAndKeepsTheList) {
    maxnodes = 5;
    for (int16_t x = 0; x < 5; x++) {
        listcell(x, 0);
    }
    Recording recording;
    listcell(5, 0);
    EXPECT_EQ(count_of(recording.text(), LIST_ERROR), 1);
    EXPECT_EQ(nodecount, 5);
    EXPECT_EQ(filledslots(), 5);
}

// Lowering maxnodes does not cut the list: eight cells stay stored while lookups see four slots. A
// cell in slot 6 is then refused as if it were new, but it must not be stored twice.
TEST_P(MazeTest, ABoundBelowTheCountSeesOnlyTheFirstSlots) {
    for (int16_t x = 0; x < 8; x++) {
        listcell(x, 3);
    }
    maxnodes = 4;
    {
        Recording recording;
        listcell(2, 3); // slot 2: within the bound, found
        EXPECT_EQ(count_of(recording.text(), LIST_ERROR), 0);
    }
    {
        Recording recording;
        listcell(6, 3); // slot 6: beyond the bound, not found, and no free slot seen
        listcell(9, 9); // a new cell: the first four slots are all taken
        EXPECT_EQ(count_of(recording.text(), LIST_ERROR), 2);
    }
    EXPECT_EQ(nodecount, 8);
    EXPECT_EQ(filledslots(), 8);
    maxnodes = 9;
    listcell(6, 3); // now within the bound
    listcell(9, 9); // the first empty slot, 8, lies within it
    EXPECT_EQ(nodecount, 9);
    EXPECT_EQ(node_list[8], 9 * 60 + 9);
}

// The grid has 60 * 45 = 2700 cells, so bounds of 2700 and above let the whole grid in. The slot
// after the last cell has to stay empty even when the bound reaches past the array.
TEST_P(MazeTest, AllCellsListedUnderAnyLargeBoundKeepTheEndMark) {
    for (int16_t bound : {int16_t{2700}, int16_t{2701}, int16_t{2702}, int16_t{32767}}) {
        SCOPED_TRACE(bound);
        maze_reset();
        maze_use_literal_scan(GetParam());
        maxnodes = bound;
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            for (int16_t x = 0; x < GRID_COLUMNS; x++) {
                listcell(x, y);
            }
        }
        ASSERT_EQ(nodecount, 2700);
        Recording recording;
        // The second pass takes the rows from the bottom up, so cells are looked up in another
        // order than their slots.
        for (int16_t y = GRID_ROWS - 1; y >= 0; y--) {
            for (int16_t x = 0; x < GRID_COLUMNS; x++) {
                listcell(x, y);
            }
        }
        EXPECT_EQ(recording.text(), "");
        EXPECT_EQ(nodecount, 2700);
        EXPECT_EQ(node_list[MAXNODES], NODE_EMPTY);
        // Listing row by row puts cell number n into slot n, so the last cell, (59, 44), is 44 *
        // 60 + 59 = 2699 in slot 2699.
        EXPECT_EQ(node_list[2699], 2699);
    }
}

// The counterpart of clearmaze: the count goes back to 0 and the sides stay, where clearmaze wipes
// the sides and leaves the count.
TEST_P(MazeTest, EmptynodelistEmptiesTheListButNotTheGrid) {
    side_of(9, 9, SOUTH) = SIDE_OPEN;
    listcell(9, 9);
    listcell(10, 9);
    empty_node_list();
    EXPECT_EQ(nodecount, 0);
    EXPECT_EQ(filledslots(), 0);
    EXPECT_EQ(side_of(9, 9, SOUTH), SIDE_OPEN);
    listcell(10, 9);
    EXPECT_EQ(node_list[0], 9 * 60 + 10);
    EXPECT_EQ(nodecount, 1);
}

TEST_P(MazeTest, ACellListedByHandIsStillFound) {
    // The list written directly, as code that empties or fills it by hand would: the
    // lookup must follow the list, not a stale picture of it.
    listcell(1, 0);
    listcell(2, 0);
    for (int16_t& slot : node_list) {
        slot = NODE_EMPTY;
    }
    // Cell 2 keeps its slot 1 and cell 1 is gone, although both went through listcell before. The
    // first call below must therefore find its cell, and the second must add cell 1 in slot 2.
    node_list[0] = 5;
    node_list[1] = 2;
    nodecount = 2;
    listcell(2, 0);
    listcell(1, 0);
    EXPECT_EQ(nodecount, 3);
    EXPECT_EQ(node_list[0], 5);
    EXPECT_EQ(node_list[1], 2);
    EXPECT_EQ(node_list[2], 1);
    EXPECT_EQ(node_list[3], NODE_EMPTY);
}

// The differential test: the same sequence of operations run once with the literal scan and
// once with the index, compared after every step: the whole list, the count, the walker and
// the number of error messages printed.
struct Snapshot {
    std::array<int16_t, NODE_SLOTS> list;
    int16_t count;
    int16_t x;
    int16_t y;
    int errors;
    // The defaulted comparison covers each member, so a field added to the struct is compared
    // without further work.
    bool operator==(const Snapshot&) const = default;
};

class Differential {
  public:
    explicit Differential(const std::string& maze_file) : maze_file_(maze_file) {}

    // Resets all the state that the operations touch before seeding, so two runs with one seed
    // start alike. Both generators then give the same choices, and a difference between the
    // snapshots can come only from the lookup.
    std::vector<Snapshot> run(bool literal, uint32_t seed, int steps) {
        screen_reset();
        maze_reset();
        carver_reset();
        recentre_reset();
        mazefile_reset();
        crand_seed(static_cast<uint16_t>(seed));
        maze_use_literal_scan(literal);
        std::mt19937 choose(seed);
        std::vector<Snapshot> snapshots;
        for (int step = 0; step < steps; step++) {
            // A fresh recording for each step ties the error count to that step instead of adding
            // it up over the run.
            Recording recording;
            operation(choose);
            snapshots.push_back(snapshot(count_of(recording.text(), LIST_ERROR)));
        }
        return snapshots;
    }

  private:
    static int pick(std::mt19937& choose, int limit) {
        return static_cast<int>(choose() % static_cast<uint32_t>(limit));
    }

    // One draw from 0 to 99 picks the kind: 55 in 100 check a cell, 20 change the bound, 10 carve,
    // 4 read the file, 4 recentre and 7 empty or clear. Both runs must draw equally often here, or
    // their sequences would part.
    void operation(std::mt19937& choose) {
        int kind = pick(choose, 100);
        if (kind < 55) {
            // Mostly a small corner of the grid, so that cells come up again.
            bool corner = pick(choose, 4) != 0;
            walk_x = static_cast<int16_t>(pick(choose, corner ? 8 : GRID_COLUMNS));
            walk_y = static_cast<int16_t>(pick(choose, corner ? 6 : GRID_ROWS));
            checknodes();
        } else if (kind < 75) {
            // The bounds sit on both sides of the current count and of the grid's 2700 cells. The
            // last entry draws a number even when another entry is picked, so the generator moves
            // on equally. The 12 below must match the number of entries.
            const int16_t bounds[] = {-3,        0,
                                      1,         static_cast<int16_t>(nodecount - 1),
                                      nodecount, static_cast<int16_t>(nodecount + 1),
                                      2699,      2700,
                                      2701,      2702,
                                      32767,     static_cast<int16_t>(pick(choose, 60))};
            maxnodes = bounds[pick(choose, 12)];
        } else if (kind < 85) {
            // A burst of carving, as the generation loop runs it.
            for (int i = 0; i < 40; i++) {
                carvestep();
                checknodes();
            }
        } else if (kind < 89) {
            readnodes(maze_file_.c_str());
        } else if (kind < 93) {
            centernodes();
        } else if (kind < 96) {
            empty_node_list();
        } else if (kind < 98) {
            clearmaze();
            nodecount = 0;
        } else {
            // Without zeroing nodecount, the count and the empty list disagree, and both lookups
            // must cope with that state in the same way.
            clearmaze();
        }
    }

    static Snapshot snapshot(int errors) {
        Snapshot s;
        for (int i = 0; i < NODE_SLOTS; i++) {
            s.list[i] = node_list[i];
        }
        s.count = nodecount;
        s.x = walk_x;
        s.y = walk_y;
        s.errors = errors;
        return s;
    }

    std::string maze_file_;
};

TEST(MazeDifferential, IndexAgreesWithTheLiteralScan) {
    // The process id keeps test programs running side by side from sharing one file.
    std::string path = testing::TempDir() + "maze_differential_" + std::to_string(getpid());
    {
        std::ofstream out(path, std::ios::binary);
        // 24 columns by 7 rows (10, 13, up to 28) give 168 records.
        for (int x = 20; x < 44; x++) {
            for (int y = 10; y < 30; y += 3) {
                out << x << ' ' << y << " 1 2 3 4\r\n";
            }
        }
    }
    Differential differential(path);
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u, 65535u}) {
        SCOPED_TRACE(seed);
        std::vector<Snapshot> literal = differential.run(true, seed, 600);
        std::vector<Snapshot> indexed = differential.run(false, seed, 600);
        ASSERT_EQ(literal.size(), indexed.size());
        int errors = 0;
        for (size_t step = 0; step < literal.size(); step++) {
            ASSERT_TRUE(literal[step] == indexed[step]) << "first difference at step " << step;
            errors += literal[step].errors;
        }
        EXPECT_GT(errors, 0); // the sequences do reach the refusing bounds
    }
    std::remove(path.c_str());
    maze_use_literal_scan(false);
    maze_reset();
}

// 20000 random picks over 2700 cells bring the list near its limit, where the sequences of 600
// steps seldom go.
TEST(MazeDifferential, FillingTheWholeGridAgrees) {
    std::vector<Snapshot> runs[2];
    std::array<int16_t, NODE_SLOTS> lists[2];
    for (int literal = 0; literal < 2; literal++) {
        maze_reset();
        screen_reset();
        maze_use_literal_scan(literal == 1);
        std::mt19937 choose(9);
        for (int step = 0; step < 20000; step++) {
            walk_x = static_cast<int16_t>(choose() % GRID_COLUMNS);
            walk_y = static_cast<int16_t>(choose() % GRID_ROWS);
            // At steps 999, 1999 and so on the bound becomes 2690 to 2709, on either side of 2700.
            // The extra draw falls on the same steps in both runs.
            if (step % 1000 == 999) {
                maxnodes = static_cast<int16_t>(2690 + choose() % 20);
            }
            checknodes();
            // Zeroing the struct matters: just one list element is set below, and the comparison
            // reads the whole array.
            Snapshot s{};
            s.count = nodecount;
            s.x = walk_x;
            s.y = walk_y;
            // The first element carries the filled length instead of a cell. The real contents are
            // compared once, from the copies made after the loop.
            s.list[0] = static_cast<int16_t>(filledslots());
            runs[literal].push_back(s);
        }
        EXPECT_EQ(node_list[MAXNODES], NODE_EMPTY);
        for (int i = 0; i < NODE_SLOTS; i++) {
            lists[literal][i] = node_list[i];
        }
    }
    EXPECT_EQ(lists[0], lists[1]);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    maze_use_literal_scan(false);
    for (size_t step = 0; step < runs[0].size(); step++) {
        ASSERT_TRUE(runs[0][step] == runs[1][step]) << "first difference at step " << step;
    }
    maze_reset();
}

} // namespace
