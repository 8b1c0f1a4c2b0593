// Edit mode: set any side of any cell from the keyboard, with the mouse choosing the cell.
#pragma once
#include "display/screen.h"
#include <cstdint>

extern int16_t cursor_x;
extern int16_t cursor_y;
extern ScreenImage CursorImage;

void editmode_reset();
void editmaze();
void magnify(int16_t x0, int16_t y0);
void setside(int16_t column, int16_t row, int16_t key, int16_t code);
void showmouseinfo(int16_t column, int16_t row);
