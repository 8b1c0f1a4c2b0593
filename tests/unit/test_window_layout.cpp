// The window's layout of the picture: the largest whole zoom that fits (a window keeping room
// for the pointer's border, a full screen not), centred on black; with the fit scaling the
// largest size that keeps the shape; and the start scale that fits a display's usable area.
#include <gtest/gtest.h>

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

} // namespace
