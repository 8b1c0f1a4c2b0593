// Screenshots and text dumps: palette PNG files that keep the exact colour indices, with the
// standard palette, and the screen's characters one line per text row.
#include <gtest/gtest.h>

#include "program.h"

#include "files.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "display/screen.h"
#include "platform/harness/keyscript.h"
#include "platform/harness/pngfile.h"
#include "platform/harness/transcript.h"
#include "platform/pc/palette.h"
#include "platform/pc/vga.h"

namespace {

class PngTest : public ::testing::Test {
  protected:
    // mkstemp writes the final name over the X's, so name has to be a writable array. It also
    // creates the file; the descriptor is closed at once because the tests open the file by its
    // path.
    void SetUp() override {
        start_program();
        transcript_close();
        char name[] = "/tmp/corrix-png-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
    // Static, so both buffers are shared by the tests and keep their contents from one to the
    // next. A test that cares about the pixels must fill them first.
    static uint8_t picture[SCREEN_HEIGHT * SCREEN_WIDTH];
    static uint8_t back[SCREEN_HEIGHT * SCREEN_WIDTH + 1]; // one spare byte shows an overrun
};

uint8_t PngTest::picture[SCREEN_HEIGHT * SCREEN_WIDTH];
uint8_t PngTest::back[SCREEN_HEIGHT * SCREEN_WIDTH + 1];

TEST_F(PngTest, RoundTripKeepsEveryIndexAndSize) {
    // The sizes of the graphics and text screens, then an odd width and a single pixel.
    const int16_t sizes[][2] = {{640, 480}, {640, 400}, {3, 2}, {1, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        // 640 * 480 is 307200, too large for the 16-bit type of the sizes.
        int32_t count = size[0] * size[1];
        for (int32_t i = 0; i < count; i++) {
            // The row term makes the rows differ. Without it, 640 * 7 is a multiple of 16 and each
            // full-width row would look alike, so exchanged rows would go unnoticed. At 3x2 the
            // values are 0, 7, 14, 8, 15, 6.
            picture[i] = static_cast<uint8_t>((i * 7 + i / size[0] * 3) % 16);
        }
        ASSERT_TRUE(png_write_indices(path.c_str(), picture, size[0], size[1]));
        // 0xEE is no colour index, so back[count] still holding it shows that reading stopped
        // after the last pixel.
        std::memset(back, 0xEE, sizeof back);
        int16_t width = 0;
        int16_t height = 0;
        ASSERT_TRUE(
            png_read_indices(path.c_str(), back, SCREEN_HEIGHT * SCREEN_WIDTH, &width, &height));
        EXPECT_EQ(width, size[0]);
        EXPECT_EQ(height, size[1]);
        EXPECT_EQ(std::memcmp(picture, back, static_cast<size_t>(count)), 0);
        EXPECT_EQ(back[count], 0xEE);
    }
}

TEST_F(PngTest, FileIsAnEightBitPaletteImageWithTheStandardPalette) {
    std::memset(picture, 9, 16);
    ASSERT_TRUE(png_write_indices(path.c_str(), picture, 4, 4));
    std::string file = read_file(path);
    // The signature takes 8 bytes and the header chunk 25, so the fixed offsets below lie inside
    // the file.
    ASSERT_GT(file.size(), 33u);
    EXPECT_EQ(file.compare(12, 4, "IHDR"), 0);
    EXPECT_EQ(static_cast<uint8_t>(file[24]), 8); // bit depth
    EXPECT_EQ(static_cast<uint8_t>(file[25]), 3); // colour type: palette
    size_t plte = file.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    // The palette data follows the four letters of the chunk name: 16 colours of 3 bytes make 48.
    ASSERT_GE(file.size(), plte + 4 + 48);
    EXPECT_EQ(file.compare(plte + 4, 48, reinterpret_cast<const char*>(EGA_PALETTE), 48), 0);
}

TEST_F(PngTest, ReadingRefusesWhatIsNotAFittingPaletteImage) {
    int16_t width = 0;
    int16_t height = 0;
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture\n", file);
    std::fclose(file);
    EXPECT_FALSE(
        png_read_indices(path.c_str(), back, SCREEN_HEIGHT * SCREEN_WIDTH, &width, &height));
    EXPECT_FALSE(png_read_indices("/nonexistent/corrix.png", back, sizeof back, &width, &height));

    ASSERT_TRUE(png_write_indices(path.c_str(), picture, 10, 10));
    // A picture of 10 by 10 needs 100 bytes, one more than the 99 offered here.
    EXPECT_FALSE(png_read_indices(path.c_str(), back, 99, &width, &height)); // too small
    EXPECT_FALSE(png_write_indices("/nonexistent/dir/corrix.png", picture, 10, 10));
}

TEST_F(PngTest, ScreenshotShowsThePictureOrTheTextScreen) {
    set_graphics_mode();
    set_color(14);
    fill_rect(40, 16, 639, 475);
    set_color(4);
    put_pixel(0, 479);
    ASSERT_TRUE(screenshot_write(path.c_str()));
    int16_t width = 0;
    int16_t height = 0;
    ASSERT_TRUE(
        png_read_indices(path.c_str(), back, SCREEN_HEIGHT * SCREEN_WIDTH, &width, &height));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // The file must give back the same indices the screen holds, pixel for pixel.
    EXPECT_EQ(std::memcmp(back, vga.pixels, sizeof vga.pixels), 0);

    set_text_mode();
    print_text("Filename to Load?: ");
    ASSERT_TRUE(screenshot_write(path.c_str()));
    ASSERT_TRUE(
        png_read_indices(path.c_str(), back, SCREEN_HEIGHT * SCREEN_WIDTH, &width, &height));
    ASSERT_EQ(width, 640);
    // The text screen has 25 rows of 16 pixel rows, so the same call now writes a picture 400
    // high.
    ASSERT_EQ(height, 400);
    int grey = 0;
    for (int32_t i = 0; i < 640 * 400; i++) {
        // Text mode uses just two indices, the background and TEXT_MODE_COLOR; the sum below makes
        // sure that the prompt was drawn at all.
        ASSERT_TRUE(back[i] == 0 || back[i] == TEXT_MODE_COLOR) << i;
        grey += back[i] == TEXT_MODE_COLOR;
    }
    EXPECT_GT(grey, 100);
    // The first text row takes pixel rows 0..15, so index 640 * 16 is the first pixel below it.
    for (int32_t i = 640 * 16; i < 640 * 400; i++) {
        ASSERT_EQ(back[i], 0) << "only row 1 has text";
    }
}

TEST_F(PngTest, ScreenTextHasOneLinePerTextRow) {
    set_graphics_mode();
    text_at(1, 1);
    print_text("Commands: ?   ");
    text_at(28, 1);
    print_text("MX:   3");
    ASSERT_TRUE(screentext_write(path.c_str()));
    // Blanks at the end of a row are dropped and those inside it kept. Row 1, 26 empty rows, row
    // 28 and two more empty rows make 30 lines, which is 480 / 16.
    std::string expected = "Commands: ?\n" + std::string(26, '\n') + "MX:   3\n\n\n";
    EXPECT_EQ(read_file(path), expected);
    EXPECT_FALSE(screentext_write("/nonexistent/dir/screen.txt"));
}

} // namespace
