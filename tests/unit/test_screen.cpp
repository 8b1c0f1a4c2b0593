// The display services: text positioning and formatted output, lines, rectangles, pixels,
// images drawn by exclusive-or, key and line input from the keyboard buffer, and the transcript
// of the screen calls.
#include <gtest/gtest.h>

#include "program.h"

#include "screen_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "display/screen.h"
#include "platform/glue/input.h"
#include "platform/glue/program.h"
#include "platform/harness/keyscript.h"
#include "platform/harness/transcript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"
#include "recording.h"

namespace {

// Reads the pixel array directly instead of through get_pixel, so it also gives a true count in
// text mode, where get_pixel answers 0. It counts the whole screen, so a caller needs a screen
// that holds none of the colour before it draws.
int count_pixels(uint8_t color) {
    int count = 0;
    for (int16_t y = 0; y < SCREEN_HEIGHT; y++) {
        for (int16_t x = 0; x < SCREEN_WIDTH; x++) {
            count += vga.pixels[y][x] == color;
        }
    }
    return count;
}

// Types keys into the keyboard buffer; "~" and a character stand for an extended key whose
// scan code is that character's code ("~K" is Left, 75; "~S" is Delete, 83).
void push_keys(const char* keys) {
    for (const char* p = keys; *p != '\0'; p++) {
        // A "~" that ends the string has no character after it and is pushed as an ordinary key.
        if (*p == '~' && p[1] != '\0') {
            p++;
            // The cast keeps character codes above 127 from going negative where char is signed.
            keyboard_push(0, static_cast<unsigned char>(*p));
        } else {
            keyboard_push(static_cast<unsigned char>(*p), 0);
        }
    }
}

// Starts each test from a freshly started program with no transcript open. The close in TearDown
// also covers a test that stops early at a failed ASSERT, so its transcript does not record the
// next test's calls.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_program();
        transcript_close();
    }
    void TearDown() override { transcript_close(); }
};

// The base SetUp has to come first, because it starts the program whose screen is then switched to
// graphics.
class GraphicsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        set_graphics_mode();
    }
};

// The print member is a plain function pointer, which a lambda converts to only when it captures
// nothing. That is why each case spells out its format and values inside the lambda.
struct PrintCase {
    const char* name;
    void (*print)();
    const char* shown;
};

// Positions are one-based on the way in and zero-based in the adapter: text_at(3, 5) lands in cell
// row 2 behind four blanks. "Max Nodes: 500" has 14 characters, so the cursor then stands in
// column 4 + 14 = 18.
TEST_F(ScreenTest, PrintTextFollowsPrintfAtTheTextPosition) {
    const PrintCase cases[] = {
        {"plain %d", [] { print_text("Max Nodes: %d", 500); }, "Max Nodes: 500"},
        {"%2d pads", [] { print_text("X:%2d", 5); }, "X: 5"},
        {"%4d pads", [] { print_text("[%4d]", 42); }, "[  42]"},
        {"%4d negative", [] { print_text("[%4d]", -12); }, "[ -12]"},
        {"%3d does not cut", [] { print_text("[%3d]", 1234); }, "[1234]"},
        {"%4x", [] { print_text("B: %4x", 255); }, "B:   ff"},
        {"%s", [] { print_text("'%s'", "maze.dat"); }, "'maze.dat'"},
        {"%% is one sign", [] { print_text("53%% chance"); }, "53% chance"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's text. Without it the tail of "Max Nodes: 500" would still
        // stand behind the shorter "X: 5" and the row comparison would fail.
        set_text_mode();
        text_at(3, 5);
        c.print();
        EXPECT_EQ(cell_row(2), std::string(4, ' ') + c.shown);
        EXPECT_EQ(vga.cursor_column, 4 + static_cast<int16_t>(std::strlen(c.shown)));
    }
}

TEST_F(ScreenTest, LineEndsAndTabsInPrintedText) {
    text_at(3, 1);
    print_text("Max Nodes: %d\n", 500);
    print_text("Nodecount: %d\n", 0);
    EXPECT_EQ(cell_row(2), "Max Nodes: 500");
    EXPECT_EQ(cell_row(3), "Nodecount: 0"); // the second line lands on row 4
    EXPECT_EQ(vga.cursor_row, 4);
    EXPECT_EQ(vga.cursor_column, 0);
    text_at(1, 1);
    print_text("\n\t**** Error ****\n");
    // The line feed moves from row 0 to the start of row 1, and the tab then moves to column 8,
    // which gives the eight blanks.
    EXPECT_EQ(cell_row(1), "        **** Error ****");
    print_text("\t\tE\tEdit");
    // Tab stops lie eight columns apart. Two tabs reach column 16, the E moves the cursor to 17,
    // and the third tab goes on to 24, not to 17 + 8.
    EXPECT_EQ(cell_text(2, 16, 1), "E");
    EXPECT_EQ(cell_text(2, 24, 4), "Edit");
}

TEST_F(ScreenTest, TextAtIsOneBasedAndStaysOnTheScreen) {
    set_graphics_mode();
    text_at(28, 1);
    print_text("MX");
    EXPECT_EQ(cell_text(27, 0, 2), "MX");
    int lit = 0;
    for (int16_t y = 27 * 16; y < 28 * 16; y++) {
        for (int16_t x = 0; x < 16; x++) {
            // Text printed in graphics mode is painted in colour 15. The 16 pixel columns scanned
            // here are the two 8-pixel cells of "MX".
            lit += vga.pixels[y][x] == 15;
        }
    }
    EXPECT_GT(lit, 0); // painted into pixel rows 432-447
    // Graphics mode has 480 / 16 = 30 text rows of 640 / 8 = 80 columns, so a position past them
    // is held at row 29, column 79, counted from zero.
    text_at(40, 90);
    EXPECT_EQ(vga.cursor_row, 29);
    EXPECT_EQ(vga.cursor_column, 79);
    set_text_mode();
    text_at(0, -3);
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.cursor_column, 0);
    text_at(28, 1); // text mode has only 25 rows
    EXPECT_EQ(vga.cursor_row, 24);
}

