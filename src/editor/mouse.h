// The mouse driver interface and the program's own pointer, drawn by exclusive-or.
#pragma once
#include "display/screen.h"
#include <cstdint>

extern int16_t mouse_present;
extern int16_t mouse_buttons;
extern int16_t mouse_x;
extern int16_t mouse_y;

extern int16_t pointer_x;
extern int16_t pointer_y;
extern int16_t pointer_shown;
extern int16_t first_poll;

extern const ScreenImage PointerImage;

void mouse_reset(); // the state at program start (nothing called in the driver)
void mousecall(int16_t function, int16_t a = 0, int16_t b = 0);
int16_t pollmouse();
