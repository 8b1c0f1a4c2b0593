// Printer dump: the byte stream read back from the printer file for small screen pictures
// (blank plan, trimming of the strips, the dot rule and bit order), the strip counter across
// dumps, and a printer that cannot take the bytes.
#include <gtest/gtest.h>

#include "program.h"

#include "screen_text.h"
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "model/maze.h"
#include "platform/glue/input.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/printerport.h"
#include "platform/pc/vga.h"
#include "printer/dump.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int16_t STRIPS = 75;

// The screen as the plan leaves it where nothing is drawn: dark grey field, black elsewhere.
void blankplan() {
    set_graphics_mode();
    set_color(8);
    fill_rect(40, 16, 639, 475);
}

void dot(int16_t x, int16_t y, int16_t color) {
    set_color(color);
    put_pixel(x, y);
}

void append(Bytes& bytes, std::initializer_list<uint8_t> more) {
    for (uint8_t byte : more) {
        bytes.push_back(byte);
    }
}

// What a dump sends when every strip but the listed ones is blank.
Bytes opening() {
    return Bytes{27, 65, 8};
}

void blankstrips(Bytes& bytes, int count) {
    for (int i = 0; i < count; i++) {
        append(bytes, {10, 13});
    }
}

void graphics(Bytes& bytes, const Bytes& data) {
    size_t n = data.size();
    append(bytes, {27, 75, static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)});
    bytes.insert(bytes.end(), data.begin(), data.end());
    append(bytes, {10, 13});
}

class DumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_program();
        printer_file =
            ::testing::TempDir() + "corrix_dump_test_" + std::to_string(getpid()) + ".prn";
        std::remove(printer_file.c_str());
        printerport_set_file(printer_file.c_str());
    }
    void TearDown() override {
        printerport_close();
        std::remove(printer_file.c_str());
    }
    Bytes printed() {
        printerport_close();
        std::ifstream in(printer_file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string printer_file;
};

TEST_F(DumpTest, BlankPlanSendsOnlyLineEnds) {
    blankplan();
    set_color(14);
    fill_rect(100, 100, 300, 200); // floors print as blank paper too
    for (int16_t y = 466; y <= 479; y++) {
        dot(100, y, 0); // below the plan area
    }
    for (int16_t y = 0; y < 480; y++) {
        dot(39, y, 7); // left of it
    }
    text_at(1, 1);
    print_text("status line text"); // above it
    dumpscreen();

    Bytes expected = opening();
    blankstrips(expected, STRIPS);
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(line_count, 75);
    EXPECT_EQ(status_row(16), "Line Count:  74 ");
}

TEST_F(DumpTest, StripIsTrimmedAfterItsLastDot) {
    struct Case {
        int16_t last; // byte of the last dot: screen row 465 - last, in the first strip
        size_t sent;  // data bytes sent, 0 for none
    } cases[] = {{0, 0}, {1, 4}, {100, 103}, {443, 446}, {444, 445}, {449, 450}};
    for (const Case& c : cases) {
        SCOPED_TRACE("last dot in byte " + std::to_string(c.last));
        dump_reset();
        printerport_reset();
        std::remove(printer_file.c_str());
        printerport_set_file(printer_file.c_str());
        blankplan();
        dot(40, 465 - c.last, 0);
        dumpscreen();

        Bytes expected = opening();
        if (c.sent == 0) {
            blankstrips(expected, 1);
        } else {
            Bytes data(c.sent, 0);
            data[c.last] = 0x80;
            graphics(expected, data);
        }
        blankstrips(expected, STRIPS - 1);
        EXPECT_EQ(printed(), expected);
    }
}

TEST_F(DumpTest, EveryColourButYellowAndDarkGreyPrintsInColumnOrder) {
    blankplan();
    // Second strip (x 48..55), screen row 455 (byte 10): one pixel of each colour, bit 7 first.
    const int16_t colors[8] = {0, 7, 14, 8, 15, 4, 9, 13};
    for (int16_t b = 0; b < 8; b++) {
        dot(48 + b, 455, colors[b]);
    }
    dot(639, 16, 7); // last strip's last column, top row of the plan area: bit 0 of byte 449
    dumpscreen();

    Bytes expected = opening();
    blankstrips(expected, 1);
    Bytes second(13, 0);
    second[10] = 0xCF;
    graphics(expected, second);
    blankstrips(expected, STRIPS - 3);
    Bytes last(450, 0);
    last[449] = 0x01;
    graphics(expected, last);
    EXPECT_EQ(printed(), expected);
}

TEST_F(DumpTest, LineCountGoesOnAcrossDumps) {
    blankplan();
    dumpscreen();
    EXPECT_EQ(line_count, 75);
    dumpscreen();
    EXPECT_EQ(line_count, 150);
    EXPECT_EQ(status_row(16), "Line Count: 149 ");

    Bytes expected = opening();
    blankstrips(expected, STRIPS);
    Bytes twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(printed(), twice);
}

TEST_F(DumpTest, PrinterThatCannotTakeTheBytesAbandonsTheDump) {
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing directory", ::testing::TempDir() + "no-such-directory/corrix.prn"},
        {"full device", "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dump_reset();
        printerport_reset();
        printerport_set_file(c.file.c_str());
        set_graphics_mode(); // all black: every strip is full of dots
        dumpscreen();
        EXPECT_EQ(status_row(36), "Printer Not Ready: Dump Abandoned...");
        EXPECT_LT(line_count, 75);
    }
}

TEST_F(DumpTest, EscapeGivesUpOnTheWaitAtOnce) {
    printerport_set_file((::testing::TempDir() + "no-such-directory/corrix.prn").c_str());
    set_graphics_mode();
    keyboard_push('a', 0); // keys other than ESC are taken and lost while waiting
    keyboard_push(27, 0);
    keyboard_push('z', 0);
    dumpscreen();
    EXPECT_EQ(status_row(36), "Printer Not Ready: Dump Abandoned...");
    ASSERT_FALSE(keyboard_empty());
    EXPECT_EQ(read_key(), 'z');
}

TEST_F(DumpTest, InitialisingThePortSendsNoByte) {
    initprinter();
    EXPECT_NE(waitprinter(), 0);
    sendgraphics(300);
    EXPECT_EQ(printed(), (Bytes{27, 75, 44, 1}));
}

} // namespace
