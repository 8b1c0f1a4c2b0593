// The in-memory VGA adapter: the pixel plane of graphics mode 18, the character cells of both
// modes, and the BIOS teletype that writes characters at the text cursor.
// In graphics mode a character is painted into the pixels, whole cell, white on black.
#include "platform/pc/vga.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/pc/font.h"

VgaState vga;

namespace {

constexpr uint8_t BLANK = ' ';

// Paints one character cell of the graphics picture: every pixel of the 8 x 16 cell is set,
// foreground or black, so a space erases whatever was under it.
void paint_cell(int16_t row, int16_t column, uint8_t ch) {
    const uint8_t* glyph = FONT_8X16[ch];
    for (int16_t line = 0; line < GLYPH_HEIGHT; line++) {
        uint8_t* out = &vga.pixels[row * GLYPH_HEIGHT + line][column * GLYPH_WIDTH];
        uint8_t bits = glyph[line];
        for (int16_t bit = 0; bit < GLYPH_WIDTH; bit++) {
            out[bit] = (bits & (0x80 >> bit)) ? GRAPHICS_TEXT_COLOR : 0;
        }
    }
}

// The cursor has gone past the last row: everything moves up one text row, and the new last
// row is blank. In graphics mode the whole picture moves up 16 pixel rows, as the BIOS does.
void scroll_up() {
    int16_t rows = vga_text_rows();
    std::memmove(&vga.cells[0][0], &vga.cells[1][0], (rows - 1) * TEXT_COLUMNS);
    std::memset(&vga.cells[rows - 1][0], BLANK, TEXT_COLUMNS);
    if (vga.mode == VIDEO_GRAPHICS) {
        std::memmove(&vga.pixels[0][0], &vga.pixels[GLYPH_HEIGHT][0],
                     (SCREEN_HEIGHT - GLYPH_HEIGHT) * SCREEN_WIDTH);
        std::memset(&vga.pixels[SCREEN_HEIGHT - GLYPH_HEIGHT][0], 0, GLYPH_HEIGHT * SCREEN_WIDTH);
    }
    vga.cursor_row = static_cast<int16_t>(rows - 1);
}

void next_row() {
    vga.cursor_column = 0;
    vga.cursor_row++;
    if (vga.cursor_row >= vga_text_rows()) {
        scroll_up();
    }
}

void write_cell(uint8_t ch) {
    vga.cells[vga.cursor_row][vga.cursor_column] = ch;
    if (vga.mode == VIDEO_GRAPHICS) {
        paint_cell(vga.cursor_row, vga.cursor_column, ch);
    }
    vga.cursor_column++;
    if (vga.cursor_column >= TEXT_COLUMNS) {
        next_row();
    }
}

} // namespace

void vga_reset() {
    vga_set_mode(VIDEO_TEXT);
}

void vga_set_mode(int16_t mode) {
    vga.mode = (mode == VIDEO_GRAPHICS) ? VIDEO_GRAPHICS : VIDEO_TEXT;
    std::memset(vga.pixels, 0, sizeof vga.pixels);
    std::memset(vga.cells, BLANK, sizeof vga.cells);
    vga.cursor_row = 0;
    vga.cursor_column = 0;
    vga.changes++;
}

int16_t vga_text_rows() {
    return vga.mode == VIDEO_GRAPHICS ? GRAPHICS_TEXT_ROWS : TEXT_MODE_ROWS;
}

void vga_clear() {
    vga_set_mode(vga.mode);
}

void vga_set_cursor(int16_t row, int16_t column) {
    vga.cursor_row = row;
    vga.cursor_column = column;
}