TEST_F(ScreenTest, GraphicsModeIsBlackAndTextModeIsCleared) {
    set_graphics_mode();
    EXPECT_EQ(vga.mode, VIDEO_GRAPHICS);
    EXPECT_EQ(count_pixels(0), SCREEN_WIDTH * SCREEN_HEIGHT);
    // Moves the cursor and fills some cells, so that the checks after the switch show that
    // set_text_mode really cleared them.
    print_text("text");
    set_text_mode();
    EXPECT_EQ(vga.mode, VIDEO_TEXT);
    EXPECT_EQ(cell_row(0), "");
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.cursor_column, 0);
}

struct LineCase {
    const char* name;
    int16_t x0, y0, x1, y1;
    int drawn; // pixels on the screen
};

// The expected counts are the steps along the longer axis plus one, less the points off the
// screen. From x = 40 to 650 only 40 to 639 are visible, which is 600 pixels. From (630, 470) to
// (650, 490) the points up to (639, 479) remain, which is 10. From (12, 30) back to (10, 10) there
// are 20 steps and so 21 pixels.
TEST_F(GraphicsTest, LinesIncludeBothEndsAndDropPointsOffTheScreen) {
    const LineCase cases[] = {
        {"background line runs out to x = 650", 40, 16, 650, 16, 600},
        {"one point", 7, 9, 7, 9, 1},
        {"vertical", 50, 16, 50, 26, 11},
        {"vertical upwards", 50, 26, 50, 16, 11},
        {"diagonal", 0, 0, 5, 5, 6},
        {"shallow", 10, 10, 20, 13, 11},
        {"steep backwards", 12, 30, 10, 10, 21},
        {"from off the left edge", -5, 100, 5, 100, 6},
        {"wholly off the screen", -20, -20, -1, -3, 0},
        {"past the bottom right corner", 630, 470, 650, 490, 10},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Blackens the screen again, so that count_pixels sees this case's line alone.
        set_graphics_mode();
        set_color(7);
        move_to(c.x0, c.y0);
        line_to(c.x1, c.y1);
        EXPECT_EQ(count_pixels(7), c.drawn);
        // An end off the screen would read as 0, so the colour of an end is checked only where the
        // end is visible.
        if (c.x0 >= 0 && c.x0 < 640 && c.y0 >= 0 && c.y0 < 480) {
            EXPECT_EQ(get_pixel(c.x0, c.y0), 7);
        }
        if (c.x1 >= 0 && c.x1 < 640 && c.y1 >= 0 && c.y1 < 480) {
            EXPECT_EQ(get_pixel(c.x1, c.y1), 7);
        }
        // The pen stays at the end: a second line from there starts at the same point.
        set_color(4);
        line_to(c.x1, c.y1);
        if (c.x1 >= 0 && c.x1 < 640 && c.y1 >= 0 && c.y1 < 480) {
            EXPECT_EQ(get_pixel(c.x1, c.y1), 4);
        }
    }
}

// The line goes 7 across and 30 down, so y is the longer axis and each row must hold exactly one
// pixel. The scan reaches five columns past both ends to catch strays.
TEST_F(GraphicsTest, SlopedLineHasOnePixelPerStepAlongItsLongerAxis) {
    set_color(9);
    move_to(100, 200);
    line_to(107, 230);
    for (int16_t y = 200; y <= 230; y++) {
        int in_row = 0;
        int16_t at = -1;
        for (int16_t x = 95; x <= 112; x++) {
            if (get_pixel(x, y) == 9) {
                in_row++;
                at = x;
            }
        }
        // Stops the test when a row is empty, so the column in "at" is a real one when it is
        // compared below.
        ASSERT_EQ(in_row, 1) << "row " << y;
        // Adding 15, half of 30, rounds the division to the nearest column: for y = 215 it gives
        // 100 + (105 + 15) / 30 = 104. The comparison allows one column of difference, so the test
        // does not fix how the drawing code rounds.
        int16_t ideal = static_cast<int16_t>(100 + (7 * (y - 200) + 15) / 30);
        EXPECT_LE(std::abs(at - ideal), 1) << "row " << y;
    }
}

