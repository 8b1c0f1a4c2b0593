// Random-walk carver: every branch of one step with scripted draws (the opening table with its
// equality cases, border cells, stray side bytes, extreme chances), the order and number of
// draws, searchnodes and expandnodes with their progress messages, and nextrandom's fallback.
#include <gtest/gtest.h>

#include "program.h"

#include "mazecells.h"

#include "recording.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/harness/transcript.h"
#include "platform/pc/crand.h"

namespace {

constexpr int16_t SENTINEL = 12345;
const char* const BLANKS = "                      "; // 22 spaces

// The draw that gives exactly the fraction value / 32767.
double fraction(int16_t value) {
    return value / 32767.0;
}

// Queues the draws and a sentinel behind them, so that a test can see how many were taken.
void script(std::vector<int16_t> values) {
    values.push_back(SENTINEL);
    random_script(values.data(), static_cast<int16_t>(values.size()));
}

class CarverTest : public testing::Test {
  protected:
    void SetUp() override {
        start_program();
        crand_seed(1);
    }
    void TearDown() override {
        transcript_close();
        carver_reset();
        maze_reset();
    }
};

struct StepCase {
    const char* name;
    int16_t x, y, heading;
    uint8_t left;               // the code of the left side before the step
    std::vector<int16_t> draws; // all of them must be taken
    double wall, door, arch;
    int16_t expected_x, expected_y, expected_heading;
    uint8_t expected_left;   // the left side (of the start cell) afterwards
    uint8_t expected_facing; // the side across the boundary afterwards (start cell at an edge)
};

TEST_F(CarverTest, OneStepActsOnTheLeftSide) {
    // Heading north, the left side is west: the neighbour across it is (x - 1, y), whose
    // facing side is east.
    const StepCase cases[] = {
        {"wall turns right",
         10,
         10,
         NORTH,
         SIDE_WALL,
         {},
         0.47,
         0.75,
         0.60,
         10,
         10,
         EAST,
         SIDE_WALL,
         SIDE_UNSET},
        {"new wall, one side only",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {15401},
         0.47,
         0.75,
         0.60,
         10,
         10,
         EAST,
         SIDE_WALL,
         SIDE_UNSET},
        {"f just below the wall chance opens",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {15400, 30000},
         0.47,
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_DOOR,
         SIDE_DOOR},
        {"f equal to the wall chance opens",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {16000, 30000},
         fraction(16000),
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_DOOR,
         SIDE_DOOR},
        {"g above door: door",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 24576},
         0.47,
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_DOOR,
         SIDE_DOOR},
        {"g between arch and door: arch",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 22000},
         0.47,
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_ARCH,
         SIDE_ARCH},
        {"g below arch: open",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 0},
         0.47,
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_OPEN,
         SIDE_OPEN},
        {"g equal to door: wall on both sides, walker moves",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 24000},
         0.47,
         fraction(24000),
         0.60,
         9,
         10,
         WEST,
         SIDE_WALL,
         SIDE_WALL},
        {"g equal to arch: wall on both sides",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 20000},
         0.47,
         0.75,
         fraction(20000),
         9,
         10,
         WEST,
         SIDE_WALL,
         SIDE_WALL},
        {"door below arch, g between: open",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 19660},
         0.47,
         0.5,
         0.7,
         9,
         10,
         WEST,
         SIDE_OPEN,
         SIDE_OPEN},
        {"door below arch, g above arch: door",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 26000},
         0.47,
         0.5,
         0.7,
         9,
         10,
         WEST,
         SIDE_DOOR,
         SIDE_DOOR},
        {"wall chance 1.0 never walls",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {32767, 0},
         1.0,
         0.75,
         0.60,
         9,
         10,
         WEST,
         SIDE_OPEN,
         SIDE_OPEN},
        {"negative wall chance always walls",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0},
         -0.5,
         0.75,
         0.60,
         10,
         10,
         EAST,
         SIDE_WALL,
         SIDE_UNSET},
        {"door chance 1.0 and a draw of 1.0: wall, walker moves",
         10,
         10,
         NORTH,
         SIDE_UNSET,
         {0, 32767},
         0.47,
         1.0,
         0.60,
         9,
         10,
         WEST,
         SIDE_WALL,
         SIDE_WALL},
        {"existing door: through, heading from draw",
         10,
         10,
         NORTH,
         SIDE_DOOR,
         {5},
         0.47,
         0.75,
         0.60,
         9,
         10,
         (5 + WEST) % 4,
         SIDE_DOOR,
         SIDE_UNSET},
        {"existing arch, draw 32767",
         10,
         10,
         NORTH,
         SIDE_ARCH,
         {32767},
         0.47,
         0.75,
         0.60,
         9,
         10,
         (32767 + WEST) % 4,
         SIDE_ARCH,
         SIDE_UNSET},
        {"existing open, draw 2",
         10,
         10,
         NORTH,
         SIDE_OPEN,
         {2},
         0.47,
         0.75,
         0.60,
         9,
         10,
         (2 + WEST) % 4,
         SIDE_OPEN,
         SIDE_UNSET},
        {"side byte 9 becomes unset",
         10,
         10,
         NORTH,
         9,
         {},
         0.47,
         0.75,
         0.60,
         10,
         10,
         NORTH,
         SIDE_UNSET,
         SIDE_UNSET},
        {"side byte 255 becomes unset",
         10,
         10,
         NORTH,
         255,
         {},
         0.47,
         0.75,
         0.60,
         10,
         10,
         NORTH,
         SIDE_UNSET,
         SIDE_UNSET},
        {"side byte 5 becomes unset",
         10,
         10,
         NORTH,
         5,
         {},
         0.47,
         0.75,
         0.60,
         10,
         10,
         NORTH,
         SIDE_UNSET,
         SIDE_UNSET},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        carver_reset();
        wall_chance = c.wall;
        door_chance = c.door;
        arch_chance = c.arch;
        walk_x = c.x;
        walk_y = c.y;
        walk_dir = c.heading;
        int16_t left = static_cast<int16_t>((c.heading + 3) % 4);
        side_of(c.x, c.y, left) = c.left;
        script(c.draws);
        carvestep();
        EXPECT_EQ(walk_x, c.expected_x);
        EXPECT_EQ(walk_y, c.expected_y);
        EXPECT_EQ(walk_dir, c.expected_heading);
        EXPECT_EQ(side_of(c.x, c.y, left), c.expected_left);
        EXPECT_EQ(side_of(c.x - 1, c.y, EAST), c.expected_facing);
        EXPECT_EQ(nextrandom(), SENTINEL) << "a different number of draws was taken";
    }
}