namespace {

bool on_screen(int32_t x, int32_t y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// The stretch of low..high (in either order) that lies within 0..size - 1; false when none does.
bool clip(int32_t* low, int32_t* high, int32_t size) {
    if (*low > *high) {
        int32_t keep = *low;
        *low = *high;
        *high = keep;
    }
    *low = *low < 0 ? 0 : *low;
    *high = *high >= size ? size - 1 : *high;
    return *low <= *high;
}

} // namespace

void vga_plot(int32_t x, int32_t y, uint8_t color) {
    if (vga.mode == VIDEO_GRAPHICS && on_screen(x, y)) {
        vga.pixels[y][x] = color;
        vga.changes++;
    }
}

void vga_row_span(int32_t y, int32_t x1, int32_t x2, uint8_t color) {
    if (vga.mode != VIDEO_GRAPHICS || y < 0 || y >= SCREEN_HEIGHT ||
        !clip(&x1, &x2, SCREEN_WIDTH)) {
        return;
    }
    std::memset(&vga.pixels[y][x1], color, static_cast<size_t>(x2 - x1 + 1));
    vga.changes++;
}

void vga_column_span(int32_t x, int32_t y1, int32_t y2, uint8_t color) {
    if (vga.mode != VIDEO_GRAPHICS || x < 0 || x >= SCREEN_WIDTH ||
        !clip(&y1, &y2, SCREEN_HEIGHT)) {
        return;
    }
    for (int32_t y = y1; y <= y2; y++) {
        vga.pixels[y][x] = color;
    }
    vga.changes++;
}

namespace {

// Of count pixels from x on row y, those that fall on the screen: from first up to, not
// including, end. False when none does (or there is no pixel plane).
bool row_on_screen(int32_t x, int32_t y, int32_t count, int32_t* first, int32_t* end) {
    if (vga.mode != VIDEO_GRAPHICS || y < 0 || y >= SCREEN_HEIGHT) {
        return false;
    }
    *first = x < 0 ? -x : 0;
    *end = x + count > SCREEN_WIDTH ? SCREEN_WIDTH - x : count;
    return *first < *end;
}

} // namespace

void vga_put_row(int32_t x, int32_t y, const uint8_t* colours, int32_t count) {
    int32_t first = 0;
    int32_t end = 0;
    if (!row_on_screen(x, y, count, &first, &end)) {
        return;
    }
    std::memcpy(&vga.pixels[y][x + first], colours + first, static_cast<size_t>(end - first));
    vga.changes++;
}

void vga_xor_row(int32_t x, int32_t y, const uint8_t* values, int32_t count) {
    int32_t first = 0;
    int32_t end = 0;
    if (!row_on_screen(x, y, count, &first, &end)) {
        return;
    }
    for (int32_t i = first; i < end; i++) {
        vga.pixels[y][x + i] ^= static_cast<uint8_t>(values[i] & 0x0F);
    }
    vga.changes++;
}

void vga_put_char(uint8_t ch) {
    switch (ch) {
    case '\n':
        next_row();
        break;
    case '\r':
        vga.cursor_column = 0;
        break;
    case '\t':
        // DOS writes a tab as spaces up to the next multiple of 8 columns, so it erases too.
        do {
            write_cell(BLANK);
        } while (vga.cursor_column % 8 != 0);
        break;
    case 7:
        host_bell();
        break;
    case 8:
        // Backspace moves the cursor left within its row and erases nothing.
        if (vga.cursor_column > 0) {
            vga.cursor_column--;
        }
        break;
    default:
        write_cell(ch);
        break;
    }
    vga.changes++;
}

void vga_put_text(const uint8_t* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        if (text[i] < 32 || vga.mode != VIDEO_TEXT) {
            vga_put_char(text[i]);
            i++;
            continue;
        }
        // A run of printable characters in text mode, up to the end of the cursor's row: the
        // cells take them and the cursor moves past them.
        uint8_t* cells = &vga.cells[vga.cursor_row][vga.cursor_column];
        size_t limit = static_cast<size_t>(TEXT_COLUMNS - vga.cursor_column);
        if (limit > length - i) {
            limit = length - i;
        }
        const uint8_t* from = text + i;
        size_t run = 0;
        while (run < limit && from[run] >= 32) {
            cells[run] = from[run];
            run++;
        }
        i += run;
        vga.cursor_column = static_cast<int16_t>(vga.cursor_column + run);
        vga.changes += static_cast<uint32_t>(run);
        if (vga.cursor_column >= TEXT_COLUMNS) {
            next_row();
        }
    }
}

void vga_render(uint8_t* out, int16_t* width, int16_t* height) {
    *width = SCREEN_WIDTH;
    if (vga.mode == VIDEO_GRAPHICS) {
        *height = SCREEN_HEIGHT;
        std::memcpy(out, vga.pixels, sizeof vga.pixels);
        return;
    }
    *height = TEXT_SCREEN_HEIGHT;
    for (int16_t row = 0; row < TEXT_MODE_ROWS; row++) {
        for (int16_t column = 0; column < TEXT_COLUMNS; column++) {
            const uint8_t* glyph = FONT_8X16[vga.cells[row][column]];
            for (int16_t line = 0; line < GLYPH_HEIGHT; line++) {
                uint8_t* pixel =
                    out + (row * GLYPH_HEIGHT + line) * SCREEN_WIDTH + column * GLYPH_WIDTH;
                for (int16_t bit = 0; bit < GLYPH_WIDTH; bit++) {
                    pixel[bit] = (glyph[line] & (0x80 >> bit)) ? TEXT_MODE_COLOR : 0;
                }
            }
        }
    }
}

int32_t vga_text_dump(char* out, int32_t size) {
    if (size <= 0) {
        return 0;
    }
    int32_t length = 0;
    int16_t rows = vga_text_rows();
    for (int16_t row = 0; row < rows; row++) {
        int16_t used = TEXT_COLUMNS;
        while (used > 0 && vga.cells[row][used - 1] == BLANK) {
            used--;
        }
        for (int16_t column = 0; column < used && length < size - 1; column++) {
            out[length++] = static_cast<char>(vga.cells[row][column]);
        }
        if (length < size - 1) {
            out[length++] = '\n';
        }
    }
    out[length] = '\0';
    return length;
}