// The four cases name the same rectangle by each pair of opposite corners, in both orders. Both
// corners belong to it, so it spans columns 5 to 10 and rows 8 to 12, that is 6 by 5 pixels.
TEST_F(GraphicsTest, RectanglesIncludeBothCornersInAnyOrder) {
    struct RectCase {
        int16_t x1, y1, x2, y2;
    };
    const RectCase corners[] = {{5, 8, 10, 12}, {10, 12, 5, 8}, {10, 8, 5, 12}, {5, 12, 10, 8}};
    for (const RectCase& r : corners) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2);
        set_graphics_mode();
        set_color(14);
        fill_rect(r.x1, r.y1, r.x2, r.y2);
        EXPECT_EQ(count_pixels(14), 6 * 5);
        EXPECT_EQ(get_pixel(5, 8), 14);
        EXPECT_EQ(get_pixel(10, 12), 14);
        EXPECT_EQ(get_pixel(4, 8), 0);
        EXPECT_EQ(get_pixel(10, 13), 0);

        set_graphics_mode();
        set_color(13);
        frame_rect(r.x1, r.y1, r.x2, r.y2);
        // The top and bottom rows have 6 pixels each. The two sides add only 3 each, because their
        // corner pixels are already counted in those rows.
        EXPECT_EQ(count_pixels(13), 2 * 6 + 2 * 3);
        EXPECT_EQ(get_pixel(5, 12), 13);
        EXPECT_EQ(get_pixel(10, 8), 13);
        EXPECT_EQ(get_pixel(7, 10), 0); // inside stays
    }
    set_graphics_mode();
    set_color(2);
    // Only columns 630 to 639 and rows 470 to 479 of this rectangle are on the screen, so 100
    // pixels remain.
    fill_rect(630, 470, 650, 490);
    EXPECT_EQ(count_pixels(2), 10 * 10);
}

TEST_F(GraphicsTest, PixelsOffTheScreenAreDroppedAndReadAsBlack) {
    set_color(5);
    put_pixel(0, 0);
    put_pixel(639, 479);
    put_pixel(-1, 0);
    put_pixel(640, 5);
    put_pixel(3, 480);
    // Five pixels were asked for and two count. This also shows that nothing wraps round: an
    // unchecked x = 640 in row 5 would land at the start of row 6.
    EXPECT_EQ(count_pixels(5), 2);
    EXPECT_EQ(get_pixel(0, 0), 5);
    EXPECT_EQ(get_pixel(639, 479), 5);
    EXPECT_EQ(get_pixel(-1, 0), 0);
    EXPECT_EQ(get_pixel(0, -1), 0);
    EXPECT_EQ(get_pixel(640, 479), 0);
    EXPECT_EQ(get_pixel(639, 480), 0);
    set_color(21); // only the 16 indices exist
    put_pixel(1, 1);
    // 21 - 16 = 5, so the colour is reduced to its low four bits. The point was black until now,
    // so the 5 can only come from this call.
    EXPECT_EQ(get_pixel(1, 1), 5);
}

// Built on ScreenTest, which does not switch to graphics mode. The colour is set before drawing,
// so a stray pixel would be counted, and (10, 10) is covered by both the pixel call and the
// rectangle.
TEST_F(ScreenTest, TextModeHasNoPixelsToDrawOn) {
    set_color(9);
    put_pixel(10, 10);
    move_to(0, 0);
    line_to(100, 0);
    fill_rect(0, 0, 20, 20);
    EXPECT_EQ(count_pixels(9), 0);
    EXPECT_EQ(get_pixel(10, 10), 0);
}

TEST_F(GraphicsTest, GrabImageKeepsTheRectangleAndReadsBlackOffTheScreen) {
    for (int16_t y = 0; y < 4; y++) {
        for (int16_t x = 0; x < 4; x++) {
            // Gives the 16 corner pixels the distinct values 1 to 16. None of them is 0, so a 0 in
            // the grabbed image can only stand for a place off the screen.
            vga.pixels[y][x] = static_cast<uint8_t>(1 + x + 4 * y);
        }
    }
    ScreenImage image;
    // The corners come in reverse order and cover columns and rows -2 to 1. The image therefore
    // starts at screen (-2, -2), and image row r, column c holds screen row r - 2, column c - 2.
    grab_image(1, 1, -2, -2, &image);
    // The size is asserted before the pixels are read, since only the part inside the width and
    // height has been filled.
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.pixels[0][0], 0);
    EXPECT_EQ(image.pixels[1][3], 0);
    EXPECT_EQ(image.pixels[2][2], 1); // screen (0, 0)
    EXPECT_EQ(image.pixels[3][2], 5); // screen (0, 1)
    EXPECT_EQ(image.pixels[2][3], 2); // screen (1, 0)

    // Asks for 100 by 100 pixels, and both sides are cut down to the largest an image can hold.
    grab_image(0, 0, 99, 99, &image);
    EXPECT_EQ(image.width, IMAGE_MAX_SIDE);
    EXPECT_EQ(image.height, IMAGE_MAX_SIDE);
}

