// Tests of edit mode: side changes on a cell and its neighbour, the movement keys, the side and
// code keys typed into editmaze, the magnifier, the offset line and the mouse-driven cursor.
#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "editor/editmode.h"
#include "editor/mouse.h"
#include "model/maze.h"
#include "platform/glue/input.h"
#include "platform/harness/keyscript.h"
#include "platform/harness/pngfile.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

#include <gtest/gtest.h>

#include "mazecells.h"

#include "program.h"

#include "screen_text.h"
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int16_t ESC = 27;

// Grid position, which may lie outside the grid: the mouse cases expect cells such as (-3, -1). A
// cell's top-left pixel is (40 + 10 * column, 16 + 10 * row), so cell (30, 22) starts at pixel
// (340, 236). The pixel numbers in the tables below follow from this.
struct Cell {
    int16_t column;
    int16_t row;
};

// One expected entry of maze_grid.sides, indexed column first, then row, then side. A wall between
// two cells is stored twice, so a change inside the grid takes two of these: the north side of
// (30, 22) and the south side of (30, 21).
struct SideByte {
    int16_t column;
    int16_t row;
    int16_t side;
    uint8_t value;
};

// A screen pixel and the palette index expected there once the side has been drawn.
struct Probe {
    int16_t x;
    int16_t y;
    uint8_t color;
};

// Baseline shared by the helpers below. It holds whatever snapshot() last copied, so a test has to
// take it after its preparations and before the call it checks.
MazeGrid grid_before;
uint8_t pixels_before[SCREEN_HEIGHT][SCREEN_WIDTH];

// Cells are numbered row by row, the form in which node_list holds them: with 60 columns, cell
// (30, 22) is 22 * 60 + 30 = 1350.
int16_t cellnumber(Cell cell) {
    return static_cast<int16_t>(cell.row * GRID_COLUMNS + cell.column);
}

// The order of the calls matters, because expectlist compares the list slot by slot. With a count
// of 0 the pointer is not read, so nullptr will do.
void listcells(const Cell* cells, int16_t count) {
    for (int16_t i = 0; i < count; ++i) {
        listcell(cells[i].column, cells[i].row);
    }
}

void snapshot() {
    std::memcpy(&grid_before, &maze_grid, sizeof grid_before);
    std::memcpy(pixels_before, vga.pixels, sizeof pixels_before);
}

bool screenunchanged() {
    return std::memcmp(pixels_before, vga.pixels, sizeof pixels_before) == 0;
}

// The plan's own area (right of the magnifier, under the status line) as it was, but for the
// pixel rows of the offset line.
bool planareaunchanged() {
    // The status line (y 0 to 15) and the strip left of x 40 stay out of the comparison, since
    // edit mode writes its prompt and the magnifier there.
    for (int16_t y = 16; y < SCREEN_HEIGHT; ++y) {
        for (int16_t x = 40; x < SCREEN_WIDTH; ++x) {
            if (vga.pixels[y][x] != pixels_before[y][x]) {
                return false;
            }
        }
    }
    return true;
}

// Every side byte as it was, except those named.
void expectgrid(const SideByte* changed, int16_t count) {
    // The expectation is the baseline with the named bytes replaced. A stray write to some other
    // side therefore fails as surely as a missing one, and a count of 0 demands an untouched grid.
    MazeGrid expected;
    std::memcpy(&expected, &grid_before, sizeof expected);
    for (int16_t i = 0; i < count; ++i) {
        const SideByte& b = changed[i];
        expected.sides[b.column][b.row][b.side] = b.value;
    }
    for (int16_t x = 0; x < GRID_COLUMNS; ++x) {
        for (int16_t y = 0; y < GRID_ROWS; ++y) {
            for (int16_t side = 0; side < 4; ++side) {
                EXPECT_EQ(maze_grid.sides[x][y][side], expected.sides[x][y][side])
                    << "cell (" << x << ", " << y << ") side " << side;
            }
        }
    }
}

