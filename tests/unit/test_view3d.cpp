// 3-D view: the projection at the angles that matter, faces and floors on small mazes, and
// the angle and print prompts answered from the keyboard buffer.
#include <gtest/gtest.h>

#include "program.h"

#include "screen_text.h"

#include "mazecells.h"
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "display/screen.h"
#include "model/maze.h"
#include "platform/glue/input.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/printerport.h"
#include "platform/pc/vga.h"
#include "printer/dump.h"
#include "view3d/view3d.h"

namespace {

constexpr uint8_t BLACK = 0;
constexpr uint8_t DARK_GREY = 8;
constexpr uint8_t LIGHT_MAGENTA = 13;
constexpr uint8_t YELLOW = 14;
constexpr uint8_t WHITE = 15; // no texture uses it

uint8_t pixel(int x, int y) {
    return vga.pixels[y][x];
}

void paintfield(int16_t color) {
    set_graphics_mode();
    set_color(color);
    fill_rect(40, 16, 639, 475);
}

// Types the text into the keyboard buffer; '\r' is Enter.
void typekeys(const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        keyboard_push(static_cast<unsigned char>(*p), 0);
    }
}

class View3dTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_program();
        printer_file =
            ::testing::TempDir() + "corrix_view3d_test_" + std::to_string(getpid()) + ".prn";
        printerport_set_file(printer_file.c_str());
    }
    void TearDown() override {
        printerport_close();
        std::remove(printer_file.c_str());
    }
    std::string printer_file;
};

TEST_F(View3dTest, ProjectionAtTheListedAngles) {
    struct Case {
        double angle;
        int16_t a;
        int16_t k;
        int16_t row;
    } cases[] = {
        {30, 0, 0, 60},   {30, 0, 9, 55},    {30, 225, 0, 255}, {30, 225, 9, 250}, {45, 0, 0, 131},
        {45, 0, 9, 125},  {45, 225, 0, 290}, {45, 225, 9, 284}, {45, 10, 5, 135},  {1, 0, 9, 0},
        {1, 225, 9, 224}, {0, 0, 0, 0},      {0, 0, 9, 0},      {0, 450, 9, 450},  {0, 137, 4, 137},
        {90, 0, 0, 449},  {90, 0, 9, 440},   {90, 450, 9, 440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle) + ", a " + std::to_string(c.a) + ", k " +
                     std::to_string(c.k));
        set_tilt(c.angle);
        EXPECT_EQ(projectrow(c.a, c.k), c.row);
    }
}

TEST_F(View3dTest, ProjectionAtTheBounds) {
    // Straight above, every row stays where it is; edge-on, every row falls just short of the
    // south edge, level k k rows above it: the closed form 450 - (450 - a) cos - k sin would
    // land on whole numbers there, but the program's step order (a cos, then (1 - cos) 450 + that,
    // then less k sin) stays a hair below them.
    for (int16_t a = 0; a <= 450; a++) {
        for (int16_t k = 0; k <= 9; k++) {
            set_tilt(0.0);
            ASSERT_EQ(projectrow(a, k), a) << "0 degrees, a " << a << ", k " << k;
            set_tilt(90.0);
            ASSERT_EQ(projectrow(a, k), 449 - k) << "90 degrees, a " << a << ", k " << k;
        }
    }
}

// At 90 degrees every level of a north or south face has a screen row of its own (row 465 - k
// for a face near the top of the plan), so the whole texture shows; an east or west face
// collapses onto one pixel column per level, where its last column (j = 9) is painted last.
// The faces' textures written out by hand, level 0 (at the floor) first: each character a
// colour index in hex, '.' transparent.
using TextureRows = const char* const[10];
TextureRows WALL_ROWS = {"7878787878", "8787878787", "7878787878", "8787878787", "7878787878",
                         "8787878787", "7878787878", "8787878787", "7878787878", "0000000000"};
TextureRows DOOR_ROWS = {"787aaaa878", "878aaaa787", "787aaaa878", "878aaaa787", "787aaaa878",
                         "878aaaa787", "787aaaa878", "8787aa8787", "7878787878", "0000000000"};
TextureRows ARCH_ROWS = {"dd......dd", "dd......dd", "dd......dd", "dd......dd", "dd......dd",
                         "dd......dd", "7dd....dd8", "87dd..dd87", "787dddd878", "0000dd0000"};

// A texture character's colour index, or -1 for a transparent pixel.
int16_t texel(char c) {
    return c == '.' ? -1 : static_cast<int16_t>(std::stoi(std::string(1, c), nullptr, 16));
}

