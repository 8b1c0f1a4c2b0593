// The plan view: the maze seen from above, and the status line above it.
#pragma once
#include <cstdint>

constexpr int16_t CELL_SIZE = 10;
constexpr int16_t PLAN_LEFT = 40;
constexpr int16_t PLAN_TOP = 16;

struct PixelOffset {
    int16_t dx;
    int16_t dy;
};

extern const PixelOffset DoorPixels[4][10];
extern const PixelOffset ArchPixels[4][11];
// Each side's line, from and to, as offsets from the cell's top-left pixel; both ends drawn.
extern const PixelOffset SIDE_LINES[4][2];

// The field's rows; each is drawn from PLAN_LEFT to the screen's right edge. A floor covers its
// cell's 11 pixel columns x0 .. x0 + 10 (the east line included) and 10 pixel rows
// y0 .. y0 + 9.
constexpr int16_t PLAN_FIELD_TOP = 16;
constexpr int16_t PLAN_FIELD_BOTTOM = 475;
constexpr int16_t FLOOR_WIDTH = 11;
constexpr int16_t FLOOR_HEIGHT = 10;

// The dark grey field of the plan and the 3-D view: rows 16 to 475 from x 40 to the screen's
// right edge, a line a row.
void draw_field();
void drawplan();
// What drawing the plan does to the grid, without drawing: every unset side of a listed cell
// becomes a wall. drawplan does this first; a batch carve does it before it saves a maze, as
// the program saves one only after the plan has been drawn.
void wall_unset_sides();
void drawfloors();
// The line of a wall, door or arch side of the cell whose top left is (x, y); false, with
// nothing drawn, for any other code.
bool draw_side_mark(int16_t x, int16_t y, int16_t side, int16_t code);
void drawwall(int16_t x, int16_t y, int16_t side);
void drawdoor(int16_t x, int16_t y, int16_t side);
void drawarch(int16_t x, int16_t y, int16_t side);
void drawopen(int16_t x, int16_t y, int16_t side);
void showcommands();
void clearstatus();