// Checks the length, the order and the end mark: the slot after the last cell must hold
// NODE_EMPTY. A cell listed twice shows up as a wrong count.
void expectlist(const Cell* cells, int16_t count) {
    EXPECT_EQ(nodecount, count);
    for (int16_t i = 0; i < count; ++i) {
        EXPECT_EQ(node_list[i], cellnumber(cells[i])) << "slot " << i;
    }
    EXPECT_EQ(node_list[count], NODE_EMPTY);
}

// The text is 50 characters long when both numbers fit in two places, which is why callers read 50
// cells. The numbers are padded on the left, so column 0 gives "X: 0", and -1 just fits as "X:-1".
std::string prompt(int16_t column, int16_t row) {
    char text[64];
    std::snprintf(text, sizeof text, "Edit Mode: ARROWS,N,E,S,W,W,D,A,C,O,U   X:%2d  Y:%2d", column,
                  row);
    return text;
}

class EditModeTest : public ::testing::Test {
  protected:
    // Runs before each test, and the table tests call it again for every row, so that no sides,
    // listed cells or cursor position carry over from the row before. The driver is reset to
    // having no mouse, so input comes from the keyboard.
    void SetUp() override {
        start_program();
        mousedrv_reset(false);
    }

    // The plan over the listed cells, as the command loop shows it before E.
    static void showplan(const Cell* cells, int16_t count) {
        // The snapshot has to come last: taken before drawplan, it would make the plan itself
        // count as a change.
        listcells(cells, count);
        drawplan();
        snapshot();
    }

    // Each pair is a character and a scan code; keys such as the arrows have character 0 and are
    // told apart by the scan code. The closing ESC is what lets editmaze return, so the tables
    // leave it out.
    static void pushkeys(const int16_t (*keys)[2], int16_t count) {
        for (int16_t i = 0; i < count; ++i) {
            keyboard_push(keys[i][0], keys[i][1]);
        }
        keyboard_push(ESC, 0);
    }
};

