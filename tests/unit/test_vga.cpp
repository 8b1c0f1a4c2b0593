// The in-memory adapter and the small platform pieces under it: the teletype's cursor rules,
// scrolling, character painting, the text dump, the keyboard ring and the random source.
#include <gtest/gtest.h>

#include "screen_text.h"

#include <cstring>
#include <string>

#include "platform/pc/crand.h"
#include "platform/pc/font.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/palette.h"
#include "platform/pc/vga.h"

namespace {

// Sends each character through vga_put_char, so control characters act on the cursor. The cast
// keeps codes above 127 from turning negative where char is signed.
void put_text(const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        vga_put_char(static_cast<uint8_t>(*p));
    }
}

class VgaTest : public ::testing::Test {
  protected:
    // The adapter and the keyboard ring are global, so each test starts by clearing what the one
    // before it left. Tests that set no mode rely on the reset giving text mode.
    void SetUp() override {
        vga_reset();
        keyboard_reset();
    }
};

// Rows and columns here count from 0, but the case names speak of columns from 1: "column 80" is
// column 79 in the numbers.
struct CursorCase {
    const char* name;
    int16_t mode;
    int16_t row, column; // start, 0-based
    const char* text;
    int16_t end_row, end_column;
};

TEST_F(VgaTest, TeletypeMovesTheCursorAsTheBiosDoes) {
    // The case table keeps only a pointer to these characters, so the string has to live as long
    // as the table.
    const std::string eighty(80, 'x');
    const CursorCase cases[] = {
        {"line end goes to column 1 of the next row", VIDEO_TEXT, 3, 20, "ab\n", 4, 0},
        {"carriage return stays on the row", VIDEO_TEXT, 3, 20, "ab\r", 3, 0},
        {"tab from column 1 goes to column 9", VIDEO_TEXT, 0, 0, "\t", 0, 8},
        {"tab from the last column of a stop", VIDEO_TEXT, 0, 7, "\t", 0, 8},
        {"tab on a stop goes to the next one", VIDEO_TEXT, 0, 8, "\t", 0, 16},
        {"tab in the last stop wraps", VIDEO_TEXT, 2, 75, "\t", 3, 0},
        {"tab at column 80 wraps", VIDEO_TEXT, 2, 79, "\t", 3, 0},
        {"character in column 80 wraps", VIDEO_TEXT, 5, 79, "y", 6, 0},
        {"full row wraps by itself", VIDEO_TEXT, 5, 0, eighty.c_str(), 6, 0},
        {"line end on the last text row scrolls", VIDEO_TEXT, 24, 7, "\n", 24, 0},
        {"wrap on the last text row scrolls", VIDEO_TEXT, 24, 79, "z", 24, 0},
        {"graphics mode has 30 rows", VIDEO_GRAPHICS, 24, 7, "\n", 25, 0},
        {"line end on the last graphics row scrolls", VIDEO_GRAPHICS, 29, 7, "\n", 29, 0},
        {"backspace moves back", VIDEO_TEXT, 1, 5, "\b", 1, 4},
        {"backspace stops at column 1", VIDEO_TEXT, 1, 0, "\b", 1, 0},
        {"bell moves nothing", VIDEO_TEXT, 1, 5, "\a", 1, 5},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode switch puts the cursor at 0, 0, so the starting position has to be set after
        // it.
        vga_set_mode(c.mode);
        vga.cursor_row = c.row;
        vga.cursor_column = c.column;
        put_text(c.text);
        EXPECT_EQ(vga.cursor_row, c.end_row);
        EXPECT_EQ(vga.cursor_column, c.end_column);
    }
}

// The tab from column 2 blanks columns 2 to 7 and stops at 8, where X replaces "i"; "j" in column
// 9 stays.
TEST_F(VgaTest, TabWritesBlanksOverWhatWasThere) {
    put_text("abcdefghij");
    vga.cursor_column = 2;
    put_text("\tX");
    EXPECT_EQ(cell_row(0), "ab      Xj");
}

// The line end on row 24 scrolls by one: "first" is lost, "second" moves to row 0, "last" goes
// from row 24 to 23, and the new bottom row is blank.
TEST_F(VgaTest, TextModeScrollMovesTheCellsUp) {
    put_text("first\nsecond");
    vga.cursor_row = 24;
    vga.cursor_column = 0;
    put_text("last\n");
    EXPECT_EQ(cell_row(0), "second");
    EXPECT_EQ(cell_row(23), "last");
    EXPECT_EQ(cell_row(24), "");
}

TEST_F(VgaTest, GraphicsScrollMovesThePictureUpOneTextRow) {
    vga_set_mode(VIDEO_GRAPHICS);
    vga.pixels[20][100] = 4; // in text row 2
    vga.pixels[470][3] = 9;  // in the last text row
    vga.cells[29][0] = 'Q';
    vga.cursor_row = 29;
    put_text("\n");
    EXPECT_EQ(vga.pixels[4][100], 4);
    EXPECT_EQ(vga.pixels[454][3], 9);
    EXPECT_EQ(vga.pixels[470][3], 0);
    EXPECT_EQ(vga.cells[28][0], 'Q');
    EXPECT_EQ(vga.cells[29][0], ' ');
}

