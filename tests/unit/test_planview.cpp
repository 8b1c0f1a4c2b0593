// Plan view: the side figures pixel by pixel, the whole plan on small mazes (list order,
// shared lines, the grid's edges, the unset-to-wall rule) and the status line.
#include <gtest/gtest.h>

#include "program.h"

#include "screen_text.h"

#include "mazecells.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "model/maze.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

namespace {

// BLACK does double duty: it is the background and the mark for an untouched pixel, so the tests
// can count drawn pixels as the ones that are not BLACK.
constexpr uint8_t BLACK = 0;
constexpr uint8_t RED = 4;
constexpr uint8_t LIGHT_GREY = 7;
constexpr uint8_t DARK_GREY = 8;
constexpr uint8_t LIGHT_BLUE = 9;
constexpr uint8_t YELLOW = 14;

// The row comes first in vga.pixels, and there is no range check: x has to stay within 0..639 and
// y within 0..479.
uint8_t pixel(int x, int y) {
    return vga.pixels[y][x];
}

// Neighbouring cells share a line: with the plan's left edge at 40 and cells 10 apart, cellx(10) +
// 10 and cellx(11) are both 150.
int16_t cellx(int16_t column) {
    return PLAN_LEFT + CELL_SIZE * column;
}

int16_t celly(int16_t row) {
    return PLAN_TOP + CELL_SIZE * row;
}

// A figure as 11 text rows of 11 characters, (dx, dy) from the cell's top-left pixel:
// '.' untouched, '#' light grey, 'b' light blue, 'r' red, 'y' yellow.
using Figure = std::vector<std::string>;

// '.' falls to the default and is expected as BLACK, which holds only while the screen was clear
// before the figure was drawn.
uint8_t figurecolor(char mark) {
    switch (mark) {
    case '#':
        return LIGHT_GREY;
    case 'b':
        return LIGHT_BLUE;
    case 'r':
        return RED;
    case 'y':
        return YELLOW;
    default:
        return BLACK;
    }
}

// The north figure turned onto another side: the line along the top becomes the east line
// (x + 10), the south line (y + 10) or the west line, its inside following it.
Figure turnfigure(const Figure& north, int16_t side) {
    // Each figure passed in is the same read from left or right, so the turns below need not tell
    // a rotation from a mirror image.
    Figure turned(11, std::string(11, '.'));
    for (int dy = 0; dy <= 10; dy++) {
        for (int dx = 0; dx <= 10; dx++) {
            char mark = north[dy][dx];
            switch (side) {
            case NORTH:
                turned[dy][dx] = mark;
                break;
            case EAST:
                // Depth below the top line becomes depth to the left of the east line: a door mark
                // at row 1, columns 3..7 goes to column 9, rows 3..7.
                turned[dx][10 - dy] = mark;
                break;
            case SOUTH:
                // Only the rows are reversed, so the inner row 1 becomes row 9, just above the
                // south line at 10.
                turned[10 - dy][dx] = mark;
                break;
            // WEST ends here. Rows and columns change places, which puts the top line in column 0
            // and the inner row 1 in column 1.
            default:
                turned[dx][dy] = mark;
                break;
            }
        }
    }
    return turned;
}

const Figure NORTH_WALL = {
    "###########", "...........", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........", "...........",
};
const Figure NORTH_DOOR = {
    "###bbbbb###", "...bbbbb...", "...........", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........", "...........",
};
// The arch reaches two rows into the cell: row 1 has a gap at column 5, and row 2 keeps only the
// two feet at columns 3 and 7.
const Figure NORTH_ARCH = {
    "###rrrrr###", "...rr.rr...", "...r...r...", "...........", "...........", "...........",
    "...........", "...........", "...........", "...........", "...........",
};
// Indexed by side, from NORTH to WEST. These are not turns of one figure: the north and west ones
// cover their own line, while the east and south ones leave the line at offset 10 untouched except
// at its two ends.
const Figure OPEN_FIGURES[4] = {
    {"yyyyyyyyyyy", ".yyyyyyyyy.", ".yyyyyyyyy.", "...........", "...........", "...........",
     "...........", "...........", "...........", "...........", "..........."},
    {"..........y", "........yy.", "........yy.", "........yy.", "........yy.", "........yy.",
     "........yy.", "........yy.", "........yy.", "........yy.", "..........y"},
    {"...........", "...........", "...........", "...........", "...........", "...........",
     "...........", "...........", "yyyyyyyyyy.", "yyyyyyyyyy.", "y.........y"},
    {"y..........", "yyy........", "yyy........", "yyy........", "yyy........", "yyy........",
     "yyy........", "yyy........", "yyy........", "yyy........", "y.........."},
};

class PlanViewTest : public ::testing::Test {
  protected:
    // The maze, the node count and the screen are globals, so each test starts the program afresh
    // instead of taking over what the test before it left.
    void SetUp() override { start_program(); }
};

TEST_F(PlanViewTest, SideFiguresOnAllFourSides) {
    // The order must match names below, because kind is also used as the index into it.
    enum Kind { WALL, DOOR, ARCH, OPEN };
    const char* names[] = {"wall", "door", "arch", "open"};
    const int16_t x = cellx(20);
    const int16_t y = celly(20);
    for (int kind = WALL; kind <= OPEN; kind++) {
        for (int16_t side = NORTH; side <= WEST; side++) {
            SCOPED_TRACE(std::string(names[kind]) + " on side " + std::to_string(side));
            // The screen must be black again before each of the 16 figures, or the count over the
            // whole screen would include the figure before.
            set_graphics_mode();
            Figure expected;
            switch (kind) {
            case WALL:
                drawwall(x, y, side);
                expected = turnfigure(NORTH_WALL, side);
                break;
            case DOOR:
                drawdoor(x, y, side);
                expected = turnfigure(NORTH_DOOR, side);
                break;
            case ARCH:
                drawarch(x, y, side);
                expected = turnfigure(NORTH_ARCH, side);
                break;
            default:
                drawopen(x, y, side);
                // drawopen is checked against its own table, since turnfigure cannot derive the
                // four open figures from the north one.
                expected = OPEN_FIGURES[side];
                break;
            }
            int drawn = 0;
            for (int dy = 0; dy <= 10; dy++) {
                for (int dx = 0; dx <= 10; dx++) {
                    uint8_t want = figurecolor(expected[dy][dx]);
                    EXPECT_EQ(pixel(x + dx, y + dy), want) << "at (" << dx << ", " << dy << ")";
                    // Adds 1 for each pixel the figure should colour: 11 for a wall, 11 + 5 = 16
                    // for a door, 11 + 4 + 2 = 17 for an arch.
                    drawn += want != BLACK;
                }
            }
            // The loop above has checked the 11 by 11 square pixel by pixel, so if the count over
            // the whole screen is the same, nothing was coloured outside the square.
            int changed = 0;
            for (int py = 0; py < SCREEN_HEIGHT; py++) {
                for (int px = 0; px < SCREEN_WIDTH; px++) {
                    changed += pixel(px, py) != BLACK;
                }
            }
            EXPECT_EQ(changed, drawn) << "pixels drawn outside the figure";
        }
    }
}

TEST_F(PlanViewTest, SideDrawingsLandOnTopOfEachOther) {
    const int16_t x = cellx(3);
    const int16_t y = celly(3);
    set_graphics_mode();
    // A wall paints only the line itself. Drawn over a door it turns columns 3..7 of the line grey
    // again, but the door's second row at y + 1 stays blue.
    drawdoor(x, y, NORTH);
    drawwall(x, y, NORTH);
    for (int dx = 3; dx <= 7; dx++) {
        EXPECT_EQ(pixel(x + dx, y), LIGHT_GREY);
        EXPECT_EQ(pixel(x + dx, y + 1), LIGHT_BLUE);
    }
    // The door covers the arch on the line and in the column beside it, including the arch's gap
    // at y + 5. It does not reach x + 2, so the arch's feet at y + 3 and y + 7 remain red.
    drawarch(x, y, WEST);
    drawdoor(x, y, WEST);
    EXPECT_EQ(pixel(x + 2, y + 3), RED);
    EXPECT_EQ(pixel(x + 2, y + 7), RED);
    EXPECT_EQ(pixel(x + 1, y + 5), LIGHT_BLUE);
}

TEST_F(PlanViewTest, EmptyPlanShowsOnlyTheFieldAndTheStatusLine) {
    struct Case {
        const char* name;
        int16_t maxnodes;
        bool listed;
    } cases[] = {
        {"empty list", NODES_NOT_GIVEN, false},
        {"maxnodes 0", 0, true},
        {"maxnodes -5", -5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        // In the two limit cases a cell is listed, so the empty plan must come from maxnodes and
        // not from an empty list.
        if (c.listed) {
            listcell(30, 20);
        }
        // Set last, after the reset and the listing, so that drawplan works with the limit of this
        // case.
        maxnodes = c.maxnodes;
        drawplan();
        // Rows 0..15 belong to the status line. Below them the field fills x 40..639 and y
        // 16..475, and the margins stay black. ASSERT stops at the first wrong pixel instead of
        // reporting nearly 300,000 of them.
        for (int y = 16; y < SCREEN_HEIGHT; y++) {
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                uint8_t want = (x >= 40 && y <= 475) ? DARK_GREY : BLACK;
                ASSERT_EQ(pixel(x, y), want) << "at (" << x << ", " << y << ")";
            }
        }
        // A cell that the limit keeps out of the plan is not changed in the maze either: its unset
        // sides do not become walls.
        for (int16_t side = NORTH; side <= WEST; side++) {
            EXPECT_EQ(side_of(30, 20, side), SIDE_UNSET);
        }
        EXPECT_EQ(status_row(11), "Commands: ?");
    }
}

TEST_F(PlanViewTest, ListedCellWithUnsetSidesBecomesAClosedBox) {
    listcell(10, 10);
    setsides(20, 20, SIDE_DOOR, SIDE_UNSET, SIDE_UNSET, SIDE_UNSET); // occupied, not listed
    drawplan();

    // drawplan writes the walls into the maze itself, not just onto the screen, so the sides read
    // back as SIDE_WALL afterwards.
    for (int16_t side = NORTH; side <= WEST; side++) {
        EXPECT_EQ(side_of(10, 10, side), SIDE_WALL);
    }
    // The rule follows the list of cells, not what the grid holds: this cell has a door but is not
    // listed, so its three unset sides stay unset.
    EXPECT_EQ(side_of(20, 20, NORTH), SIDE_DOOR);
    EXPECT_EQ(side_of(20, 20, EAST), SIDE_UNSET);
    EXPECT_EQ(side_of(20, 20, SOUTH), SIDE_UNSET);
    EXPECT_EQ(side_of(20, 20, WEST), SIDE_UNSET);

    const int16_t x = cellx(10);
    const int16_t y = celly(10);
    for (int dy = 0; dy <= 10; dy++) {
        for (int dx = 0; dx <= 10; dx++) {
            // The lines lie at offsets 0 and 10, leaving 9 by 9 pixels of yellow floor between
            // them.
            bool line = dx == 0 || dx == 10 || dy == 0 || dy == 10;
            EXPECT_EQ(pixel(x + dx, y + dy), line ? LIGHT_GREY : YELLOW)
                << "at (" << dx << ", " << dy << ")";
        }
    }
    // Not even the door of the unlisted cell is drawn; its whole square keeps the colour of the
    // field.
    for (int dy = 0; dy <= 10; dy++) {
        for (int dx = 0; dx <= 10; dx++) {
            EXPECT_EQ(pixel(cellx(20) + dx, celly(20) + dy), DARK_GREY);
        }
    }
}

TEST_F(PlanViewTest, OpenSidesAndUnknownCodesDrawNothing) {
    listcell(10, 10);
    // 7 and 255 stand for no known side. Only SIDE_UNSET is turned into a wall, so both codes must
    // survive drawplan unchanged.
    setsides(10, 10, 7, SIDE_OPEN, 255, SIDE_WALL);
    drawplan();
    EXPECT_EQ(side_of(10, 10, NORTH), 7);
    EXPECT_EQ(side_of(10, 10, EAST), SIDE_OPEN);
    EXPECT_EQ(side_of(10, 10, SOUTH), 255);
    const int16_t x = cellx(10);
    const int16_t y = celly(10);
    // With no line drawn over it, the floor is seen to cover x to x + 10 but only y to y + 9: the
    // east line is yellow and the south line keeps the field's grey. North and south start at d 1
    // because the west wall holds both their left ends.
    for (int d = 1; d <= 10; d++) {
        EXPECT_EQ(pixel(x + d, y), YELLOW) << "north line at " << d;
        EXPECT_EQ(pixel(x + 10, y + d - 1), YELLOW) << "east line at " << d - 1;
        EXPECT_EQ(pixel(x + d, y + 10), DARK_GREY) << "south line at " << d;
        EXPECT_EQ(pixel(x, y + d), LIGHT_GREY) << "west line at " << d;
    }
}

TEST_F(PlanViewTest, SharedLineIsDrawnFromBothCellsAndTheLaterWins) {
    // Cell A (10, 10) has a door on its east side, its eastern neighbour B (11, 10) a wall on
    // its west side: the same line x = 150.
    const int16_t line = cellx(11);
    const int16_t y = celly(10);
    struct Case {
        const char* name;
        bool door_last;
    } cases[] = {{"wall listed last", false}, {"door listed last", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        if (c.door_last) {
            listcell(11, 10);
            listcell(10, 10);
        } else {
            listcell(10, 10);
            listcell(11, 10);
        }
        // The sides are the same in both cases, so the order of the two listcell calls is all that
        // can change the picture.
        setsides(10, 10, SIDE_WALL, SIDE_DOOR, SIDE_WALL, SIDE_WALL);
        setsides(11, 10, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_WALL);
        drawplan();
        // Offsets 3..7 are the door's mark. B's wall can repaint the line at 150, but A's second
        // door column at 149 stays blue in either order, and 151 stays floor because B itself has
        // no door there.
        for (int dy = 3; dy <= 7; dy++) {
            EXPECT_EQ(pixel(line, y + dy), c.door_last ? LIGHT_BLUE : LIGHT_GREY);
            EXPECT_EQ(pixel(line - 1, y + dy), LIGHT_BLUE);
            EXPECT_EQ(pixel(line + 1, y + dy), YELLOW);
        }
        // Just outside the mark a door's line is grey like a wall's, so the order makes no
        // difference here.
        EXPECT_EQ(pixel(line, y + 2), LIGHT_GREY);
        EXPECT_EQ(pixel(line, y + 8), LIGHT_GREY);
    }
}

TEST_F(PlanViewTest, DoorBetweenTwoListedCellsIsThreePixelsWide) {
    listcell(10, 10);
    listcell(11, 10);
    listcell(10, 11);
    // Both cells must name the door: A's mark covers offsets 9 and 10, and the neighbour's covers
    // 10 and 11, which makes three pixels.
    setsides(10, 10, SIDE_WALL, SIDE_DOOR, SIDE_DOOR, SIDE_WALL);
    setsides(11, 10, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_DOOR);
    setsides(10, 11, SIDE_DOOR, SIDE_WALL, SIDE_WALL, SIDE_WALL);
    drawplan();
    const int16_t x = cellx(10);
    const int16_t y = celly(10);
    // d runs along the shared line, across 9..11 over it: the mark covers the inner row of
    // each cell and the line; at d 0 and 10 the cells' own lines cross it.
    for (int d = 0; d <= 10; d++) {
        for (int across = 9; across <= 11; across++) {
            // At d 5 all three pixels are blue. At d 1 only the line at 10 is grey, with floor on
            // both sides. At d 0 all three are grey, where the walls of both cells cross.
            uint8_t want = (d >= 3 && d <= 7)                    ? LIGHT_BLUE
                           : (d == 0 || d == 10 || across == 10) ? LIGHT_GREY
                                                                 : YELLOW;
            EXPECT_EQ(pixel(x + across, y + d), want) << "vertical door at " << across << ", " << d;
            // The door to the south must look the same with the axes exchanged, so one expected
            // colour serves both.
            EXPECT_EQ(pixel(x + d, y + across), want)
                << "horizontal door at " << d << ", " << across;
        }
    }
}

TEST_F(PlanViewTest, OpenSideBetweenListedCellsIsCoveredByTheFloor) {
    listcell(10, 10);
    listcell(11, 10);
    // A cell's own floor ends at y + 9, so the open line at y + 10 turns yellow only through the
    // floor of this southern neighbour.
    listcell(10, 11);
    setsides(10, 10, SIDE_WALL, SIDE_OPEN, SIDE_OPEN, SIDE_WALL);
    setsides(11, 10, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_OPEN);
    setsides(10, 11, SIDE_OPEN, SIDE_WALL, SIDE_WALL, SIDE_WALL);
    drawplan();
    const int16_t x = cellx(10);
    const int16_t y = celly(10);
    // The ends at 0 and 10 are left out, since walls of the cells meet the shared lines there.
    for (int d = 1; d <= 9; d++) {
        EXPECT_EQ(pixel(x + 10, y + d), YELLOW) << "shared vertical line at " << d;
        EXPECT_EQ(pixel(x + d, y + 10), YELLOW) << "shared horizontal line at " << d;
    }
}

TEST_F(PlanViewTest, EastColumnIsOffTheScreenAndTheSouthRowInsideTheField) {
    listcell(59, 44);
    // The east line falls on x = 640, one past the last column. Of the east door only its inner
    // column at 639 can be seen, while the south arch is drawn in full on y = 466.
    setsides(59, 44, SIDE_WALL, SIDE_DOOR, SIDE_ARCH, SIDE_WALL);
    drawplan();
    const int16_t x = cellx(59); // 630
    const int16_t y = celly(44); // 456
    for (int dy = 0; dy <= 10; dy++) {
        EXPECT_EQ(pixel(x + 9, y + dy), (dy >= 3 && dy <= 7)    ? LIGHT_BLUE
                                        : (dy == 0 || dy == 10) ? LIGHT_GREY
                                                                : YELLOW)
            << "column 639 at " << dy;
    }
    // Stops at 9 because x + 10 would be 640, outside the pixel array.
    for (int dx = 0; dx <= 9; dx++) {
        uint8_t line = (dx >= 3 && dx <= 7) ? RED : LIGHT_GREY;
        EXPECT_EQ(pixel(x + dx, 466), line) << "south line at " << dx;
        EXPECT_EQ(pixel(x + dx, 467), DARK_GREY) << "below the south line at " << dx;
    }
    // The arch turned south: row 465 has its gap at x + 5, and row 464 keeps only the feet at x +
    // 3 and x + 7.
    EXPECT_EQ(pixel(x + 5, 465), YELLOW);
    EXPECT_EQ(pixel(x + 4, 465), RED);
    EXPECT_EQ(pixel(x + 3, 464), RED);
    EXPECT_EQ(pixel(x + 7, 464), RED);
    EXPECT_EQ(pixel(x + 5, 464), YELLOW);
    for (int y2 = 467; y2 <= 475; y2++) {
        EXPECT_EQ(pixel(639, y2), DARK_GREY);
    }
    // Nothing wrapped onto the next pixel row from x = 640.
    for (int dy = 0; dy <= 11; dy++) {
        EXPECT_EQ(pixel(0, y + dy), BLACK);
    }
}

TEST_F(PlanViewTest, StatusLineShowsTheCommandsAndTheNodeCount) {
    for (int16_t column = 0; column < 3; column++) {
        listcell(column, 0);
    }
    drawplan();
    // 29 characters of commands and 39 blanks put NODES at column 69. The number is set to the
    // right in five places, which ends the text at column 79 and leaves column 80 blank.
    const std::string expected =
        "Commands: ?,E,S,L,3,C,X,R,ESC" + std::string(39, ' ') + "NODES:    3";
    ASSERT_EQ(expected.size(), 79u);
    EXPECT_EQ(status_row(79), expected);
    EXPECT_EQ(vga.cells[0][79], ' ');

    // showcommands reads the global each time, so a changed count appears without drawing the plan
    // again.
    nodecount = 2700;
    showcommands();
    EXPECT_EQ(status_row(80).substr(68), "NODES: 2700 ");
}

TEST_F(PlanViewTest, AKeptFailureStandsInPlaceOfTheCommandsUntilTheNextKey) {
    const std::string long_name(50, 'n');
    // Leading line breaks, tabs and bells are dropped, and a tab inside a name becomes one blank.
    // Short messages are filled up to column 68, as 35 + 33, so the count keeps its place. The
    // long one has 16 + 50 + 14 = 80 characters and loses its last dot.
    struct Case {
        std::string printed; // as print_failure is given it
        std::string status;  // the status line after the next plan
    } cases[] = {
        {"\n\t**** Error in checknodes ****\n",
         "**** Error in checknodes ****" + std::string(39, ' ') + "NODES:    2"},
        {"\aCould Not Open 'x.dat' For Write...\n",
         "Could Not Open 'x.dat' For Write..." + std::string(33, ' ') + "NODES:    2"},
        {"\n\nCould not open file 'a\tb'...\n",
         "Could not open file 'a b'..." + std::string(40, ' ') + "NODES:    2"},
        // Too long to leave the count its place: the message takes the row, up to column 79.
        {"\aCould Not Open '" + long_name + "' For Write...\n",
         ("Could Not Open '" + long_name + "' For Write...").substr(0, 79)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh start for each case, so that neither the kept message nor the two listed cells
        // add up from one case to the next.
        start_program();
        listcell(0, 0);
        listcell(1, 0);
        set_graphics_mode();
        print_failure("%s", c.printed.c_str());
        drawplan();
        EXPECT_EQ(status_row(79), c.status);
        // Clearing the message is followed by another drawplan, which is what writes the commands
        // back into the row.
        clear_failure();
        drawplan();
        EXPECT_EQ(status_row(29), "Commands: ?,E,S,L,3,C,X,R,ESC");
    }
}

TEST_F(PlanViewTest, ClearStatusBlanksSixtyFourColumnsAndHomesTheCursor) {
    set_graphics_mode();
    nodecount = 1234;
    text_at(1, 1);
    // Filling all 80 columns first makes any column that neither call writes show up as an x.
    print_text("%s", std::string(80, 'x').c_str());
    showcommands();
    clearstatus();
    // showcommands writes up to column 79 and clearstatus must leave the node count alone, so the
    // only x left is in column 80.
    EXPECT_EQ(status_row(80), std::string(68, ' ') + "NODES: 1234x");
    // The cursor fields count from 0 while text_at counts from 1, so this is the place text_at(1,
    // 1) names. The prompt printed next relies on it.
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.cursor_column, 0);
    print_text("Angle?");
    EXPECT_EQ(status_row(6), "Angle?");
}

} // namespace
