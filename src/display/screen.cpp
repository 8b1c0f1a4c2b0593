// The screen's graphics as the program calls them, over the in-memory VGA adapter: video modes,
// the pen, lines, rectangles, pixels and images. Graphics calls draw into the picture of mode
// 18 only; in text mode there is no pixel plane to draw on.
#include "display/screen.h"

#include "console/console.h"
#include "platform/harness/transcript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

namespace {

uint8_t pen_color = 15;
int16_t pen_x = 0;
int16_t pen_y = 0;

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

void line_to(int16_t x, int16_t y) {
    // Bresenham's line: whole-number steps along the longer axis, both ends drawn.
    int32_t x0 = pen_x;
    int32_t y0 = pen_y;
    // Along a row or a column the steps give every pixel between the ends: one span.
    if (y0 == y || x0 == x) {
        if (y0 == y) {
            vga_row_span(y0, x0, x, pen_color);
        } else {
            vga_column_span(x0, y0, y, pen_color);
        }
        pen_x = x;
        pen_y = y;
        return;
    }
    int32_t dx = absolute(x - x0);
    int32_t dy = -absolute(y - y0);
    int32_t step_x = x0 < x ? 1 : -1;
    int32_t step_y = y0 < y ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        vga_plot(x0, y0, pen_color);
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
}

void fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    order(&y1, &y2);
    for (int32_t y = y1; y <= y2; y++) {
        vga_row_span(y, x1, x2, pen_color);
    }
}

void frame_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    vga_row_span(y1, x1, x2, pen_color);
    vga_row_span(y2, x1, x2, pen_color);
    vga_column_span(x1, y1, y2, pen_color);
    vga_column_span(x2, y1, y2, pen_color);
}

void put_pixel(int16_t x, int16_t y) {
    vga_plot(x, y, pen_color);
}

int16_t get_pixel(int16_t x, int16_t y) {
    if (vga.mode != VIDEO_GRAPHICS || x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= SCREEN_HEIGHT) {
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
    int16_t height = image->height < IMAGE_MAX_SIDE ? image->height : IMAGE_MAX_SIDE;
    int16_t width = image->width < IMAGE_MAX_SIDE ? image->width : IMAGE_MAX_SIDE;
    for (int16_t row = 0; row < height; row++) {
        vga_xor_row(x, y + row, image->pixels[row], width);
    }
}
