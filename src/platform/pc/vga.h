// The in-memory VGA adapter: the 640 x 480, 16-colour picture of graphics mode 18 and the
// 80-column text cells of text mode 3 (25 rows) and of graphics mode (30 rows).
// The display services draw into it; the window and the screenshots only show it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t SCREEN_WIDTH = 640;
constexpr int16_t SCREEN_HEIGHT = 480;
constexpr int16_t GLYPH_WIDTH = 8; // a character cell in pixels
constexpr int16_t GLYPH_HEIGHT = 16;
constexpr int16_t TEXT_COLUMNS = 80;
constexpr int16_t TEXT_MODE_ROWS = 25;                                // text mode 3
constexpr int16_t GRAPHICS_TEXT_ROWS = 30;                            // graphics mode 18: 480 / 16
constexpr int16_t TEXT_SCREEN_HEIGHT = TEXT_MODE_ROWS * GLYPH_HEIGHT; // 400 pixel rows

constexpr int16_t VIDEO_TEXT = 3;
constexpr int16_t VIDEO_GRAPHICS = 18;

constexpr uint8_t TEXT_MODE_COLOR = 7;      // light grey on black
constexpr uint8_t GRAPHICS_TEXT_COLOR = 15; // bright white on black

struct VgaState {
    int16_t mode;                                    // VIDEO_TEXT or VIDEO_GRAPHICS
    uint8_t pixels[SCREEN_HEIGHT][SCREEN_WIDTH];     // graphics mode colour indices
    uint8_t cells[GRAPHICS_TEXT_ROWS][TEXT_COLUMNS]; // character in each text cell
    int16_t cursor_row;                              // 0-based text cursor
    int16_t cursor_column;
    uint32_t changes; // raised by every change to what the screen shows
};

extern VgaState vga;

void vga_reset(); // text mode 3, cleared, cursor home

// Switches mode and clears the screen and the cells; the cursor goes home.
void vga_set_mode(int16_t mode);

int16_t vga_text_rows(); // 25 in text mode, 30 in graphics mode

// Clears the current mode's screen and cells and homes the cursor (what "cls" does).
void vga_clear();

// Moves the text cursor to row and column (0-based, within the mode's rows and 80 columns).
// The cursor is not drawn, so moving it changes nothing on the screen.
void vga_set_cursor(int16_t row, int16_t column);

// The pixel plane of graphics mode. In text mode there is no pixel plane to draw on, and these
// draw nothing; nor do they draw points off the screen. Each call that draws counts as one
// change of what the screen shows.
void vga_plot(int32_t x, int32_t y, uint8_t color); // one pixel
// The pixels from x1 to x2 of row y, both included, in either order.
void vga_row_span(int32_t y, int32_t x1, int32_t x2, uint8_t color);
// The pixels from y1 to y2 of column x, both included, in either order.
void vga_column_span(int32_t x, int32_t y1, int32_t y2, uint8_t color);
// Row y from x on: count pixels take their colours from colours.
void vga_put_row(int32_t x, int32_t y, const uint8_t* colours, int32_t count);
// Row y from x on: each of count pixels becomes itself XOR the low four bits of its value.
void vga_xor_row(int32_t x, int32_t y, const uint8_t* values, int32_t count);

// Teletype output of one character at the cursor: '\n' to column 1 of the next row, '\t' to
// the next multiple of 8 columns, 7 rings the bell, '\r' to column 1; others are painted and
// the cursor advances, wrapping at column 80 and scrolling at the last row.
void vga_put_char(uint8_t ch);

// Teletype output of length characters, each as vga_put_char writes it.
void vga_put_text(const uint8_t* text, size_t length);

// The picture as shown, one colour index per pixel: 640 x 480 in graphics mode, 640 x 400 in
// text mode (the cells painted with the font). Writes into out (at least 640 x 480 bytes).
void vga_render(uint8_t* out, int16_t* width, int16_t* height);

// The screen's characters as text, one line per text row, trailing blanks removed.
// Writes at most size bytes including the terminating zero; returns the length.
int32_t vga_text_dump(char* out, int32_t size);