TEST_F(CarverTest, EveryHeadingLooksLeftAndTurnsRight) {
    // A wall on the left: north to east, east to south, south to west, west to north.
    const int16_t right_of[4] = {EAST, SOUTH, WEST, NORTH};
    for (int16_t heading = NORTH; heading <= WEST; heading++) {
        SCOPED_TRACE(heading);
        maze_reset();
        walk_x = 20;
        walk_y = 20;
        walk_dir = heading;
        side_of(20, 20, (heading + 3) % 4) = SIDE_WALL;
        carvestep();
        EXPECT_EQ(walk_dir, right_of[heading]);
        EXPECT_EQ(walk_x, 20);
        EXPECT_EQ(walk_y, 20);
        EXPECT_EQ(sidesum(20, 20), SIDE_WALL);
    }
    // Opening the left side steps to the left and faces the way the walker moved.
    const int16_t to_x[4] = {19, 20, 21, 20};
    const int16_t to_y[4] = {20, 19, 20, 21};
    for (int16_t heading = NORTH; heading <= WEST; heading++) {
        SCOPED_TRACE(heading);
        maze_reset();
        walk_x = 20;
        walk_y = 20;
        walk_dir = heading;
        script({0, 0});
        carvestep();
        int16_t left = static_cast<int16_t>((heading + 3) % 4);
        EXPECT_EQ(walk_dir, left);
        EXPECT_EQ(walk_x, to_x[heading]);
        EXPECT_EQ(walk_y, to_y[heading]);
        EXPECT_EQ(side_of(20, 20, left), SIDE_OPEN);
        EXPECT_EQ(side_of(walk_x, walk_y, (left + 2) % 4), SIDE_OPEN);
    }
}