TEST_F(GraphicsTest, XorTwiceRestoresTheScreenAlsoAtItsEdges) {
    for (int16_t y = 0; y < SCREEN_HEIGHT; y++) {
        for (int16_t x = 0; x < SCREEN_WIDTH; x++) {
            vga.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
        }
    }
    // Static because a copy of the screen takes 640 * 480 = 307200 bytes, which is a lot to put on
    // the stack.
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::memcpy(before, vga.pixels, sizeof before);

    ScreenImage mark;
    mark.width = 5;
    mark.height = 3;
    for (int16_t row = 0; row < 3; row++) {
        for (int16_t column = 0; column < 5; column++) {
            // The values run from 1 to 15 without a 0, since exclusive-or with 0 would leave a
            // pixel as it was and hide a missed one.
            mark.pixels[row][column] = static_cast<uint8_t>(1 + column + 5 * row);
        }
    }
    // One place is wholly visible. At (-2, -1) the top left of the mark is cut off, at (637, 478)
    // three columns and two rows remain, and at (-10, 300) nothing is visible, so only the
    // comparison of the whole screen checks that place.
    const int16_t places[][2] = {{100, 50}, {-2, -1}, {637, 478}, {-10, 300}};
    for (const auto& place : places) {
        SCOPED_TRACE(testing::Message() << place[0] << "," << place[1]);
        xor_image(place[0], place[1], &mark);
        for (int16_t row = 0; row < 3; row++) {
            for (int16_t column = 0; column < 5; column++) {
                int16_t x = static_cast<int16_t>(place[0] + column);
                int16_t y = static_cast<int16_t>(place[1] + row);
                if (x >= 0 && x < 640 && y >= 0 && y < 480) {
                    EXPECT_EQ(vga.pixels[y][x], before[y][x] ^ mark.pixels[row][column]);
                }
            }
        }
        xor_image(place[0], place[1], &mark);
        // Compares the whole screen and not only the area of the mark, so a pixel written
        // elsewhere shows up too. It also confirms that the next place starts from the original
        // picture.
        EXPECT_EQ(std::memcmp(before, vga.pixels, sizeof before), 0);
    }
}

// The window shows the picture again only when the adapter counts a change: every drawing
// call that changes a pixel counts one, and a call that changes nothing (off the screen, or in
// text mode) counts none. Black screen, pen colour 12: every pixel drawn is a change.
TEST_F(ScreenTest, EveryDrawingThatChangesThePictureCountsAChange) {
    // Static so that the lambdas below can use it without capturing it, which they must not do if
    // they are to convert to function pointers.
    static ScreenImage mark;
    mark.width = 3;
    mark.height = 2;
    std::memset(mark.pixels, 5, sizeof mark.pixels);
    struct Case {
        const char* name;
        int16_t mode;
        void (*draw)();
        // The expected answer both for the picture changing and for the change counter moving.
        bool draws;
    } cases[] = {
        {"a pixel", VIDEO_GRAPHICS, [] { put_pixel(3, 4); }, true},
        {"a pixel off the screen", VIDEO_GRAPHICS, [] { put_pixel(640, 4); }, false},
        {"a row", VIDEO_GRAPHICS, [] { move_to(10, 10), line_to(20, 10); }, true},
        {"a row out to x = 650", VIDEO_GRAPHICS, [] { move_to(630, 10), line_to(650, 10); }, true},
        {"a row below the screen", VIDEO_GRAPHICS, [] { move_to(0, 480), line_to(9, 480); }, false},
        {"a column", VIDEO_GRAPHICS, [] { move_to(10, 10), line_to(10, 30); }, true},
        {"a column left of it", VIDEO_GRAPHICS, [] { move_to(-1, 0), line_to(-1, 30); }, false},
        {"a sloped line", VIDEO_GRAPHICS, [] { move_to(0, 0), line_to(30, 7); }, true},
        {"a sloped line off it", VIDEO_GRAPHICS, [] { move_to(700, 0), line_to(730, 9); }, false},
        {"a filled rectangle", VIDEO_GRAPHICS, [] { fill_rect(5, 5, 1, 1); }, true},
        {"a frame", VIDEO_GRAPHICS, [] { frame_rect(5, 5, 9, 9); }, true},
        {"a frame off the screen", VIDEO_GRAPHICS, [] { frame_rect(-9, -9, -5, -5); }, false},
        {"an image", VIDEO_GRAPHICS, [] { xor_image(0, 0, &mark); }, true},
        {"an image half off it", VIDEO_GRAPHICS, [] { xor_image(638, 479, &mark); }, true},
        {"an image off it", VIDEO_GRAPHICS, [] { xor_image(-3, 0, &mark); }, false},
        {"a pixel in text mode", VIDEO_TEXT, [] { put_pixel(3, 4); }, false},
        {"a line in text mode", VIDEO_TEXT, [] { move_to(0, 0), line_to(30, 7); }, false},
        {"a rectangle in text mode", VIDEO_TEXT, [] { fill_rect(0, 0, 9, 9); }, false},
        {"an image in text mode", VIDEO_TEXT, [] { xor_image(0, 0, &mark); }, false},
    };
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == VIDEO_GRAPHICS) {
            set_graphics_mode();
        } else {
            set_text_mode();
        }
        set_color(12);
        // The picture and the counter are taken after the mode and the colour are set, so that
        // only the draw call lies between the two readings.
        std::memcpy(before, vga.pixels, sizeof before);
        uint32_t changes = vga.changes;
        c.draw();
        bool drawn = std::memcmp(before, vga.pixels, sizeof before) != 0;
        EXPECT_EQ(drawn, c.draws);
        // Asks only whether the counter moved, not by how much, so a drawing call may count one
        // change or several.
        EXPECT_EQ(vga.changes != changes, c.draws);
    }
}

// An extended key is a single keystroke in the buffer but takes two calls to read: first 0, then
// its scan code. The ordinary key queued behind it must not come between them.
TEST_F(ScreenTest, ReadKeyGivesAnExtendedKeyAsTwoCodes) {
    keyboard_push(0, 72);
    keyboard_push('p', 0);
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 72);
    EXPECT_EQ(read_key(), 'p');
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(cell_row(0), ""); // nothing echoed
}