TEST_F(View3dTest, FacesShowTheirTexturesEdgeOn) {
    struct Texture {
        const char* name;
        uint8_t code;
        TextureRows& rows;
    } textures[] = {
        {"wall", SIDE_WALL, WALL_ROWS},
        {"door", SIDE_DOOR, DOOR_ROWS},
        {"arch", SIDE_ARCH, ARCH_ROWS},
    };
    for (const Texture& t : textures) {
        for (int16_t side = NORTH; side <= WEST; side++) {
            SCOPED_TRACE(std::string(t.name) + " on side " + std::to_string(side));
            maze_reset();
            setsides(10, 2, SIDE_OPEN, SIDE_OPEN, SIDE_OPEN, SIDE_OPEN);
            side_of(10, 2, side) = t.code;
            paintfield(WHITE);
            set_tilt(90.0);
            draw_faces3d();

            int drawn = 0;
            for (int16_t k = 0; k < 10; k++) {
                int y = 465 - k;
                if (side == NORTH || side == SOUTH) {
                    for (int16_t j = 0; j < 10; j++) {
                        int16_t c = texel(t.rows[k][j]);
                        EXPECT_EQ(pixel(140 + j, y), c < 0 ? WHITE : c) << "k " << k << " j " << j;
                        drawn += c >= 0;
                    }
                } else {
                    int x = side == EAST ? 150 : 140;
                    EXPECT_EQ(pixel(x, y), texel(t.rows[k][9])) << "k " << k;
                    drawn++;
                }
            }
            int changed = 0;
            for (int y = 16; y <= 475; y++) {
                for (int x = 40; x < 640; x++) {
                    changed += pixel(x, y) != WHITE;
                }
            }
            EXPECT_EQ(changed, drawn) << "pixels painted outside the face";
        }
    }
}

// At 0 degrees the picture is the plan again: each face is a line on the cell's edge showing
// only its top level, and each listed cell's floor is its plan square.
TEST_F(View3dTest, FloorsAndFacesOfListedAndUnlistedCellsFlat) {
    listcell(10, 10);
    setsides(10, 10, SIDE_WALL, SIDE_DOOR, SIDE_ARCH, SIDE_WALL);
    setsides(20, 10, SIDE_WALL, SIDE_UNSET, SIDE_OPEN, SIDE_UNSET); // occupied, not listed
    listcell(30, 10);                                               // listed, all sides unset
    paintfield(DARK_GREY);
    set_tilt(0.0);
    drawfloor3d();
    draw_faces3d();

    // Cell (10, 10): floor x 140..150, y 116..125, framed by black faces.
    for (int dy = 0; dy <= 10; dy++) {
        for (int dx = 0; dx <= 10; dx++) {
            int x = 140 + dx;
            int y = 116 + dy;
            uint8_t want = YELLOW;
            if (dy == 10) {
                want = (dx == 4 || dx == 5) ? LIGHT_MAGENTA : (dx == 10 ? DARK_GREY : BLACK);
            } else if (dy == 0 || dx == 0 || dx == 10) {
                want = BLACK;
            }
            EXPECT_EQ(pixel(x, y), want) << "listed cell at (" << dx << ", " << dy << ")";
        }
    }

    // Cell (20, 10): walls on all sides but the open south one, and no floor.
    EXPECT_EQ(side_of(20, 10, NORTH), SIDE_WALL);
    EXPECT_EQ(side_of(20, 10, EAST), SIDE_WALL);
    EXPECT_EQ(side_of(20, 10, SOUTH), SIDE_OPEN);
    EXPECT_EQ(side_of(20, 10, WEST), SIDE_WALL);
    for (int d = 0; d < 10; d++) {
        EXPECT_EQ(pixel(240 + d, 116), BLACK) << "north face at " << d;
        EXPECT_EQ(pixel(250, 116 + d), BLACK) << "east face at " << d;
        EXPECT_EQ(pixel(240, 116 + d), BLACK) << "west face at " << d;
        EXPECT_EQ(pixel(241 + d, 126), DARK_GREY) << "open south side at " << d;
    }
    EXPECT_EQ(pixel(245, 120), DARK_GREY);

    // Cell (30, 10): a floor, no faces, and its sides stay unset.
    for (int16_t side = NORTH; side <= WEST; side++) {
        EXPECT_EQ(side_of(30, 10, side), SIDE_UNSET);
    }
    for (int dy = 0; dy < 10; dy++) {
        for (int dx = 0; dx <= 10; dx++) {
            EXPECT_EQ(pixel(340 + dx, 116 + dy), YELLOW) << "at (" << dx << ", " << dy << ")";
        }
    }
    EXPECT_EQ(pixel(340, 126), DARK_GREY);
}