TEST_F(VgaTest, GraphicsCharacterRepaintsItsWholeCell) {
    vga_set_mode(VIDEO_GRAPHICS);
    // A background other than 0 shows that the clear bits of the glyph are painted too, not just
    // the set ones.
    std::memset(vga.pixels, 8, sizeof vga.pixels);
    vga.cursor_row = 2;
    vga.cursor_column = 3;
    put_text("A");
    for (int16_t line = 0; line < GLYPH_HEIGHT; line++) {
        for (int16_t bit = 0; bit < GLYPH_WIDTH; bit++) {
            uint8_t expected =
                (FONT_8X16[static_cast<uint8_t>('A')][line] & (0x80 >> bit)) ? 15 : 0;
            ASSERT_EQ(vga.pixels[32 + line][24 + bit], expected) << line << "," << bit;
        }
    }
    EXPECT_EQ(vga.pixels[31][24], 8); // the cell above is untouched
    EXPECT_EQ(vga.pixels[32][32], 8); // and the cell to the right
    // Printing "A" moved the cursor on to column 4; it goes back so that the blank covers the same
    // cell.
    vga.cursor_column = 3;
    put_text(" ");
    for (int16_t line = 0; line < GLYPH_HEIGHT; line++) {
        for (int16_t bit = 0; bit < GLYPH_WIDTH; bit++) {
            ASSERT_EQ(vga.pixels[32 + line][24 + bit], 0);
        }
    }
    EXPECT_EQ(vga.cells[2][3], ' ');
}

TEST_F(VgaTest, TextModeWritesNoPixelsButRendersTheCells) {
    put_text("\nA");
    EXPECT_EQ(vga.pixels[16][0], 0);
    // Sized for the larger graphics screen, and static to keep some 300 KB off the stack. The text
    // picture fills only 25 * 16 = 400 lines of it.
    static uint8_t picture[SCREEN_HEIGHT * SCREEN_WIDTH];
    int16_t width = 0;
    int16_t height = 0;
    vga_render(picture, &width, &height);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 400);
    int lit = 0;
    for (int16_t line = 0; line < GLYPH_HEIGHT; line++) {
        for (int16_t bit = 0; bit < GLYPH_WIDTH; bit++) {
            uint8_t expected =
                (FONT_8X16[static_cast<uint8_t>('A')][line] & (0x80 >> bit)) ? TEXT_MODE_COLOR : 0;
            ASSERT_EQ(picture[(16 + line) * 640 + bit], expected);
            lit += expected != 0;
        }
    }
    // Guards the comparison above: with a blank glyph in the font, an empty picture would match as
    // well.
    EXPECT_GT(lit, 10);
}

TEST_F(VgaTest, ModeSwitchClearsAndRaisesChanges) {
    put_text("hello");
    uint32_t before = vga.changes;
    vga_set_mode(VIDEO_GRAPHICS);
    EXPECT_NE(vga.changes, before);
    EXPECT_EQ(vga_text_rows(), 30);
    EXPECT_EQ(cell_row(0), "");
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.cursor_column, 0);
    // The count is read again after the mode switch, so the next check sees only the change made
    // by the character.
    before = vga.changes;
    put_text("x");
    EXPECT_NE(vga.changes, before);
}

// A row of pixels from a buffer lands where it is put, cut at the screen's edges, and counts
// one change when any of it lands; in text mode there is no pixel plane for it.
TEST_F(VgaTest, ARowOfPixelsIsPutWithinTheScreenAndCountedOnce) {
    const uint8_t colours[5] = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        int16_t mode;
        int32_t x, y;
        const char* row; // pixels 0-7 and 632-639 of row 7 after it, "." for black
    } cases[] = {
        {"inside", VIDEO_GRAPHICS, 1, 7, ".12345.........."},
        {"cut at the left edge", VIDEO_GRAPHICS, -2, 7, "345............."},
        {"cut at the right edge", VIDEO_GRAPHICS, 637, 7, ".............123"},
        {"wholly left of the screen", VIDEO_GRAPHICS, -5, 7, "................"},
        {"below the screen", VIDEO_GRAPHICS, 0, 480, "................"},
        {"in text mode", VIDEO_TEXT, 0, 7, "................"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vga_set_mode(c.mode);
        // Read after the mode switch, which raises the count itself.
        uint32_t before = vga.changes;
        // At x = -2 the colours 1 and 2 fall on columns -2 and -1 and are dropped, so 3, 4, 5 land
        // on columns 0 to 2. At x = 637 only 1, 2, 3 fit, on columns 637 to 639.
        vga_put_row(c.x, c.y, colours, 5);
        std::string shown;
        for (int16_t x : {0, 1, 2, 3, 4, 5, 6, 7, 632, 633, 634, 635, 636, 637, 638, 639}) {
            uint8_t p = vga.pixels[7][x];
            shown += p == 0 ? '.' : static_cast<char>('0' + p);
        }
        EXPECT_EQ(shown, c.row);
        // Compares two truths: the count must move when a pixel landed and must stay put when none
        // did.
        EXPECT_EQ(vga.changes != before, shown != "................");
    }
}