TEST_F(CarverTest, AnOutwardSideThatOpensGivesItsCodeAcrossTheCell) {
    struct Case {
        int16_t x, y, heading, outward, inward;
    } cases[] = {
        {0, 10, NORTH, WEST, EAST},
        {59, 10, SOUTH, EAST, WEST},
        {10, 0, EAST, NORTH, SOUTH},
        {10, 44, WEST, SOUTH, NORTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        maze_reset();
        walk_x = c.x;
        walk_y = c.y;
        walk_dir = c.heading;
        script({0, 22000}); // opens, as an arch
        carvestep();
        EXPECT_EQ(walk_x, c.x);
        EXPECT_EQ(walk_y, c.y);
        EXPECT_EQ(walk_dir, c.outward);
        EXPECT_EQ(side_of(c.x, c.y, c.outward), SIDE_ARCH);
        EXPECT_EQ(side_of(c.x, c.y, c.inward), SIDE_ARCH);
        EXPECT_EQ(nextrandom(), SENTINEL);
    }
}

TEST_F(CarverTest, ANegativeWallChanceWallsACellInFourRightTurns) {
    wall_chance = -0.01;
    walk_x = 30;
    walk_y = 30;
    walk_dir = NORTH;
    const int16_t headings[4] = {EAST, SOUTH, WEST, NORTH};
    for (int step = 0; step < 4; step++) {
        carvestep();
        EXPECT_EQ(walk_dir, headings[step]);
    }
    for (int16_t side = NORTH; side <= WEST; side++) {
        EXPECT_EQ(side_of(30, 30, side), SIDE_WALL);
    }
    EXPECT_EQ(side_of(29, 30, EAST), SIDE_UNSET);
    EXPECT_EQ(side_of(31, 30, WEST), SIDE_UNSET);
    EXPECT_EQ(walk_x, 30);
    EXPECT_EQ(walk_y, 30);
}

TEST_F(CarverTest, NextrandomFallsBackToTheGenerator) {
    crand_seed(7);
    int16_t first = crand_next();
    int16_t second = crand_next();
    crand_seed(7);
    const int16_t values[] = {3, 32767};
    random_script(values, 2);
    EXPECT_EQ(nextrandom(), 3);
    EXPECT_EQ(nextrandom(), 32767);
    EXPECT_EQ(nextrandom(), first);
    EXPECT_EQ(nextrandom(), second);
    carver_reset(); // drops a script that was not used up
    random_script(values, 1);
    carver_reset();
    crand_seed(7);
    EXPECT_EQ(nextrandom(), first);
    EXPECT_EQ(wall_chance, 0.47);
    EXPECT_EQ(door_chance, 0.75);
    EXPECT_EQ(arch_chance, 0.60);
}

TEST_F(CarverTest, SearchnodesFindsTheFirstUndecidedSideInSlotOrder) {
    struct Case {
        const char* name;
        int16_t unset_side; // the first unset side of the second listed cell
        int16_t expected_heading;
    } cases[] = {
        {"north", NORTH, WEST},
        {"east", EAST, NORTH},
        {"south", SOUTH, EAST},
        {"west", WEST, SOUTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        // Slot 0: fully decided; slot 1: the find; slot 2: undecided too, but later.
        for (int16_t side = NORTH; side <= WEST; side++) {
            side_of(4, 4, side) = SIDE_WALL;
            side_of(7, 2, side) = side < c.unset_side ? SIDE_OPEN : SIDE_DOOR;
        }
        side_of(7, 2, c.unset_side) = SIDE_UNSET;
        listcell(4, 4);
        listcell(7, 2);
        listcell(1, 1);
        walk_x = 50;
        walk_y = 40;
        walk_dir = NORTH;
        Recording recording;
        EXPECT_EQ(searchnodes(), -1);
        EXPECT_EQ(walk_x, 7);
        EXPECT_EQ(walk_y, 2);
        EXPECT_EQ(walk_dir, c.expected_heading);
        EXPECT_EQ(recording.text(), std::string("at 11 1\nprint \"In searchnodes()....\\n\"\n"
                                                "at 11 1\nprint \"") +
                                        BLANKS + "\"\n");
    }
}

TEST_F(CarverTest, SearchnodesFindsNothingOutsideTheBound) {
    struct Case {
        const char* name;
        int16_t bound;
        int16_t listed;
    } cases[] = {
        {"empty list", NODES_NOT_GIVEN, 0},  {"bound 0", 0, 3},
        {"bound negative", -4, 3},           {"undecided cell beyond the bound", 2, 3},
        {"all decided", NODES_NOT_GIVEN, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        for (int16_t i = 0; i < c.listed; i++) {
            // The first two cells are decided all round, the third has an unset side.
            for (int16_t side = NORTH; side <= WEST; side++) {
                side_of(i, 0, side) = i < 2 ? SIDE_WALL : SIDE_UNSET;
            }
            listcell(i, 0);
        }
        maxnodes = c.bound;
        walk_x = 9;
        walk_y = 9;
        walk_dir = SOUTH;
        Recording recording;
        EXPECT_EQ(searchnodes(), 0);
        EXPECT_EQ(walk_x, 9);
        EXPECT_EQ(walk_y, 9);
        EXPECT_EQ(walk_dir, SOUTH);
        EXPECT_EQ(recording.text(), std::string("at 11 1\nprint \"In searchnodes()....\\n\"\n"
                                                "at 11 1\nprint \"") +
                                        BLANKS + "\"\n");
    }
}

TEST_F(CarverTest, ExpandnodesReopensTheWallsOfARowEnd) {
    // Row 3 holds only (5, 3) and (40, 3): entries 6 and 7.
    side_of(5, 3, NORTH) = SIDE_WALL;
    side_of(5, 3, EAST) = SIDE_DOOR;
    side_of(5, 3, SOUTH) = SIDE_WALL;
    side_of(5, 3, WEST) = SIDE_ARCH;
    side_of(40, 3, NORTH) = SIDE_WALL;
    side_of(40, 3, WEST) = SIDE_WALL;
    side_of(6, 3, WEST) = SIDE_UNSET;
    walk_x = 0;
    walk_y = 0;
    // 0 and 8 miss, 96 is 6 mod 90, then the heading draw 7 gives west.
    script({0, 8, 96, 7});
    Recording recording;
    expandnodes();
    EXPECT_EQ(walk_x, 5);
    EXPECT_EQ(walk_y, 3);
    EXPECT_EQ(walk_dir, WEST);
    EXPECT_EQ(side_of(5, 3, NORTH), SIDE_UNSET);
    EXPECT_EQ(side_of(5, 3, EAST), SIDE_DOOR);
    EXPECT_EQ(side_of(5, 3, SOUTH), SIDE_UNSET);
    EXPECT_EQ(side_of(5, 3, WEST), SIDE_ARCH);
    EXPECT_EQ(side_of(40, 3, NORTH), SIDE_WALL);
    EXPECT_EQ(side_of(40, 3, WEST), SIDE_WALL);
    EXPECT_EQ(nextrandom(), SENTINEL);
    EXPECT_EQ(recording.text(),
              std::string("at 12 1\nprint \"In expandnodes()......\"\nat 12 1\nprint \"") + BLANKS +
                  "\"\n");

    script({7, 0});
    expandnodes();
    EXPECT_EQ(walk_x, 40);
    EXPECT_EQ(walk_y, 3);
    EXPECT_EQ(walk_dir, NORTH);
    EXPECT_EQ(sidesum(40, 3), 0);
}

TEST_F(CarverTest, ARowWithOneOccupiedCellHasOneEntry) {
    struct Case {
        int16_t column;
    } cases[] = {{0}, {31}, {58}, {59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        maze_reset();
        side_of(c.column, 44, SOUTH) = SIDE_WALL;
        // Entry 89 (the right end of row 44) stays empty; entry 88 is the cell.
        script({89, 89, 88, 2});
        expandnodes();
        EXPECT_EQ(walk_x, c.column);
        EXPECT_EQ(walk_y, 44);
        EXPECT_EQ(walk_dir, SOUTH);
        EXPECT_EQ(side_of(c.column, 44, SOUTH), SIDE_UNSET);
        EXPECT_EQ(nextrandom(), SENTINEL);
    }
    // Two cells of the row, the rightmost at column 59: entry 89 is filled.
    maze_reset();
    side_of(0, 44, NORTH) = SIDE_OPEN;
    side_of(59, 44, NORTH) = SIDE_WALL;
    script({89, 1});
    expandnodes();
    EXPECT_EQ(walk_x, 59);
    EXPECT_EQ(walk_dir, EAST);
    EXPECT_EQ(nextrandom(), SENTINEL);
}

TEST_F(CarverTest, ExpandnodesOnAnEmptyGridLeavesTheWalker) {
    walk_x = 12;
    walk_y = 13;
    walk_dir = EAST;
    script({});
    expandnodes();
    EXPECT_EQ(walk_x, 12);
    EXPECT_EQ(walk_y, 13);
    EXPECT_EQ(walk_dir, EAST);
    EXPECT_EQ(nextrandom(), SENTINEL);
}

TEST_F(CarverTest, SeedOneCarvesTheReferenceMaze) {
    // The command line's carve, from seed 1 with the default chances to 1900 cells. A
    // reference carve made independently from the same rules took 358,555 steps with 627 calls
    // of searchnodes and 220 of expandnodes, and listed the cells in the order whose checksum
    // stands below: any change in the order or number of draws gives another maze.
    ASSERT_EQ(carve_model(1, 1900), 0);
    EXPECT_EQ(nodecount, 1900);
    uint32_t order = 2166136261u; // FNV-1a over the listed cells' numbers, slot by slot
    uint32_t sides = 2166136261u; // and over the side codes of the whole grid
    for (int i = 0; i < 1900; i++) {
        order = (order ^ static_cast<uint16_t>(node_list[i])) * 16777619u;
    }
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            for (int16_t s = NORTH; s <= WEST; s++) {
                sides = (sides ^ side_of(x, y, s)) * 16777619u;
            }
        }
    }
    EXPECT_EQ(order, 2663319139u);
    EXPECT_EQ(sides, 2565186233u);
    EXPECT_EQ(node_list[950], 627);
    EXPECT_EQ(node_list[1899], 672);
    EXPECT_EQ(node_list[0], 28 * 60 + 32);
    // Every listed cell lies in the grid and is listed once.
    std::vector<bool> seen(MAXNODES, false);
    for (int i = 0; i < 1900; i++) {
        ASSERT_GE(node_list[i], 0);
        ASSERT_LT(node_list[i], MAXNODES);
        EXPECT_FALSE(seen[node_list[i]]);
        seen[node_list[i]] = true;
    }
    EXPECT_EQ(node_list[1900], NODE_EMPTY);
}

} // namespace
