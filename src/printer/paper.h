// The printed paper: a 9-pin Epson-compatible printer's byte stream turned into pages of dots,
// as the printer would strike them on 8.5 x 11 inch fanfold paper. Pure over its input bytes;
// no drawing here (the corrix-printout tool draws the dots as PDF or PNG).
#pragma once
#include <cstddef>
#include <cstdint>

// The print line is 8 inches of 480 dot columns, 1/60 inch apart (single density); the paper
// moves in 1/72 inch steps, so a page of 11 inches has 792 dot rows, one per pin spacing.
constexpr int16_t PAPER_COLUMNS = 480;
constexpr int16_t PAPER_ROWS = 792;
constexpr int16_t PAPER_ROW_BYTES = PAPER_COLUMNS / 8;
constexpr int16_t PAPER_MAX_PAGES = 64;
constexpr int16_t PAPER_PINS = 8;             // pins an ESC K column drives, bit 7 the top one
constexpr int16_t PAPER_DEFAULT_SPACING = 12; // 1/6 inch, after power-on and ESC "@"
constexpr int16_t PAPER_MESSAGE_SIZE = 1024;

// The sheet in points (1/72 inch): the print line is centred across the 8.5 inch sheet, so it
// starts 0.25 inch from the left edge; dot row 0 lies at the very top of the sheet (top of
// form is the sheet's top edge, no top margin).
constexpr int16_t PAPER_WIDTH_POINTS = 612;
constexpr int16_t PAPER_HEIGHT_POINTS = 792;
constexpr int16_t PAPER_LEFT_MARGIN_POINTS = 18;

struct PaperDots {
    // dots[page][row][byte]: column c is bit 7 - c % 8 of byte c / 8; 1 is a dot. Only the
    // first page_count pages are cleared and valid.
    uint8_t dots[PAPER_MAX_PAGES][PAPER_ROWS][PAPER_ROW_BYTES];
    int16_t page_count; // sheets up to the last one with a dot; at least 1

    // Where the head stands when the stream ends.
    int16_t head_page;    // 0 .. PAPER_MAX_PAGES (the latter: run off the last sheet)
    int16_t head_row;     // 0 .. PAPER_ROWS - 1, in 1/72 inch from the top of head_page
    int16_t head_column;  // 0 .. PAPER_COLUMNS, in 1/60 inch from the left end of the line
    int16_t line_spacing; // in 1/72 inch

    // What the stream held that could not be printed as it asked. Counts are 32-bit: a
    // stream of many megabytes can hold more than 32767 of each.
    int32_t bit_images;        // ESC "K" commands taken
    int32_t truncated_have;    // a bit image cut short by the end: data bytes present ...
    int32_t truncated_want;    // ... and announced; both 0 when none was cut short
    int16_t truncated_count;   // -1: the stream ended inside the two count bytes of ESC "K"
    int16_t truncated_command; // -1: it ended inside the parameters of another ESC command
    int16_t escape_at_end;     // -1: the stream's last byte was a lone ESC
    int16_t page_limit;        // -1: a dot fell past the last page, and rendering stopped
    int32_t dropped_columns;   // bit-image columns past the 480-dot line, not printed
    int32_t unknown_escapes;   // ESC commands not known at all: ESC and the command byte skipped
    int32_t ignored_escapes;   // known ESC commands the paper does not show, skipped whole
    int32_t other_images;      // bit images in other densities (ESC L, Y, Z, *, ^) skipped
    int32_t text_bytes;        // printable characters, not drawn

    // One line, ended by '\n', for each of the problems above, in the order of the fields.
    char messages[PAPER_MESSAGE_SIZE];
};

// Renders length bytes (bytes may be null when length is 0) onto out from a blank first page:
// never reads outside bytes[0 .. length - 1], never writes outside *out.
void paper_render(const uint8_t* bytes, size_t length, PaperDots* out);
// The same; with new_sheet_each -1, each print starts on a sheet of its own, as separate
// prints come out of a printer that tears its paper off between them: the line spacing of
// 8/72 inch (ESC "A" 8) that begins a print of the program's, met after earlier bit images,
// first feeds to the top of the next sheet unless the head already stands at the top of a
// blank one. paper_render keeps the fanfold as one stream (0).
void paper_render_prints(const uint8_t* bytes, size_t length, PaperDots* out,
                         int16_t new_sheet_each);

// -1 when the dot at (page, row, column) is struck, 0 when it is not or lies off the paper.
int16_t paper_dot(const PaperDots* result, int16_t page, int16_t row, int16_t column);
int16_t paper_page_count(const PaperDots* result);
// Dots struck on one page (0 for a page the paper does not have).
int32_t paper_page_dots(const PaperDots* result, int16_t page);