// A waiting key is reported as -1, not 1. Asking twice and then still reading 'x' shows that the
// poll leaves the key in the buffer.
TEST_F(ScreenTest, KeyWaitingConsumesNothing) {
    EXPECT_EQ(key_waiting(), 0);
    keyboard_push('x', 0);
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(key_waiting(), 0);
}

TEST_F(ScreenTest, ReadKeyWaitsForTheKeyScriptAndArmsItsAfter) {
    const char script[] = "a<after 3>b";
    char message[200];
    // The length leaves out the terminating zero that sizeof counts. On a parse failure the
    // message buffer explains what was wrong.
    ASSERT_TRUE(keyscript_parse(script, sizeof script - 1, message, sizeof message)) << message;
    EXPECT_EQ(read_key(), 'a'); // the empty keyboard waits, and the wait plays the script
    // Reading the last waiting keystroke arms <after 3>: the third poll presses 'b'.
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(read_key(), 'b');
    // A headless run whose script has nothing left ends when it waits again.
    EXPECT_THROW(read_key(), ProgramExit);
    // The script outlives the test body, so it is cleared here to keep it from feeding keys to
    // later tests.
    keyscript_reset();
}

struct LineInputCase {
    const char* name;
    // The full size of the buffer including the terminating zero, so size 10 takes at most nine
    // characters.
    int16_t size;
    const char* keys;
    const char* taken;
    const char* shown; // row 1 after the prompt "? "
};

// With size 4, "abcd" keeps "abc" and refuses the d. The backspace then removes the c, not the
// refused d, and the e takes its place, giving "abe". An extended key must be dropped as a pair:
// the second code of "~K" is 75, which is also the letter K and would otherwise be typed into the
// line.
TEST_F(ScreenTest, ReadLineEchoesEditsAndRefusesWhatDoesNotFit) {
    const LineInputCase cases[] = {
        {"plain", 10, "maze.dat\r", "maze.dat", "? maze.dat"},
        {"empty", 10, "\r", "", "?"},
        {"the tenth character does not fit", 10, "abcdefghijk\r", "abcdefghi", "? abcdefghi"},
        {"backspace erases", 10, "ab\bc\r", "ac", "? ac"},
        {"backspace at a full buffer makes room", 4, "abcd\be\r", "abe", "? abe"},
        {"backspace stops at the line start", 10, "\b\bx\r", "x", "? x"},
        {"extended keys and ESC are passed over", 10, "a~K\x1b~Sb\r", "ab", "? ab"},
        {"control characters are passed over", 10, "a\tb\x01\r", "ab", "? ab"},
        {"size 1 takes nothing", 1, "abc\r", "", "?"},
    };
    for (const LineInputCase& c : cases) {
        SCOPED_TRACE(c.name);
        screen_reset();
        print_text("? ");
        push_keys(c.keys);
        char buffer[16];
        // Fills the buffer with a marker, so that a byte written behind the given size can be
        // noticed. The largest size is 10 and the buffer has 16 bytes, so buffer[c.size] stays
        // inside it.
        std::memset(buffer, '#', sizeof buffer);
        read_line(buffer, c.size);
        EXPECT_STREQ(buffer, c.taken);
        EXPECT_EQ(buffer[c.size], '#'); // nothing written past the end
        EXPECT_EQ(cell_row(0), c.shown);
        EXPECT_EQ(vga.cursor_row, 1); // Enter is echoed as a line end
        EXPECT_EQ(vga.cursor_column, 0);
        EXPECT_TRUE(keyboard_empty());
    }
}

TEST_F(GraphicsTest, ReadLineBackspaceErasesTheCellInThePicture) {
    print_text("Angle?: (0-90) ");
    push_keys("45\b\r");
    char buffer[10];
    read_line(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "4");
    for (int16_t y = 0; y < 16; y++) {
        // The prompt has 15 characters, so the 4 stands in column 15 and the 5 in column 16, which
        // is pixels 128 to 135. The backspace has to paint these black as well as drop the
        // character from the buffer.
        for (int16_t x = 16 * 8; x < 17 * 8; x++) {
            ASSERT_EQ(vga.pixels[y][x], 0); // where the 5 was
        }
    }
}

// Gives each test a transcript file of its own. A test makes its calls first and asks for
// contents() last, because that closes the transcript and later calls are no longer recorded.
class TranscriptTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A writable array, because mkstemp replaces the X's in place with the name it picked.
        char name[] = "/tmp/corrix-transcript-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Only the unique name is needed; transcript_open opens the file again by its path.
        close(fd);
        path = name;
        ASSERT_TRUE(transcript_open(path.c_str()));
    }
    void TearDown() override {
        // Closes the transcript before the file is removed.
        ScreenTest::TearDown();
        std::remove(path.c_str());
    }
    std::string contents() {
        // Closes the transcript before reading, so that the file is complete. If the file cannot
        // be opened, the empty string makes the comparison in the test fail.
        transcript_close();
        std::string text;
        FILE* file = std::fopen(path.c_str(), "r");
        if (file != nullptr) {
            char chunk[512];
            size_t got = 0;
            while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
                text.append(chunk, got);
            }
            std::fclose(file);
        }
        return text;
    }
    std::string path;
};

