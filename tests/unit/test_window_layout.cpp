// The window's layout of the picture: the largest whole zoom that fits (a window keeping room
// for the pointer's border, a full screen not), centred on black; with the fit scaling the
// largest size that keeps the shape; the start scale that fits a display's usable area; and the
// rows of the picture painted at the zoom.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/host/window_layout.h"

namespace {

TEST(WindowLayout, ThePictureIsAsLargeAsFitsAndCentred) {
    struct Case {
        int32_t width, height;
        bool fullscreen;
        int16_t scaling;
        WindowLayout expected;
    } cases[] = {
        {656, 496, false, HOST_SCALING_WHOLE, {1, 640, 480, 0, 0}},
        {1312, 992, false, HOST_SCALING_WHOLE, {2, 1280, 960, 0, 0}},
        {1311, 992, false, HOST_SCALING_WHOLE, {1, 640, 480, 327, 248}},
        {1000, 700, false, HOST_SCALING_WHOLE, {1, 640, 480, 172, 102}},
        // Full screen on 1280 x 1024: the border does not count, so scale 2 fits.
        {1280, 1024, true, HOST_SCALING_WHOLE, {2, 1280, 960, 0, 32}},
        {1280, 1024, false, HOST_SCALING_WHOLE, {1, 640, 480, 312, 264}},
        {1366, 768, true, HOST_SCALING_WHOLE, {1, 640, 480, 363, 144}},
        {1920, 1080, true, HOST_SCALING_WHOLE, {2, 1280, 960, 320, 60}},
        // Fit: any zoom, the shape kept, nearest the side that runs out first.
        {1000, 700, false, HOST_SCALING_FIT, {0, 902, 677, 37, 0}},
        {1366, 768, true, HOST_SCALING_FIT, {0, 1024, 768, 171, 0}},
        {1920, 1080, true, HOST_SCALING_FIT, {0, 1440, 1080, 240, 0}},
        {1920, 1440, true, HOST_SCALING_FIT, {3, 1920, 1440, 0, 0}},
        {1312, 992, false, HOST_SCALING_FIT, {2, 1280, 960, 0, 0}},
        // Smaller than the picture: zoom 1 from the top left, the rest cut off.
        {600, 400, false, HOST_SCALING_WHOLE, {1, 640, 480, 0, 0}},
        {600, 400, false, HOST_SCALING_FIT, {1, 640, 480, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << (c.fullscreen ? " full screen" : " window")
                     << (c.scaling == HOST_SCALING_FIT ? " fit" : " whole"));
        WindowLayout layout = window_layout(c.width, c.height, c.fullscreen, c.scaling);
        EXPECT_EQ(layout.factor, c.expected.factor);
        EXPECT_EQ(layout.picture_width, c.expected.picture_width);
        EXPECT_EQ(layout.picture_height, c.expected.picture_height);
        EXPECT_EQ(layout.origin_x, c.expected.origin_x);
        EXPECT_EQ(layout.origin_y, c.expected.origin_y);
    }
}

TEST(WindowLayout, TheStartScaleIsTheLargestWholeOneThatFitsTheUsableArea) {
    struct Case {
        int32_t width, height, scale;
    } cases[] = {
        {1366, 768, 1},  {1366, 740, 1}, {1280, 1024, 1}, {1280, 990, 1}, {1312, 992, 2},
        {1920, 1050, 2}, {1920, 991, 1}, {3840, 2160, 4}, {100, 100, 1},  {0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(window_fit_scale(c.width, c.height), c.scale);
    }
}

// A frame of three rows of five pixels, every pixel its own colour, painted row by row at
// zoom 1, 2 and 3 across the whole picture width, and cut one window pixel short: window pixel
// dx of a row must show screen pixel dx / zoom, and nothing past the row's width is written.
TEST(WindowLayout, EveryWindowPixelOfARowShowsTheScreenPixelUnderIt) {
    constexpr int32_t COLUMNS = 5;
    constexpr int32_t ROWS = 3;
    constexpr uint32_t UNTOUCHED = 0xDEADBEEF;
    uint8_t frame[ROWS][COLUMNS];
    for (int32_t y = 0; y < ROWS; ++y) {
        for (int32_t x = 0; x < COLUMNS; ++x) {
            frame[y][x] = static_cast<uint8_t>(1 + y * COLUMNS + x); // 1 to 15, never black
        }
    }
    uint32_t colours[16];
    for (uint32_t i = 0; i < 16; ++i) {
        colours[i] = 0x010203u * (i + 1); // a window pixel value of its own for each index
    }
    for (int32_t zoom = 1; zoom <= 3; ++zoom) {
        for (int32_t cut = 0; cut <= 1; ++cut) {
            int32_t width = COLUMNS * zoom - cut;
            for (int32_t y = 0; y < ROWS; ++y) {
                SCOPED_TRACE(testing::Message()
                             << "zoom " << zoom << ", width " << width << ", row " << y);
                uint32_t line[COLUMNS * 3 + 4];
                for (uint32_t& pixel : line) {
                    pixel = UNTOUCHED;
                }
                window_paint_row(frame[y], width, zoom, nullptr, colours, line);
                for (int32_t dx = 0; dx < width; ++dx) {
                    EXPECT_EQ(line[dx], colours[frame[y][dx / zoom]]) << "window pixel " << dx;
                }
                for (int32_t dx = width; dx < static_cast<int32_t>(std::size(line)); ++dx) {
                    EXPECT_EQ(line[dx], UNTOUCHED) << "window pixel " << dx;
                }
            }
        }
    }
}

// At a zoom of any size each window pixel shows the screen column the layout chose for it.
TEST(WindowLayout, AZoomOfAnySizeShowsTheChosenColumns) {
    const uint8_t row[4] = {3, 0x15, 9, 12}; // 0x15: only the low four bits name the colour
    const int16_t chosen[7] = {0, 0, 1, 2, 2, 3, 3};
    uint32_t colours[16];
    for (uint32_t i = 0; i < 16; ++i) {
        colours[i] = 100 + i;
    }
    uint32_t line[7] = {};
    window_paint_row(row, 7, 0, chosen, colours, line);
    const uint32_t expected[7] = {103, 103, 105, 109, 109, 112, 112};
    for (int32_t dx = 0; dx < 7; ++dx) {
        EXPECT_EQ(line[dx], expected[dx]) << "window pixel " << dx;
    }
}

} // namespace
