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

// The dark grey field of the plan and the 3-D view: rows 16 to 475 from x 40 to the screen's
// right edge, a line a row.
void draw_field();
void drawplan();
void drawfloors();
void drawwall(int16_t x, int16_t y, int16_t side);
void drawdoor(int16_t x, int16_t y, int16_t side);
void drawarch(int16_t x, int16_t y, int16_t side);
void drawopen(int16_t x, int16_t y, int16_t side);
void showcommands();
void clearstatus();