// Text is recorded after formatting, so 12 appears padded to four places. Quotes, backslashes,
// line ends, tabs and bells get their usual escapes, and other unprintable bytes become two hex
// digits: 200 is written as \xc8. Keys are recorded when read and not when pushed, one line for
// each code, so two keystrokes give three lines.
TEST_F(TranscriptTest, RecordsEveryScreenCallAsOneLine) {
    set_graphics_mode();
    text_at(1, 1);
    print_text("NODES: %4d", 12);
    print_text("a\"b\\c\n\t\a%c%c%c|", 1, 127, 200);
    run_command("cls");
    keyboard_push(0, 72);
    keyboard_push('Y', 0);
    read_key();
    read_key();
    read_key();
    set_text_mode();
    EXPECT_EQ(contents(), "mode 18\n"
                          "at 1 1\n"
                          "print \"NODES:   12\"\n"
                          "print \"a\\\"b\\\\c\\n\\t\\a\\x01\\x7f\\xc8|\"\n"
                          "command \"cls\"\n"
                          "key 0\n"
                          "key 72\n"
                          "key 89\n"
                          "mode 3\n");
}

TEST_F(TranscriptTest, CommandLinesAreEscapedAndClosedTranscriptIsSilent) {
    run_command("bad \"quoted\"\tline");
    // contents() and TearDown close the transcript again, so closing one that is already closed
    // must do no harm.
    transcript_close();
    print_text("after close");
    text_at(2, 2);
    EXPECT_EQ(contents(), "command \"bad \\\"quoted\\\"\\tline\"\n");
}

// What the screen shows and where the text cursor stands.
struct ScreenState {
    int16_t mode;
    int16_t cursor_row;
    int16_t cursor_column;
    std::string cells;
    std::string pixels;
    // Left empty except in the last state of a run, which receives the transcript of the whole
    // run.
    std::string transcript;
};

// Copies the cells and pixels as raw bytes, so a state can still be compared after the screen has
// moved on.
ScreenState screen_state() {
    return {vga.mode,
            vga.cursor_row,
            vga.cursor_column,
            std::string(reinterpret_cast<const char*>(vga.cells), sizeof vga.cells),
            std::string(reinterpret_cast<const char*>(vga.pixels), sizeof vga.pixels),
            ""};
}

void expect_same_state(const ScreenState& got, const ScreenState& want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.cursor_row, want.cursor_row);
    EXPECT_EQ(got.cursor_column, want.cursor_column);
    // Compared through EXPECT_TRUE, because EXPECT_EQ would print both strings on a failure, and
    // the pixels alone are 307200 bytes.
    EXPECT_TRUE(got.cells == want.cells);
    EXPECT_TRUE(got.pixels == want.pixels);
    EXPECT_EQ(got.transcript, want.transcript);
}

// A progress line printed again and again, with something else happening between the prints.
struct ProgressCase {
    const char* name;
    bool graphics;
    int16_t row; // each print is placed at column 1 of this row; 0: left where it is
    void (*print)(int value);
    void (*between)();
};

// A named function and not a lambda, because run_progress compares the pointer with it to find the
// cases that print_progress_at can also print.
void print_nodes(int value) {
    print_progress("# NODES: %4d\n", value);
}

// Each case is a way in which a line remembered from the last print might no longer match the
// screen: written or drawn over, cleared, scrolled, placed elsewhere or wrapped. "%79d|" fills the
// 80 columns exactly, while "%-90d|" makes 91 characters, so 11 go onto the next row. The last
// rows are 25 in text mode and 30 in graphics mode.
const ProgressCase PROGRESS_CASES[] = {
    {"nothing between", false, 1, print_nodes, [] {}},
    {"nothing between, graphics mode", true, 1, print_nodes, [] {}},
    {"a message on another row", false, 1, print_nodes,
     [] {
         text_at(11, 1);
         print_text("In searchnodes()....\n");
     }},
    {"text over the line", false, 1, print_nodes,
     [] {
         text_at(1, 3);
         // The x's run on past the 13 columns of the line. The next print has to restore its own
         // columns and leave the x's behind them standing.
         print_text("xxxxxxxxxxxxxxxxxxxxxx");
     }},
    {"text over the line, graphics mode", true, 1, print_nodes,
     [] {
         text_at(1, 12);
         print_text("%d", 0);
     }},
    {"a blank written over a digit", false, 1, print_nodes,
     [] {
         // "# NODES: " takes nine columns and the number four, so column 13 holds the last digit,
         // the 7 or the 8.
         text_at(1, 13);
         print_text(" ");
     }},
    {"the screen cleared", false, 1, print_nodes, [] { run_command("cls"); }},
    {"the mode switched", false, 1, print_nodes, [] { set_graphics_mode(); }},
    {"a rectangle over the line", true, 1, print_nodes,
     [] {
         set_color(4);
         fill_rect(20, 2, 60, 9);
     }},
    {"a pixel over the line", true, 1, print_nodes, [] { put_pixel(70, 5); }},
    {"a line over the line", true, 1, print_nodes,
     [] {
         set_color(14);
         move_to(0, 0);
         line_to(100, 15);
     }},
    {"an image xored over the line", true, 1, print_nodes,
     [] {
         // All pixels but one are 0 and change nothing under exclusive-or. The single 9 falls on
         // screen (74 + 3, 4 + 3) = (77, 7), inside the line, so even one changed pixel must be
         // noticed.
         ScreenImage image = {};
         image.width = 8;
         image.height = 8;
         image.pixels[3][3] = 9;
         xor_image(74, 4, &image);
     }},
    {"the cursor moved, no new place", false, 0, print_nodes, [] { text_at(3, 10); }},
    {"each line follows the one before", false, 0, print_nodes, [] {}},
    {"on the last row, every line scrolls", false, 25, print_nodes, [] {}},
    {"on the last row of graphics mode", true, 30, print_nodes, [] {}},
    {"a line ending at the last column", false, 24,
     [](int value) { print_progress("%79d|", value); }, [] {}},
    {"a line wrapping onto the next row", false, 4,
     [](int value) { print_progress("%-90d|", value); }, [] {}},
    {"a line with a bell", false, 1, [](int value) { print_progress("\a%d", value); }, [] {}},
    {"a line with a tab and a return", false, 1,
     [](int value) { print_progress("%d\t|\r", value); }, [] {}},
    {"a line with a flag printf alone knows", false, 1,
     [](int value) { print_progress("%+6d|", value); }, [] {}},
    {"a character value", false, 1, [](int value) { print_progress("<%c>", 'a' + value); }, [] {}},
};

