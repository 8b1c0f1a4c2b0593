// The screen, keyboard and command-interpreter services as the program calls them: graphics
// primitives on the 640 x 480 16-colour screen, text positioning and formatted output, key
// polling and reading, line input, and command lines.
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

void text_at(int16_t row, int16_t column); // 1-based
// printf conventions, teletype output at the text cursor.
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

int16_t key_waiting(); // -1 while a keystroke waits, else 0; nothing consumed
int16_t read_key();    // waits; a character code, or 0 and then the scan code
// Waits for Enter; echoes; Backspace erases; at most size - 1 characters are taken, the rest
// refused. buffer holds the line without its end, zero-terminated.
void read_line(char* buffer, int16_t size);
void run_command(const char* line);

// Waits until a keystroke or mouse event arrives or timeout_ms pass (-1: no limit), without
// spinning. For loops that would otherwise poll with nothing else to do.
void wait_for_input(int32_t timeout_ms);