TEST_F(View3dTest, FloorStopsAtTheFirstEmptySlotAndAfterMaxnodesSlots) {
    struct Case {
        const char* name;
        int16_t maxnodes;
        bool hole;
        bool floors[3];
    } cases[] = {
        {"all listed", NODES_NOT_GIVEN, false, {true, true, true}},
        {"maxnodes 2", 2, false, {true, true, false}},
        {"empty slot 1", NODES_NOT_GIVEN, true, {true, false, false}},
        {"maxnodes 0", 0, false, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maze_reset();
        listcell(0, 0);
        listcell(1, 0);
        listcell(2, 0);
        if (c.hole) {
            node_list[1] = NODE_EMPTY;
        }
        maxnodes = c.maxnodes;
        paintfield(DARK_GREY);
        set_tilt(0.0);
        drawfloor3d();
        for (int column = 0; column < 3; column++) {
            EXPECT_EQ(pixel(45 + 10 * column, 20), c.floors[column] ? YELLOW : DARK_GREY)
                << "cell " << column;
        }
    }
}

TEST_F(View3dTest, EastFacesOfTheLastColumnFallOffTheScreen) {
    setsides(59, 10, SIDE_OPEN, SIDE_WALL, SIDE_OPEN, SIDE_OPEN);
    paintfield(DARK_GREY);
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::memcpy(before, vga.pixels, sizeof before);
    for (double angle : {0.0, 45.0, 90.0}) {
        SCOPED_TRACE(angle);
        set_tilt(angle);
        draw_faces3d();
        EXPECT_EQ(std::memcmp(before, vga.pixels, sizeof before), 0);
    }
    side_of(59, 10, WEST) = SIDE_WALL;
    set_tilt(0.0);
    draw_faces3d();
    EXPECT_EQ(pixel(630, 116), BLACK);
}

TEST_F(View3dTest, AnglePromptTakesZeroToNinetyAndAsksAgainOtherwise) {
    struct Case {
        const char* keys; // the answers, then the key that leaves the view
        double angle;
    } cases[] = {
        {"0\rq", 0.0},
        {"90\rq", 90.0},
        {"\rq", 0.0},
        {"abc\rq", 0.0},
        {"  12.5abc\rq", 12.5},
        {"-0.5\r90.5\r45\rq", 45.0},
        {"90.000001\r60\rq", 60.0},
        {"nan\rinf\r1e999\r-inf\r30\rq", 30.0},
        {"0000000456\rq", 45.0}, // the tenth character is refused
        {"-0\rq", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        maze_reset();
        keyboard_reset();
        typekeys(c.keys);
        draw3d();
        EXPECT_EQ(view3d_angle(), c.angle);
        EXPECT_TRUE(keyboard_empty()) << "the answers were taken differently";
        EXPECT_EQ(status_row(12), "Commands: P ");
    }
}

TEST_F(View3dTest, ViewPaintsTheFieldAndTurnsUnsetSidesOfOccupiedCellsIntoWalls) {
    setsides(5, 5, SIDE_UNSET, SIDE_DOOR, SIDE_UNSET, SIDE_UNSET);
    typekeys("45\rx");
    draw3d();
    for (int16_t side = NORTH; side <= WEST; side++) {
        EXPECT_EQ(side_of(5, 5, side), side == EAST ? SIDE_DOOR : SIDE_WALL);
    }
    EXPECT_EQ(pixel(40, 16), DARK_GREY);
    EXPECT_EQ(pixel(639, 475), DARK_GREY);
    EXPECT_EQ(pixel(39, 300), BLACK);
    EXPECT_EQ(pixel(300, 476), BLACK);
    EXPECT_EQ(view3d_angle(), 45.0);
}

TEST_F(View3dTest, PrintKeyPrintsAndPromptsAgain) {
    typekeys("45\rPpq");
    draw3d();
    EXPECT_EQ(line_count, 150);
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(status_row(11), "Commands: P");
}

TEST_F(View3dTest, ExtendedKeyLeavesTheViewWithItsScanCode) {
    typekeys("45\r");
    keyboard_push(0, 80); // down arrow; 80 is also the code of 'P'
    typekeys("x");
    draw3d();
    EXPECT_EQ(line_count, 0);
    ASSERT_FALSE(keyboard_empty());
    EXPECT_EQ(read_key(), 'x');
}

} // namespace