// Prints the case's line with the values 7 7 7 8 8 7, running the case's action before each
// print after the first; the screen after every print, and the transcript at the end. With at,
// a "# NODES" line at a place of its own is printed with print_progress_at.
std::vector<ScreenState> run_progress(const ProgressCase& c, bool full, bool at = false) {
    std::vector<ScreenState> states;
    screen_reset();
    // Chooses between writing each line in full and the shorter way that is being tested. It is
    // set before the first print, so the whole run goes one way.
    console_use_full_progress(full);
    if (c.graphics) {
        set_graphics_mode();
    }
    // Starts after the mode is set, so the transcript holds the prints and the actions between
    // them but not the preparation.
    Recording recording;
    // Covers a repeat, a change, a repeat of the new value and a return to an earlier value.
    const int values[] = {7, 7, 7, 8, 8, 7};
    bool first = true;
    for (int value : values) {
        if (!first) {
            c.between();
        }
        first = false;
        // Cases with no row or with a print of their own take the other branch even when "at" is
        // set, so for them this run simply repeats the one without it.
        if (at && c.row != 0 && c.print == print_nodes) {
            print_progress_at(c.row, 1, "# NODES: %4d\n", value);
        } else {
            if (c.row != 0) {
                text_at(c.row, 1);
            }
            c.print(value);
        }
        states.push_back(screen_state());
    }
    states.back().transcript = recording.text();
    return states;
}

// The run that writes every line in full is the reference. The other two must match it after each
// print and not only at the end, so a wrong screen that a later print repairs is still found.
TEST_F(ScreenTest, ProgressLinesLeaveTheScreenAndTranscriptAsFullPrintsDo) {
    for (const ProgressCase& c : PROGRESS_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<ScreenState> full = run_progress(c, true);
        std::vector<ScreenState> kept = run_progress(c, false);
        std::vector<ScreenState> at = run_progress(c, false, true);
        ASSERT_EQ(kept.size(), full.size());
        ASSERT_EQ(at.size(), full.size());
        for (size_t i = 0; i < full.size(); i++) {
            std::string when = "after print " + std::to_string(i + 1);
            expect_same_state(kept[i], full[i], when.c_str());
            expect_same_state(at[i], full[i], (when + " at its place").c_str());
        }
    }
    console_use_full_progress(false);
}

// The line asked for at one place and then at another, and back: each print_progress_at
// leaves the screen, the cursor and the transcript as text_at and the print written in full.
TEST_F(ScreenTest, AProgressLineAtItsPlaceLeavesWhatTextAtAndAFullPrintLeave) {
    struct Step {
        int16_t row;
        int16_t column;
        int value;
    };
    // The steps repeat a place and value, change only the value, and then move away and back. (0,
    // 0) is held at row 1, column 1 and (99, 90) at row 25, column 80, so the steps after them
    // name the same place by its real numbers. On row 25 the line end scrolls, and from column 80
    // the line also wraps.
    const Step steps[] = {{1, 1, 7}, {1, 1, 7},   {1, 1, 8},   {2, 1, 8},  {2, 1, 8},  {1, 5, 8},
                          {1, 5, 8}, {1, 1, 8},   {0, 0, 8},   {1, 1, 8},  {25, 1, 8}, {25, 1, 8},
                          {1, 1, 8}, {99, 90, 8}, {99, 90, 8}, {25, 80, 8}};
    // Index 0 holds the states left by print_progress_at, index 1 those of text_at followed by a
    // full print.
    std::vector<ScreenState> runs[2];
    for (int full = 0; full < 2; full++) {
        screen_reset();
        console_use_full_progress(full != 0);
        Recording recording;
        for (const Step& step : steps) {
            if (full != 0) {
                text_at(step.row, step.column);
                print_progress("# NODES: %4d\n", step.value);
            } else {
                print_progress_at(step.row, step.column, "# NODES: %4d\n", step.value);
            }
            runs[full].push_back(screen_state());
        }
        runs[full].back().transcript = recording.text();
    }
    for (size_t i = 0; i < std::size(steps); i++) {
        expect_same_state(runs[0][i], runs[1][i], ("after step " + std::to_string(i + 1)).c_str());
    }
    // The second pass left full printing switched on, so it has to be turned off again for the
    // tests that follow.
    console_use_full_progress(false);
}

