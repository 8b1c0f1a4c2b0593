// The screen, keyboard and command-interpreter services as the program calls them, over the
// in-memory VGA adapter, the keyboard buffer and the input layer. Graphics calls draw into the
// picture of mode 18 only; in text mode there is no pixel plane to draw on.
#include "display/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/shell.h"
#include "platform/transcript.h"
#include "platform/vga.h"

namespace {

constexpr int16_t PRINT_BUFFER_SIZE = 8192; // room for a message holding a whole path
constexpr int16_t KEY_ENTER = 13;
constexpr int16_t KEY_BACKSPACE = 8;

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

// Moves the text cursor one character back, to the end of the row above from column 1.
void cursor_back() {
    if (vga.cursor_column > 0) {
        vga.cursor_column--;
    } else if (vga.cursor_row > 0) {
        vga.cursor_row--;
        vga.cursor_column = TEXT_COLUMNS - 1;
    }
}

} // namespace

void screen_reset() {
    vga_reset();
    pen_color = 15;
    pen_x = 0;
    pen_y = 0;
    keyboard_reset();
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

// A line along a row or a column: the pixels Bresenham's steps give, set a span at a time.
static bool straight_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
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

void text_at(int16_t row, int16_t column) {
    transcript_at(row, column);
    int16_t rows = vga_text_rows();
    int16_t r = static_cast<int16_t>(row < 1 ? 1 : (row > rows ? rows : row));
    int16_t c =
        static_cast<int16_t>(column < 1 ? 1 : (column > TEXT_COLUMNS ? TEXT_COLUMNS : column));
    vga.cursor_row = static_cast<int16_t>(r - 1);
    vga.cursor_column = static_cast<int16_t>(c - 1);
}

namespace {

// The conversions the program prints (%d %i %u %x %X %c %s %%, with the flags '-' and '0'
// and a field width) are formatted here, the way printf formats them; any other format goes
// to vsnprintf. A progress line printed after every carving step costs a few nanoseconds.
bool format_simple(char* out, size_t size, size_t* length, const char* format, va_list values) {
    // The longest text a conversion here can give is a field of at most 255 characters or a
    // string; the room is checked once per piece, so the inner loops store without checks.
    size_t used = 0;
    const char* p = format;
    for (;;) {
        char* at = out + used;
        char* last = out + size - 1;
        while (*p != '%' && *p != '\0') {
            if (at == last) {
                return false;
            }
            *at++ = *p++;
        }
        used = static_cast<size_t>(at - out);
        if (*p == '\0') {
            break;
        }
        p++;
        bool left = false;
        bool zero = false;
        for (;; p++) {
            if (*p == '-') {
                left = true;
            } else if (*p == '0') {
                zero = true;
            } else {
                break;
            }
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + (*p - '0');
            if (width > 255) {
                return false;
            }
            p++;
        }
        char digits[16];
        int count = 0;
        const char* body = digits;
        bool negative = false;
        switch (*p) {
        case '%':
            if (width != 0 || left || zero) {
                return false;
            }
            digits[0] = '%';
            count = 1;
            break;
        case 'd':
        case 'i': {
            int value = va_arg(values, int);
            negative = value < 0;
            unsigned magnitude =
                negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
            char* end = digits + sizeof digits;
            do {
                *--end = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            body = end;
            count = static_cast<int>(digits + sizeof digits - end);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned value = va_arg(values, unsigned);
            unsigned base = *p == 'u' ? 10u : 16u;
            const char* symbols = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            char* end = digits + sizeof digits;
            do {
                *--end = symbols[value % base];
                value /= base;
            } while (value != 0);
            body = end;
            count = static_cast<int>(digits + sizeof digits - end);
            break;
        }
        case 'c':
            digits[0] = static_cast<char>(va_arg(values, int));
            count = 1;
            zero = false;
            break;
        case 's':
            body = va_arg(values, const char*);
            if (body == nullptr) {
                return false;
            }
            count = static_cast<int>(strnlen(body, size));
            zero = false;
            break;
        default:
            return false;
        }
        p++;
        int shown = count + (negative ? 1 : 0);
        int pad = width > shown ? width - shown : 0;
        if (used + static_cast<size_t>(shown + pad) >= size) {
            return false;
        }
        at = out + used;
        if (!left && !zero) {
            for (int k = 0; k < pad; k++) {
                *at++ = ' ';
            }
        }
        if (negative) {
            *at++ = '-';
        }
        if (!left && zero) {
            for (int k = 0; k < pad; k++) {
                *at++ = '0';
            }
        }
        for (int k = 0; k < count; k++) {
            *at++ = body[k];
        }
        if (left) {
            for (int k = 0; k < pad; k++) {
                *at++ = ' ';
            }
        }
        used = static_cast<size_t>(at - out);
    }
    out[used] = '\0';
    *length = used;
    return true;
}

} // namespace

void print_text(const char* format, ...) {
    char text[PRINT_BUFFER_SIZE];
    size_t length = 0;
    va_list values;
    va_start(values, format);
    bool simple = format_simple(text, sizeof text, &length, format, values);
    va_end(values);
    if (!simple) {
        va_start(values, format);
        int written = std::vsnprintf(text, sizeof text, format, values);
        va_end(values);
        if (written < 0) {
            return;
        }
        length = static_cast<size_t>(written) < sizeof text ? static_cast<size_t>(written)
                                                            : sizeof text - 1;
    }
    vga_put_text(reinterpret_cast<const uint8_t*>(text), length);
    transcript_print(text, length);
}

int16_t key_waiting() {
    return input_key_waiting() ? -1 : 0;
}

int16_t read_key() {
    while (keyboard_empty()) {
        input_wait(-1);
    }
    int16_t code = keyboard_pop();
    transcript_key(code);
    if (keyboard_empty()) {
        keyscript_on_keystroke_read();
    }
    return code;
}

void read_line(char* buffer, int16_t size) {
    int16_t length = 0;
    for (;;) {
        int16_t code = read_key();
        if (code == KEY_ENTER) {
            break;
        }
        if (code == 0) {
            read_key(); // an extended key's scan code: no character to take
        } else if (code == KEY_BACKSPACE) {
            if (length > 0) {
                length--;
                cursor_back();
                int16_t row = vga.cursor_row;
                int16_t column = vga.cursor_column;
                vga_put_char(' ');
                vga.cursor_row = row;
                vga.cursor_column = column;
            }
        } else if (code >= 32 && code <= 126 && length < size - 1) {
            buffer[length++] = static_cast<char>(code);
            vga_put_char(static_cast<uint8_t>(code));
        }
    }
    // Enter is echoed as DOS echoes it, as a line end.
    vga_put_char('\n');
    if (size > 0) {
        buffer[length] = '\0';
    }
}

void run_command(const char* line) {
    transcript_command(line);
    shell_run(line);
}

void wait_for_input(int32_t timeout_ms) {
    input_wait(timeout_ms);
}