// setside on one cell, with the neighbour written always inside the grid, but redrawn and
// listed only for a passage; nothing beyond the grid is touched.
TEST_F(EditModeTest, SetSideTable) {
    struct Case {
        const char* name;
        int16_t column;
        int16_t row;
        int16_t key;
        // As the rows show, 0 unsets a side, 1 makes a wall, 2 a door, 3 an arch and 4 an opening.
        // Codes outside 0 to 4 must be refused.
        int16_t code;
        Cell prelisted[2];
        int16_t prelisted_count;
        int16_t preset; // stored in the side and the neighbour's matching side first, or -1
        SideByte bytes[2];
        int16_t byte_count;
        // The whole list expected afterwards, in order, prelisted cells included. A count of 0
        // marks a call that must be refused, and the checks below branch on it.
        Cell listed[2];
        int16_t listed_count;
        Probe probes[4];
        int16_t probe_count;
        Cell walk; // the last cell listed
    };
    // Probes lie on the line shared by the two cells and just beside it. For the north side of
    // (30, 22) that line is y 236 from x 340 to 350, and (345, 235) one pixel above must still
    // show the field colour 8. An east side lies on the next cell's first column: for (10, 10)
    // that is x 40 + 11 * 10 = 150.
    const Case cases[] = {
        {"N W at (30, 22): both walls, the cell alone listed",
         30,
         22,
         'N',
         1,
         {},
         0,
         -1,
         {{30, 22, NORTH, 1}, {30, 21, SOUTH, 1}},
         2,
         {{30, 22}},
         1,
         {{340, 236, 7}, {345, 236, 7}, {350, 236, 7}, {345, 235, 8}},
         4,
         {30, 22}},
        {"E D at (59, 10): no neighbour, the inner door column shows",
         59,
         10,
         'E',
         2,
         {},
         0,
         -1,
         {{59, 10, EAST, 2}},
         1,
         {{59, 10}},
         1,
         {{639, 119, 9}, {639, 123, 9}, {639, 118, 8}, {638, 121, 8}},
         4,
         {59, 10}},
        {"S O at (5, 5): both open and listed",
         5,
         5,
         's',
         4,
         {},
         0,
         -1,
         {{5, 5, SOUTH, 4}, {5, 6, NORTH, 4}},
         2,
         {{5, 5}, {5, 6}},
         2,
         {{90, 76, 14}, {95, 75, 14}, {95, 78, 14}, {100, 76, 14}},
         4,
         {5, 6}},
        {"S O between two listed cells: the grey line goes",
         5,
         5,
         'S',
         4,
         {{5, 5}, {5, 6}},
         2,
         -1,
         {{5, 5, SOUTH, 4}, {5, 6, NORTH, 4}},
         2,
         {{5, 5}, {5, 6}},
         2,
         {{90, 76, 14}, {93, 76, 14}, {97, 76, 14}, {100, 76, 14}},
         4,
         {5, 6}},
        {"N U over a door: unset on both sides, drawn as a wall",
         30,
         22,
         'n',
         0,
         {},
         0,
         SIDE_DOOR,
         {{30, 22, NORTH, 0}, {30, 21, SOUTH, 0}},
         2,
         {{30, 22}},
         1,
         {{340, 236, 7}, {345, 236, 7}, {350, 236, 7}, {345, 237, 8}},
         4,
         {30, 22}},
        {"W A at (0, 0): no neighbour, the arch drawn",
         0,
         0,
         'w',
         3,
         {},
         0,
         -1,
         {{0, 0, WEST, 3}},
         1,
         {{0, 0}},
         1,
         {{40, 16, 7}, {40, 19, 4}, {42, 19, 4}, {41, 21, 8}},
         4,
         {0, 0}},
        {"E A to a listed neighbour: listed once",
         10,
         10,
         'e',
         3,
         {{11, 10}},
         1,
         -1,
         {{10, 10, EAST, 3}, {11, 10, WEST, 3}},
         2,
         {{11, 10}, {10, 10}},
         2,
         {{150, 119, 4}, {148, 119, 4}, {152, 119, 4}, {150, 116, 7}},
         4,
         {11, 10}},
        {"W D at (20, 44): the neighbour redrawn and listed",
         20,
         44,
         'W',
         2,
         {},
         0,
         -1,
         {{20, 44, WEST, 2}, {19, 44, EAST, 2}},
         2,
         {{20, 44}, {19, 44}},
         2,
         {{240, 456, 7}, {240, 459, 9}, {239, 459, 9}, {241, 459, 9}},
         4,
         {19, 44}},
        {"a key that is no side letter", 30, 22, 'X', 1, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"code above 4", 30, 22, 'N', 5, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"code below 0", 30, 22, 'N', -1, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"cursor left of the grid", -1, 5, 'E', 4, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"cursor right of the grid", 60, 10, 'W', 2, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"cursor far right", 61, 47, 'N', 2, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"cursor above the grid", 30, -1, 'S', 4, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
        {"cursor below the grid", 30, 45, 'n', 1, {}, 0, -1, {}, 0, {}, 0, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        showplan(c.prelisted, c.prelisted_count);
        // The preset goes straight into the grid without being drawn. The grid baseline is then
        // copied again, so that expectgrid measures against the preset; the pixel baseline stays
        // valid because the screen has not changed.
        if (c.preset >= 0) {
            for (int16_t i = 0; i < c.byte_count; ++i) {
                maze_grid.sides[c.bytes[i].column][c.bytes[i].row][c.bytes[i].side] =
                    static_cast<uint8_t>(c.preset);
            }
            std::memcpy(&grid_before, &maze_grid, sizeof grid_before);
        }
        // Marker values that no row expects from a successful call. If they survive, setside
        // listed nothing. A neighbour that is already listed still moves walk_x and walk_y: in the
        // row with (11, 10) prelisted they end at (11, 10), although the list gains just (10, 10).
        walk_x = 7;
        walk_y = 8;

        setside(c.column, c.row, c.key, c.code);

        expectgrid(c.bytes, c.byte_count);
        if (c.listed_count > 0) {
            expectlist(c.listed, c.listed_count);
            EXPECT_EQ(walk_x, c.walk.column);
            EXPECT_EQ(walk_y, c.walk.row);
        } else {
            expectlist(c.prelisted, c.prelisted_count);
            EXPECT_EQ(walk_x, 7);
            EXPECT_EQ(walk_y, 8);
            // A refused call must leave the picture alone as well as the data. This compares the
            // full screen, status line included.
            EXPECT_TRUE(screenunchanged());
        }
        for (int16_t i = 0; i < c.probe_count; ++i) {
            const Probe& p = c.probes[i];
            EXPECT_EQ(vga.pixels[p.y][p.x], p.color) << "pixel (" << p.x << ", " << p.y << ")";
        }
    }
}

// The movement keys, and the side and code keys, typed into edit mode up to ESC.
TEST_F(EditModeTest, KeysTable) {
    // The same pair as the literal {0, 72} in other rows, named here because it stands where a
    // code letter is expected.
    constexpr int16_t UP[2] = {0, 72};
    struct Case {
        const char* name;
        // Up to ten character and scan code pairs, without the final ESC that pushkeys adds.
        int16_t keys[10][2];
        int16_t key_count;
        Cell cursor;
        SideByte bytes[2];
        int16_t byte_count;
        Cell listed[2];
        int16_t listed_count;
    };
    // Home, End, PgUp and PgDn bring the cursor to an edge, and the arrow after it tests the wrap.
    // 'H' and 'K' are typed as characters because their codes, 72 and 75, equal the scan codes of
    // Up and Left: they must not move the cursor. In "n then ESC" the first ESC just drops the
    // pending side and the one from pushkeys leaves edit mode. The letters C and O both store 4.
    const Case cases[] = {
        {"nothing but ESC", {}, 0, {30, 22}, {}, 0, {}, 0},
        {"Up from row 0 gives row 44", {{0, 73}, {0, 72}}, 2, {30, 44}, {}, 0, {}, 0},
        {"Down from row 44 gives row 0", {{0, 81}, {0, 80}}, 2, {30, 0}, {}, 0, {}, 0},
        {"Left from column 0 gives column 59", {{0, 71}, {0, 75}}, 2, {59, 22}, {}, 0, {}, 0},
        {"Right from column 59 gives column 0", {{0, 79}, {0, 77}}, 2, {0, 22}, {}, 0, {}, 0},
        {"Home keeps the row", {{0, 71}}, 1, {0, 22}, {}, 0, {}, 0},
        {"End keeps the row", {{0, 79}}, 1, {59, 22}, {}, 0, {}, 0},
        {"PgUp keeps the column", {{0, 73}}, 1, {30, 0}, {}, 0, {}, 0},
        {"PgDn keeps the column", {{0, 81}}, 1, {30, 44}, {}, 0, {}, 0},
        {"arrows step one cell",
         {{0, 72}, {0, 77}, {0, 77}, {0, 80}, {0, 80}, {0, 80}, {0, 75}},
         7,
         {31, 24},
         {},
         0,
         {},
         0},
        {"other keys only redraw",
         {{0, 59}, {0, 82}, {'x', 0}, {'H', 0}, {'K', 0}, {13, 0}},
         6,
         {30, 22},
         {},
         0,
         {},
         0},
        {"N D: a door on both sides, both listed",
         {{'N', 0}, {'D', 0}},
         2,
         {30, 22},
         {{30, 22, NORTH, 2}, {30, 21, SOUTH, 2}},
         2,
         {{30, 22}, {30, 21}},
         2},
        {"n then ESC changes nothing", {{'n', 0}, {ESC, 0}}, 2, {30, 22}, {}, 0, {}, 0},
        {"N then U after N W: unset again",
         {{'N', 0}, {'W', 0}, {'N', 0}, {'u', 0}},
         4,
         {30, 22},
         {{30, 22, NORTH, 0}, {30, 21, SOUTH, 0}},
         2,
         {{30, 22}},
         1},
        {"N then another key: unset",
         {{'N', 0}, {'w', 0}, {'n', 0}, {'q', 0}},
         4,
         {30, 22},
         {{30, 22, NORTH, 0}, {30, 21, SOUTH, 0}},
         2,
         {{30, 22}},
         1},
        {"N then an arrow: unset, and the scan code only redraws",
         {{'N', 0}, {'c', 0}, {'N', 0}, {UP[0], UP[1]}},
         4,
         {30, 22},
         {{30, 22, NORTH, 0}, {30, 21, SOUTH, 0}},
         2,
         {{30, 22}, {30, 21}},
         2},
        {"Right then S O: the moved cell and its southern neighbour",
         {{0, 77}, {'s', 0}, {'o', 0}},
         3,
         {31, 22},
         {{31, 22, SOUTH, 4}, {31, 23, NORTH, 4}},
         2,
         {{31, 22}, {31, 23}},
         2},
        {"End then E A: column 59 alone",
         {{0, 79}, {'e', 0}, {'A', 0}},
         3,
         {59, 22},
         {{59, 22, EAST, 3}},
         1,
         {{59, 22}},
         1},
        {"Home then W C: column 0 alone",
         {{0, 71}, {'W', 0}, {'C', 0}},
         3,
         {0, 22},
         {{0, 22, WEST, 4}},
         1,
         {{0, 22}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        showplan(nullptr, 0);
        pushkeys(c.keys, c.key_count);

        editmaze();

        // Proves that editmaze read up to the last ESC: had an earlier key ended the stay, the
        // rest would still be waiting.
        EXPECT_TRUE(keyboard_empty());
        EXPECT_EQ(cursor_x, c.cursor.column);
        EXPECT_EQ(cursor_y, c.cursor.row);
        expectgrid(c.bytes, c.byte_count);
        expectlist(c.listed, c.listed_count);
        EXPECT_EQ(cell_text(0, 0, 50), prompt(c.cursor.column, c.cursor.row));
        // Rows that store a side also redraw part of the plan, so the pixel comparison can hold
        // just for those that store none.
        if (c.byte_count == 0) {
            // The cross was erased every time before a key was handled.
            EXPECT_TRUE(planareaunchanged());
        }
    }
}

// The cross, grabbed from the status line on entry, is the cell cursor without a mouse.
TEST_F(EditModeTest, CursorImageIsTheCross) {
    showplan(nullptr, 0);
    // editmaze has to run once, since the image is grabbed on entry; the waiting ESC ends it
    // straight away.
    keyboard_push(ESC, 0);
    editmaze();
    EXPECT_EQ(CursorImage.width, 10);
    EXPECT_EQ(CursorImage.height, 10);
    for (int16_t y = 0; y < 10; ++y) {
        for (int16_t x = 0; x < 10; ++x) {
            // Two arms of seven pixels that cross at (5, 5). The image is put on the screen by
            // exclusive or, so its 0 pixels leave the background as it is and its 15 pixels invert
            // the colour.
            const bool set = (x == 5 && y >= 2 && y <= 8) || (y == 5 && x >= 2 && x <= 8);
            EXPECT_EQ(CursorImage.pixels[y][x], set ? 15 : 0) << x << ", " << y;
        }
    }
}

// The magnifier: each source pixel as a 2 x 2 block at x 0-39, y 16-55, framed in light blue,
// black for source pixels beyond the screen, and nothing drawn outside its square.
TEST_F(EditModeTest, MagnifyCopiesTwiceEnlargedWithAFrame) {
    struct Case {
        int16_t x0;
        int16_t y0;
    };
    // Each source is 20 x 20 pixels. (335, 231) has cell (30, 22) in its middle, (625, 470) runs
    // past the right and bottom edges, (630, 200) past the right edge, (5, 460) ends exactly on
    // the last row, 479, and (645, 481) lies wholly off the screen.
    const Case cases[] = {{335, 231}, {100, 60}, {625, 470}, {630, 200}, {5, 460}, {645, 481}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source at " << c.x0 << ", " << c.y0);
        SetUp();
        set_graphics_mode();
        for (int16_t y = 56; y < SCREEN_HEIGHT; ++y) {
            for (int16_t x = 0; x < SCREEN_WIDTH; ++x) {
                // The values run from 1 to 15 and never reach 0, so a black pixel in the result
                // can't be mistaken for a copied one. Direct neighbours differ, which exposes a
                // copy that is one pixel off.
                vga.pixels[y][x] = static_cast<uint8_t>(1 + (x * 7 + y * 3) % 15);
            }
        }
        for (int16_t y = 0; y < 56; ++y) {
            for (int16_t x = 40; x < SCREEN_WIDTH; ++x) {
                vga.pixels[y][x] = static_cast<uint8_t>(1 + (x * 5 + y) % 15);
            }
        }
        snapshot();

        magnify(c.x0, c.y0);

        for (int16_t y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int16_t x = 0; x < SCREEN_WIDTH; ++x) {
                const bool inside = x < 40 && y >= 16 && y <= 55;
                uint8_t expected = pixels_before[y][x];
                if (inside) {
                    // Halving the position inside the square gives the source pixel: x 38 and 39
                    // both read x0 + 19. With x0 at 625, x 30 reads 640, one past the last column,
                    // and so must be black.
                    const int sx = c.x0 + x / 2;
                    const int sy = c.y0 + (y - 16) / 2;
                    const bool on = sx >= 0 && sx < SCREEN_WIDTH && sy >= 0 && sy < SCREEN_HEIGHT;
                    // Tested before indexing, so that pixels_before is never read outside its
                    // bounds.
                    expected = on ? pixels_before[sy][sx] : 0;
                    // The frame replaces the outermost pixels of the enlarged picture and is drawn
                    // even where the source is off the screen.
                    if (x == 0 || x == 39 || y == 16 || y == 55) {
                        expected = 9;
                    }
                }
                if (vga.pixels[y][x] != expected) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(vga.pixels[y][x])
                                  << ", expected " << int(expected);
                    // Pushes both loop counters to their ends, so a wrong picture gives one report
                    // for each source and not one for every pixel.
                    x = SCREEN_WIDTH;
                    y = SCREEN_HEIGHT;
                }
            }
        }
    }
}

// The offset line on row 28: the pointer's offset from the cell's top-left pixel and the
// button mask in hexadecimal.
TEST_F(EditModeTest, ShowMouseInfoTable) {
    struct Case {
        int16_t pointer_x;
        int16_t pointer_y;
        int16_t buttons;
        int16_t column;
        int16_t row;
        const char* text;
    };
    // The offset is the pointer minus the cell's top-left pixel: for cell (30, 22), 345 - 340 = 5
    // and 240 - 236 = 4. It is negative left of or above the cell, and cells beyond the grid
    // follow the same sum: 654 - (40 + 610) = 4. Buttons 10 prints as "a".
    const Case cases[] = {
        {30, 6, 1, 0, 0, "MX:  -10  MY:  -10  B:    1"},
        {48, 24, 2, 0, 0, "MX:    8  MY:    8  B:    2"},
        {345, 240, 5, 30, 22, "MX:    5  MY:    4  B:    5"},
        {339, 235, 7, 30, 22, "MX:   -1  MY:   -1  B:    7"},
        {654, 494, 10, 61, 47, "MX:    4  MY:    8  B:    a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        showplan(nullptr, 0);
        pointer_x = c.pointer_x;
        pointer_y = c.pointer_y;
        mouse_buttons = c.buttons;
        showmouseinfo(c.column, c.row);
        EXPECT_EQ(cell_text(27, 0, 27), c.text);
        // The text fills columns 0 to 26, so the cell after it must still be blank.
        EXPECT_EQ(vga.cells[27][27], ' ');
    }
}

// Edit mode with a mouse driver, fed by a key script that plays whenever edit mode waits.
class EditModeMouseTest : public EditModeTest {
  protected:
    // The base version resets the driver to having no mouse, so it has to run first. Tests that
    // call SetUp() again inside a loop get this one and keep the mouse.
    void SetUp() override {
        EditModeTest::SetUp();
        mousedrv_reset(true);
        mousecall(0);
    }

    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // goes on.
    static void loadscript(const char* text) {
        char message[200];
        ASSERT_TRUE(keyscript_parse(text, std::strlen(text), message, sizeof message)) << message;
    }

    // The plan area as it was, with the pointer drawn once at (x, y), leaving out the pixel
    // rows of the offset line.
    static bool planwithpointer(int16_t x, int16_t y) {
        // Drawing by exclusive or undoes itself: if the pointer is on the screen exactly once at
        // (x, y), drawing it again removes it and the plan must match the baseline. A missing,
        // doubled or misplaced pointer leaves differences.
        xor_image(x, y, &PointerImage);
        bool same = true;
        for (int16_t py = 16; py < SCREEN_HEIGHT && same; ++py) {
            for (int16_t px = 40; px < SCREEN_WIDTH; ++px) {
                // Text row 28 covers y 432 to 447, and its 27 characters of 8 pixels reach x 215.
                if (py >= 432 && py < 448 && px < 216) {
                    continue;
                }
                if (vga.pixels[py][px] != pixels_before[py][px]) {
                    same = false;
                    break;
                }
            }
        }
        // Reached after a mismatch too, so the check leaves the screen as it found it.
        xor_image(x, y, &PointerImage);
        return same;
    }
};

// The pointer position picks the cursor cell with the offsets 39 and 15, truncating toward
// zero; a held button prints the offset line on row 28.
TEST_F(EditModeMouseTest, PointerMapsToTheCursorCell) {
    struct Case {
        int16_t x;
        int16_t y;
        int16_t buttons;
        Cell cell;
        const char* info; // row 28, or nullptr when no button is held
    };
    // The column is (x - 39) / 10 and the row (y - 15) / 10. For x, 30 gives -9 / 10 = 0, 49 gives
    // 1, 29 gives -1 and 0 gives -39 / 10 = -3. Position (700, 600) would give (66, 58); the
    // expected (61, 47) shows that the pointer is held within limits first. The printed offsets
    // count from 40 and 16 instead, hence -1 at 49.
    const Case cases[] = {
        {30, 6, 1, {0, 0}, "MX:  -10  MY:  -10  B:    1"},
        {48, 24, 0, {0, 0}, nullptr},
        {49, 25, 2, {1, 1}, "MX:   -1  MY:   -1  B:    2"},
        {58, 34, 0, {1, 1}, nullptr},
        {59, 35, 4, {2, 2}, "MX:   -1  MY:   -1  B:    4"},
        {29, 5, 0, {-1, -1}, nullptr},
        {0, 0, 1, {-3, -1}, "MX:  -10  MY:   -6  B:    1"},
        {654, 494, 3, {61, 47}, "MX:    4  MY:    8  B:    3"},
        {700, 600, 0, {61, 47}, nullptr},
        {345, 240, 0, {30, 22}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
        SetUp();
        showplan(nullptr, 0);
        char script[64];
        std::snprintf(script, sizeof script, "<mouse %d %d %d><esc>", c.x, c.y, c.buttons);
        loadscript(script);

        editmaze();

        EXPECT_EQ(cursor_x, c.cell.column);
        EXPECT_EQ(cursor_y, c.cell.row);
        EXPECT_EQ(cell_text(0, 0, 50), prompt(c.cell.column, c.cell.row));
        if (c.info != nullptr) {
            EXPECT_EQ(cell_text(27, 0, 27), c.info);
        } else {
            EXPECT_EQ(cell_text(27, 0, 27).find("MX:"), std::string::npos);
        }
        EXPECT_EQ(pointer_shown, -1);
        // Uses the stored pointer position and not the one in the table, because (700, 600) is cut
        // back before it is drawn.
        EXPECT_TRUE(planwithpointer(pointer_x, pointer_y));
    }
}

// The pointer is drawn at the entry position at once, and a second stay after the plan was
// drawn again leaves no copy of it behind.
TEST_F(EditModeMouseTest, EveryStayDrawsThePointerOnce) {
    showplan(nullptr, 0);
    const std::string shot =
        ::testing::TempDir() + "corrix_editmode_entry_" + std::to_string(getpid()) + ".png";
    // One script serves both stays: the first <esc> ends the first editmaze call and the remaining
    // events wait for the second. The shot comes before any mouse event, so it records the pointer
    // as drawn on entry.
    const std::string script = "<shot " + shot + "><mouse 100 100 0><esc><mouse 200 300 0><esc>";
    loadscript(script.c_str());

    editmaze();
    EXPECT_EQ(pointer_shown, -1);
    EXPECT_EQ(pointer_x, 100);
    EXPECT_EQ(pointer_y, 100);
    EXPECT_TRUE(planwithpointer(100, 100));

    static uint8_t shown[SCREEN_HEIGHT * SCREEN_WIDTH];
    int16_t width = 0;
    int16_t height = 0;
    ASSERT_TRUE(png_read_indices(shot.c_str(), shown, sizeof shown, &width, &height));
    ASSERT_EQ(width, SCREEN_WIDTH);
    // Puts the saved picture on the screen so that planwithpointer can test it against the
    // baseline. This overwrites the live screen, so the check at (100, 100) has to come earlier.
    std::memcpy(vga.pixels, shown, sizeof shown);
    EXPECT_TRUE(planwithpointer(340, 236)); // the entry position, before any mouse event

    // Paints the plan afresh, which also wipes out the pointer left by the first stay. If the
    // second stay began by erasing that old pointer, the exclusive or would instead draw a copy at
    // (100, 100), and the last check would fail.
    drawplan();
    snapshot();
    editmaze();
    EXPECT_EQ(pointer_shown, -1);
    EXPECT_EQ(pointer_x, 200);
    EXPECT_EQ(pointer_y, 300);
    EXPECT_TRUE(planwithpointer(200, 300));
}

// A side change hides the pointer, draws the side and shows the pointer again.
TEST_F(EditModeMouseTest, SideChangeUnderThePointer) {
    showplan(nullptr, 0);
    // The pointer at (100, 100) selects column 61 / 10 = 6 and row 85 / 10 = 8. That cell's
    // top-left pixel is (100, 96), so its north wall is y 96 from x 100 to 110.
    loadscript("<mouse 100 100 0>NW<esc>");

    editmaze();

    EXPECT_EQ(cursor_x, 6);
    EXPECT_EQ(cursor_y, 8);
    const SideByte bytes[] = {{6, 8, NORTH, 1}, {6, 7, SOUTH, 1}};
    expectgrid(bytes, 2);
    const Cell listed[] = {{6, 8}};
    expectlist(listed, 1);
    EXPECT_EQ(pointer_shown, -1);
    for (int16_t x = 100; x <= 110; ++x) {
        EXPECT_EQ(vga.pixels[96][x], 7) << x;
        // Adds the new wall to the baseline, so that the final check allows this one change and
        // nothing else beyond the pointer.
        pixels_before[96][x] = 7;
    }
    EXPECT_TRUE(planwithpointer(100, 100));
}

// Without a mouse, the script plays while the cross is drawn in the cursor cell.
TEST_F(EditModeTest, ScriptSeesTheCrossWhileEditModeWaits) {
    showplan(nullptr, 0);
    const std::string shot =
        ::testing::TempDir() + "corrix_editmode_cross_" + std::to_string(getpid()) + ".png";
    const std::string script = "<right><shot " + shot + "><esc>";
    char message[200];
    ASSERT_TRUE(keyscript_parse(script.c_str(), script.size(), message, sizeof message)) << message;

    editmaze();
    EXPECT_EQ(cursor_x, 31);
    // The cross seen in the shot must be gone once edit mode returns.
    EXPECT_TRUE(planareaunchanged());

    static uint8_t shown[SCREEN_HEIGHT * SCREEN_WIDTH];
    int16_t width = 0;
    int16_t height = 0;
    ASSERT_TRUE(png_read_indices(shot.c_str(), shown, sizeof shown, &width, &height));
    ASSERT_EQ(width, SCREEN_WIDTH);
    // The cross of cell (31, 22), whose top-left pixel is (350, 236), over the dark grey field.
    for (int16_t dy = 0; dy < 10; ++dy) {
        for (int16_t dx = 0; dx < 10; ++dx) {
            const bool set = (dx == 5 && dy >= 2 && dy <= 8) || (dy == 5 && dx >= 2 && dx <= 8);
            // Needs 32 bits: the first index is already 236 * 640 + 350 = 151390, far above the
            // int16_t limit of 32767.
            const int32_t at = (236 + dy) * SCREEN_WIDTH + 350 + dx;
            // The cross is combined with the field by exclusive or, so its pixels read 8 ^ 15 = 7
            // while the others keep the 8 of the field.
            EXPECT_EQ(shown[at], set ? (8 ^ 15) : 8) << dx << ", " << dy;
        }
    }
}

} // namespace