TEST_F(ScreenTest, AProgressFormatWithoutOneIntConversionIsWrittenAsItStands) {
    Recording recording;
    struct Case {
        const char* shown;
        void (*print)();
    };
    // The format is shown raw, so "%%|" keeps both signs here, whereas print_text turns "%%" into
    // one. The 42 must not reach the C library with these formats, as "%s" would take it for the
    // address of a string.
    const Case cases[] = {
        {"%s|", [] { print_progress("%s|", 42); }},
        {"%d %d|", [] { print_progress("%d %d|", 42); }},
        {"%ld|", [] { print_progress("%ld|", 42); }},
        {"%5.2f|", [] { print_progress("%5.2f|", 42); }},
        {"no conversion|", [] { print_progress("no conversion|", 42); }},
        {"%%|", [] { print_progress("%%|", 42); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The second pass repeats the same text at the same place. It still has to move the change
        // counter, so such a format is not treated as a line already shown.
        for (int i = 0; i < 2; i++) {
            text_at(2, 1);
            // Read after text_at, so that only the print can account for a change.
            uint32_t before = vga.changes;
            c.print();
            EXPECT_NE(vga.changes, before);
            EXPECT_EQ(cell_text(1, 0, strlen(c.shown)), c.shown);
            EXPECT_EQ(vga.cursor_column, static_cast<int16_t>(strlen(c.shown)));
        }
    }
}

TEST_F(ScreenTest, ARepeatedProgressLineIsNotWrittenAgain) {
    Recording recording;
    text_at(1, 1);
    print_progress("# NODES: %4d\n", 12);
    uint32_t written = vga.changes;
    text_at(1, 1);
    print_progress("# NODES: %4d\n", 12);
    // Only the painting is left out. The checks below show that the cursor still moves to the next
    // line and that the transcript records the repeated print as if it had been written.
    EXPECT_EQ(vga.changes, written);
    EXPECT_EQ(cell_row(0), "# NODES:   12");
    EXPECT_EQ(vga.cursor_row, 1);
    EXPECT_EQ(vga.cursor_column, 0);
    text_at(1, 1);
    print_progress("# NODES: %4d\n", 13);
    EXPECT_NE(vga.changes, written);
    EXPECT_EQ(cell_row(0), "# NODES:   13");
    EXPECT_EQ(recording.text(), "at 1 1\n"
                                "print \"# NODES:   12\\n\"\n"
                                "at 1 1\n"
                                "print \"# NODES:   12\\n\"\n"
                                "at 1 1\n"
                                "print \"# NODES:   13\\n\"\n");
    // Written in full every time when asked to, and after a reset no line is taken as shown.
    console_use_full_progress(true);
    // The order matters: the pass with false comes last and leaves full printing off for the next
    // test. In both passes the second print repeats a line already printed at that place, which
    // would otherwise be left out.
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        console_use_full_progress(full);
        text_at(1, 1);
        print_progress("# NODES: %4d\n", 13);
        written = vga.changes;
        if (!full) {
            screen_reset();
            // Reads the counter again after the reset, so that changes made by the reset itself
            // cannot satisfy the check below.
            written = vga.changes;
        }
        text_at(1, 1);
        print_progress("# NODES: %4d\n", 13);
        EXPECT_NE(vga.changes, written);
        EXPECT_EQ(cell_row(0), "# NODES:   13");
    }
}

} // namespace

// print_text formats the program's own conversions itself; each must come out as printf gives
// it, down to signs, padding and the edges of the int range.
#define EXPECT_PRINTS_AS_PRINTF(...)                                                               \
    do {                                                                                           \
        char expected[128];                                                                        \
        snprintf(expected, sizeof expected, __VA_ARGS__);                                          \
        set_text_mode();                                                                           \
        print_text(__VA_ARGS__);                                                                   \
        std::string shown(reinterpret_cast<const char*>(vga.cells[0]), strlen(expected));          \
        EXPECT_EQ(shown, expected) << #__VA_ARGS__;                                                \
        EXPECT_EQ(vga.cursor_column, static_cast<int16_t>(strlen(expected)));                      \
    } while (0)

// Has no fixture, so it resets the screen itself. The expected text comes from snprintf with the
// same arguments, so a new case needs no hand-written result, but its output must fit in 128 bytes
// and on the first row.
TEST(PrintTextFormats, ConversionsMatchPrintf) {
    screen_reset();
    EXPECT_PRINTS_AS_PRINTF("# NODES: %4d", 7);
    EXPECT_PRINTS_AS_PRINTF("# NODES: %4d", 12345);
    // One value with three kinds of padding: blanks in front, blanks behind, and zeros that go
    // between the sign and the digit, as in -007.
    EXPECT_PRINTS_AS_PRINTF("%4d|%-4d|%04d", -7, -7, -7);
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int. Its
    // size has no positive int counterpart, so simply negating it while formatting would overflow.
    EXPECT_PRINTS_AS_PRINTF("%d %d %i", 0, -2147483647 - 1, 2147483647);
    EXPECT_PRINTS_AS_PRINTF("X:%2d  Y:%2d", -3, 47);
    // 4000000000 is above the int range and would come out negative if it were read as signed.
    EXPECT_PRINTS_AS_PRINTF("B: %4x %X %u", 0xbeef, 0xBEEF, 4000000000u);
    EXPECT_PRINTS_AS_PRINTF("%3d%% %c%s|%8s|%-8s|", 50, 'q', "abc", "ab", "ab");
    EXPECT_PRINTS_AS_PRINTF("%.3s %5.1f %e", "abcdef", 2.25, 1.5); // left to the C library
}