TEST_F(VgaTest, TextDumpHasOneLinePerRowWithoutTrailingBlanks) {
    put_text("hello   \n\n          x");
    // Holds the largest dump: 30 rows of 80 characters and a line end make 2430 bytes, plus the
    // closing zero.
    char dump[3000];
    int32_t length = vga_text_dump(dump, sizeof dump);
    // Each of the 25 rows ends in a line end, blank or not: three for the rows written here and 22
    // for the rest.
    std::string expected = "hello\n\n          x\n" + std::string(22, '\n');
    EXPECT_EQ(std::string(dump, static_cast<size_t>(length)), expected);

    vga_set_mode(VIDEO_GRAPHICS);
    vga.cursor_row = 29;
    put_text("bottom");
    length = vga_text_dump(dump, sizeof dump);
    EXPECT_EQ(std::string(dump, static_cast<size_t>(length)), std::string(29, '\n') + "bottom\n");

    length = vga_text_dump(dump, 5); // a short buffer is cut, never overrun
    // The length leaves out the closing zero: five bytes hold four characters and the terminator.
    EXPECT_EQ(length, 4);
    EXPECT_EQ(dump[4], '\0');
}

TEST_F(VgaTest, PaletteIsTheStandardOne) {
    const uint32_t expected[PALETTE_SIZE] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int16_t i = 0; i < PALETTE_SIZE; i++) {
        // Packs the three bytes of an entry as 0xRRGGBB to match the table above.
        uint32_t rgb = uint32_t(EGA_PALETTE[i][0]) << 16 | uint32_t(EGA_PALETTE[i][1]) << 8 |
                       EGA_PALETTE[i][2];
        EXPECT_EQ(rgb, expected[i]) << "colour " << i;
    }
}

TEST(CrandTest, SeedOneGivesTheCStandardSampleSequence) {
    crand_seed(1);
    const int16_t expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int16_t value : expected) {
        EXPECT_EQ(crand_next(), value);
    }
    crand_seed(1);
    EXPECT_EQ(crand_next(), 16838); // seeding again restarts the sequence
}

TEST(CrandTest, StaysInRangeForEverySeedTried) {
    // The counter is wider than the seed: a 16-bit one could never pass 65535 and the loop would
    // not end. Steps of 4099 give 16 seeds, from 0 to 61485.
    for (uint32_t seed = 0; seed <= 65535; seed += 4099) {
        crand_seed(static_cast<uint16_t>(seed));
        for (int i = 0; i < 200; i++) {
            int16_t value = crand_next();
            ASSERT_GE(value, 0);
            ASSERT_LE(value, CRAND_MAX);
        }
    }
}

// A keystroke pushed with character 0 takes two pops, first 0 and then its scan code.
// keyboard_pending_scan tells the two kinds apart in between, as 72 is also the code of 'H'. An
// empty ring gives -1, which differs from the 0 that announces a scan code.
TEST_F(VgaTest, KeyboardGivesExtendedKeysAsZeroThenScan) {
    keyboard_push('a', 0);
    keyboard_push(0, 72);
    keyboard_push('b', 0);
    EXPECT_EQ(keyboard_pop(), 'a');
    EXPECT_EQ(keyboard_pop(), 0);
    EXPECT_TRUE(keyboard_pending_scan());
    EXPECT_FALSE(keyboard_empty());
    EXPECT_EQ(keyboard_pop(), 72);
    EXPECT_FALSE(keyboard_pending_scan());
    EXPECT_EQ(keyboard_pop(), 'b');
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(keyboard_pop(), -1);

    keyboard_push(0, 80); // the scan code owed is still given when the ring is empty
    EXPECT_EQ(keyboard_pop(), 0);
    EXPECT_FALSE(keyboard_empty());
    EXPECT_EQ(keyboard_pop(), 80);
    EXPECT_TRUE(keyboard_empty());
}

TEST_F(VgaTest, FullKeyboardDropsNewKeystrokesAndKeepsOrderAcrossTheRingEnd) {
    // Ten keystrokes in and out move the ring's positions on while leaving it empty, so that the
    // filling below runs across its end.
    for (int16_t i = 0; i < 10; i++) {
        keyboard_push(1, 0);
        keyboard_pop();
    }
    for (int16_t i = 0; i < KEYBOARD_SLOTS + 5; i++) {
        // The value is i + 1 because a character of 0 would count as an extended key and need a
        // second pop.
        keyboard_push(static_cast<int16_t>(i + 1), 0);
    }
    for (int16_t i = 0; i < KEYBOARD_SLOTS; i++) {
        // The first key out is 1, so the five pushes too many were dropped; had they replaced the
        // oldest keys, it would be 6.
        ASSERT_EQ(keyboard_pop(), i + 1);
    }
    EXPECT_TRUE(keyboard_empty());
    keyboard_push(7, 0);
    keyboard_reset();
    EXPECT_TRUE(keyboard_empty());
}

} // namespace
