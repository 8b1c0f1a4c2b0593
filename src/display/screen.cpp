// The screen's graphics as the program calls them, over the in-memory VGA adapter: video modes,
// the pen, lines, rectangles, pixels and images. Graphics calls draw into the picture of mode
// 18 only; in text mode there is no pixel plane to draw on.
#include "display/screen.h"

#include <cstring>

#include "console/console.h"
#include "platform/harness/transcript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

namespace {

uint8_t pen_color = 15;
int16_t pen_x = 0;
int16_t pen_y = 0;

bool on_screen(int32_t x, int32_t y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// Sets one pixel in the pen's colour; points off the screen, or any point while the adapter
// is in text mode, are dropped.
void plot(int32_t x, int32_t y) {
    if (vga.mode == VIDEO_GRAPHICS && on_screen(x, y)) {
        vga.pixels[y][x] = pen_color;
    }
}

int32_t absolute(int32_t v) {
    return v < 0 ? -v : v;
}

void order(int16_t* low, int16_t* high) {
    if (*low > *high) {
        int16_t keep = *low;
        *low = *high;
        *high = keep;
    }
}

} // namespace

void screen_reset() {
    vga_reset();
    pen_color = 15;
    pen_x = 0;
    pen_y = 0;
    keyboard_reset();
    clear_failure();
}

void set_graphics_mode() {
    transcript_mode(VIDEO_GRAPHICS);
    vga_set_mode(VIDEO_GRAPHICS);
}

void set_text_mode() {
    transcript_mode(VIDEO_TEXT);
    vga_set_mode(VIDEO_TEXT);
}

void set_color(int16_t color) {
    pen_color = static_cast<uint8_t>(color & 0x0F);
}

void move_to(int16_t x, int16_t y) {
    pen_x = x;
    pen_y = y;
}

namespace {

// A line along a row or a column: the pixels Bresenham's steps give, set a span at a time.
bool straight_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (y0 == y1) {
        if (vga.mode == VIDEO_GRAPHICS && y0 >= 0 && y0 < SCREEN_HEIGHT) {
            int32_t left = x0 < x1 ? x0 : x1;
            int32_t right = x0 < x1 ? x1 : x0;
            left = left < 0 ? 0 : left;
            right = right >= SCREEN_WIDTH ? SCREEN_WIDTH - 1 : right;
            if (left <= right) {
                memset(&vga.pixels[y0][left], pen_color, static_cast<size_t>(right - left + 1));
            }
        }
        return true;
    }
    if (x0 == x1) {
        if (vga.mode == VIDEO_GRAPHICS && x0 >= 0 && x0 < SCREEN_WIDTH) {
            int32_t top = y0 < y1 ? y0 : y1;
            int32_t bottom = y0 < y1 ? y1 : y0;
            top = top < 0 ? 0 : top;
            bottom = bottom >= SCREEN_HEIGHT ? SCREEN_HEIGHT - 1 : bottom;
            for (int32_t y = top; y <= bottom; y++) {
                vga.pixels[y][x0] = pen_color;
            }
        }
        return true;
    }
    return false;
}

} // namespace

void line_to(int16_t x, int16_t y) {
    // Bresenham's line: whole-number steps along the longer axis, both ends drawn.
    int32_t x0 = pen_x;
    int32_t y0 = pen_y;
    if (straight_line(x0, y0, x, y)) {
        pen_x = x;
        pen_y = y;
        vga.changes++;
        return;
    }
    int32_t dx = absolute(x - x0);
    int32_t dy = -absolute(y - y0);
    int32_t step_x = x0 < x ? 1 : -1;
    int32_t step_y = y0 < y ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x && y0 == y) {
            break;
        }
        int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y0 += step_y;
        }
    }
    pen_x = x;
    pen_y = y;
    vga.changes++;
}

void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    order(&x1, &x2);
    order(&y1, &y2);
    for (int32_t y = y1; y <= y2; y++) {
        for (int32_t x = x1; x <= x2; x++) {
            plot(x, y);
        }
    }
    vga.changes++;
}

void frame_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    order(&x1, &x2);
    order(&y1, &y2);
    for (int32_t x = x1; x <= x2; x++) {
        plot(x, y1);
        plot(x, y2);
    }
    for (int32_t y = y1; y <= y2; y++) {
        plot(x1, y);
        plot(x2, y);
    }
    vga.changes++;
}

void put_pixel(int16_t x, int16_t y) {
    plot(x, y);
    vga.changes++;
}

int16_t get_pixel(int16_t x, int16_t y) {
    if (vga.mode != VIDEO_GRAPHICS || !on_screen(x, y)) {
        return 0;
    }
    return vga.pixels[y][x];
}

void grab_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenImage* image) {
    order(&x1, &x2);
    order(&y1, &y2);
    int32_t width = x2 - x1 + 1;
    int32_t height = y2 - y1 + 1;
    image->width = static_cast<int16_t>(width < IMAGE_MAX_SIDE ? width : IMAGE_MAX_SIDE);
    image->height = static_cast<int16_t>(height < IMAGE_MAX_SIDE ? height : IMAGE_MAX_SIDE);
    for (int16_t row = 0; row < image->height; row++) {
        for (int16_t column = 0; column < image->width; column++) {
            image->pixels[row][column] = static_cast<uint8_t>(
                get_pixel(static_cast<int16_t>(x1 + column), static_cast<int16_t>(y1 + row)));
        }
    }
}

void xor_image(int16_t x, int16_t y, const ScreenImage* image) {
    if (vga.mode != VIDEO_GRAPHICS) {
        return;
    }
    for (int16_t row = 0; row < image->height && row < IMAGE_MAX_SIDE; row++) {
        for (int16_t column = 0; column < image->width && column < IMAGE_MAX_SIDE; column++) {
            int32_t px = x + column;
            int32_t py = y + row;
            if (on_screen(px, py)) {
                vga.pixels[py][px] ^= static_cast<uint8_t>(image->pixels[row][column] & 0x0F);
            }
        }
    }
    vga.changes++;
}
