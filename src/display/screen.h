// The screen's graphics as the program calls them: the video modes and the graphics
// primitives on the 640 x 480 16-colour screen. Text, keys and command lines are the
// console's (console/console.h).
#pragma once
#include <cstdint>

constexpr int16_t IMAGE_MAX_SIDE = 32;

// A rectangle of colour indices kept from the screen (grab_image) or drawn by xor_image.
struct ScreenImage {
    int16_t width;
    int16_t height;
    uint8_t pixels[IMAGE_MAX_SIDE][IMAGE_MAX_SIDE];
};

void screen_reset(); // text mode, pen at (0, 0), colour 15, nothing waiting

void set_graphics_mode(); // mode 18: 640 x 480, black, text cells 80 x 30
void set_text_mode();     // mode 3: 80 x 25 text, cleared, cursor at row 1, column 1

void set_color(int16_t color);
void move_to(int16_t x, int16_t y);
void line_to(int16_t x, int16_t y); // both ends drawn; the pen stays at (x, y)
void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void frame_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void put_pixel(int16_t x, int16_t y);
int16_t get_pixel(int16_t x, int16_t y); // 0 off the screen
// Keeps the rectangle's colours (at most 32 x 32; off-screen pixels read 0).
void grab_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenImage* image);
void xor_image(int16_t x, int16_t y, const ScreenImage* image);
