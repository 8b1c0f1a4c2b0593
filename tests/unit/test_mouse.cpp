// Tests of the mouse driver interface: the pointer image, the show and hide bookkeeping of
// mousecall, the registers it passes and keeps, and the exclusive-or pointer of pollmouse.
#include "console/console.h"
#include "display/screen.h"
#include "editor/mouse.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

#include <gtest/gtest.h>

#include "program.h"

#include <cstring>

namespace {

// The pointer rows as runs of set pixels, written out from the arrow's shape.
struct PointerRow {
    int16_t row;
    int16_t first[2];
    int16_t last[2];
    int16_t runs;
};

constexpr PointerRow POINTER_ROWS[] = {
    {0, {0, 0}, {13, 0}, 1}, {1, {1, 0}, {12, 0}, 1},  {2, {2, 0}, {11, 0}, 1},
    {3, {3, 0}, {10, 0}, 1}, {4, {4, 0}, {10, 0}, 1},  {5, {5, 0}, {12, 0}, 1},
    {6, {6, 0}, {14, 0}, 1}, {7, {7, 13}, {9, 14}, 2}, {8, {8, 0}, {9, 0}, 1},
    {9, {9, 0}, {9, 0}, 1},  {10, {9, 0}, {9, 0}, 1},  {11, {0, 0}, {-1, 0}, 0},
};

bool pointerset(int16_t row, int16_t column) {
    const PointerRow& entry = POINTER_ROWS[row];
    for (int16_t run = 0; run < entry.runs; ++run) {
        if (column >= entry.first[run] && column <= entry.last[run]) {
            return true;
        }
    }
    return false;
}

uint8_t base_pixels[SCREEN_HEIGHT][SCREEN_WIDTH];
uint8_t expected_pixels[SCREEN_HEIGHT][SCREEN_WIDTH];

// What the screen holds after the pointer is drawn at (x, y) over the picture, clipped.
void xorpointer(uint8_t (*pixels)[SCREEN_WIDTH], int x, int y) {
    for (int16_t row = 0; row < 12; ++row) {
        for (int16_t column = 0; column < 16; ++column) {
            const int px = x + column;
            const int py = y + row;
            if (px < 0 || py < 0 || px >= SCREEN_WIDTH || py >= SCREEN_HEIGHT) {
                continue;
            }
            if (pointerset(row, column)) {
                pixels[py][px] = static_cast<uint8_t>(pixels[py][px] ^ 15);
            }
        }
    }
}

bool screenequals(const uint8_t (*pixels)[SCREEN_WIDTH]) {
    return std::memcmp(vga.pixels, pixels, sizeof vga.pixels) == 0;
}

class MouseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_program();
        set_graphics_mode();
        // A picture of every colour, so that each exclusive-or shows.
        for (int16_t y = 0; y < SCREEN_HEIGHT; ++y) {
            for (int16_t x = 0; x < SCREEN_WIDTH; ++x) {
                vga.pixels[y][x] = static_cast<uint8_t>((x / 3 + y / 5) % 16);
            }
        }
        std::memcpy(base_pixels, vga.pixels, sizeof base_pixels);
        std::memcpy(expected_pixels, vga.pixels, sizeof expected_pixels);
        mousecall(0);
        mousecall(7, 0, 654);
        mousecall(8, 0, 494);
    }
};

TEST_F(MouseTest, PointerImageIsTheArrowInBrightWhite) {
    EXPECT_EQ(PointerImage.width, 16);
    EXPECT_EQ(PointerImage.height, 12);
    for (int16_t row = 0; row < 12; ++row) {
        for (int16_t column = 0; column < 16; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(PointerImage.pixels[row][column], pointerset(row, column) ? 15 : 0);
        }
    }
}

TEST_F(MouseTest, ResetTellsWhetherADriverAnswered) {
    EXPECT_EQ(mouse_present, -1);
    mousedrv_reset(false);
    mousecall(0);
    EXPECT_EQ(mouse_present, 0);
}

TEST_F(MouseTest, RangesAndPositionArePassedInCxAndDx) {
    mousecall(4, 123, 321);
    mousecall(3);
    EXPECT_EQ(mouse_x, 123);
    EXPECT_EQ(mouse_y, 321);

    mousecall(7, 10, 100);
    mousecall(8, 20, 200);
    mousedrv_host_event(500, 5, 3);
    mousecall(3);
    EXPECT_EQ(mouse_x, 100);
    EXPECT_EQ(mouse_y, 20);
    EXPECT_EQ(mouse_buttons, 3);
    EXPECT_TRUE(screenequals(base_pixels)); // position queries draw nothing
}

// Hide and show: the image goes where the driver says the mouse is now, the pointer position
// kept by the poll is not touched, and the driver is called whatever the state.
TEST_F(MouseTest, ShowAndHideBookkeeping) {
    struct Case {
        const char* name;
        int16_t function;
        int16_t shown_before;
        bool draws;
        int16_t shown_after;
        int16_t count_change;
    };
    const Case cases[] = {
        {"hide while hidden", 2, 0, false, 0, -1},
        {"show while shown", 1, -1, false, -1, 1},
        {"show while hidden", 1, 0, true, -1, 1},
        {"hide while shown", 2, -1, true, 0, -1},
    };
    mousedrv_host_event(200, 100, 0);
    pointer_x = 7;
    pointer_y = 9;
    // The image is on the screen exactly while pointer_shown says so, from "show while hidden"
    // to "hide while shown"; the first two cases start with it off the screen.
    bool drawn = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer_shown = c.shown_before;
        const int16_t count_before = mousedrv_show_count();
        mousecall(c.function);
        EXPECT_EQ(mousedrv_show_count() - count_before, c.count_change);
        EXPECT_EQ(pointer_shown, c.shown_after);
        EXPECT_EQ(pointer_x, 7);
        EXPECT_EQ(pointer_y, 9);
        if (c.draws) {
            xorpointer(expected_pixels, 200, 100);
            drawn = !drawn;
        }
        EXPECT_TRUE(screenequals(expected_pixels));
    }
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(screenequals(base_pixels));
}

TEST_F(MouseTest, PollWithoutMovementOrButtonsDrawsNothing) {
    mousedrv_host_event(300, 200, 0);
    mousecall(3);
    pointer_x = mouse_x;
    pointer_y = mouse_y;

    // The first poll draws the pointer where it is to be shown, and nothing has moved.
    EXPECT_EQ(pollmouse(), 0);
    EXPECT_EQ(first_poll, 0);
    EXPECT_EQ(pointer_shown, -1);
    xorpointer(expected_pixels, 300, 200);
    EXPECT_TRUE(screenequals(expected_pixels));

    const uint32_t changes = vga.changes;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pollmouse(), 0);
    }
    EXPECT_EQ(vga.changes, changes);
    EXPECT_TRUE(screenequals(expected_pixels));
}

TEST_F(MouseTest, HeldButtonKeepsAnsweringAndLeavesTheScreen) {
    mousedrv_host_event(300, 200, 0);
    mousecall(3);
    pointer_x = mouse_x;
    pointer_y = mouse_y;
    EXPECT_EQ(pollmouse(), 0);
    xorpointer(expected_pixels, 300, 200);

    mousedrv_host_event(300, 200, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pollmouse(), -1);
        EXPECT_EQ(mouse_buttons, 1);
        EXPECT_EQ(pointer_x, 300);
        EXPECT_EQ(pointer_y, 200);
        EXPECT_TRUE(screenequals(expected_pixels));
    }
}

TEST_F(MouseTest, MovementMovesThePointer) {
    mousedrv_host_event(300, 200, 0);
    mousecall(3);
    pointer_x = mouse_x;
    pointer_y = mouse_y;
    EXPECT_EQ(pollmouse(), 0);

    mousedrv_host_event(305, 190, 0);
    EXPECT_EQ(pollmouse(), -1);
    EXPECT_EQ(pointer_x, 305);
    EXPECT_EQ(pointer_y, 190);
    EXPECT_EQ(pointer_shown, -1);
    xorpointer(expected_pixels, 305, 190);
    EXPECT_TRUE(screenequals(expected_pixels));

    // A pointer that the poll did not draw (hidden for a side change) is not erased again.
    mousecall(2);
    EXPECT_TRUE(screenequals(base_pixels));
    mousedrv_host_event(10, 20, 0);
    EXPECT_EQ(pollmouse(), -1);
    std::memcpy(expected_pixels, base_pixels, sizeof expected_pixels);
    xorpointer(expected_pixels, 10, 20);
    EXPECT_TRUE(screenequals(expected_pixels));
}

// Near and beyond the right and bottom ends of the edit ranges, drawing and erasing the pointer
// still leave the screen as it was.
TEST_F(MouseTest, PointerAtTheScreenEdgesRestores) {
    struct Case {
        int16_t x;
        int16_t y;
    };
    const Case cases[] = {{0, 0},     {630, 470}, {639, 479}, {625, 100},
                          {100, 469}, {640, 480}, {654, 494}, {650, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        mousedrv_host_event(c.x, c.y, 0);
        // The very first poll draws at the start position (0, 0), which is the first case.
        const int16_t moved = first_poll ? 0 : -1;
        EXPECT_EQ(pollmouse(), moved);
        std::memcpy(expected_pixels, base_pixels, sizeof expected_pixels);
        xorpointer(expected_pixels, c.x, c.y);
        EXPECT_TRUE(screenequals(expected_pixels));
        mousecall(2);
        EXPECT_TRUE(screenequals(base_pixels));
        mousecall(1);
        EXPECT_TRUE(screenequals(expected_pixels));

        xor_image(c.x, c.y, &PointerImage);
        xor_image(c.x, c.y, &PointerImage);
        EXPECT_TRUE(screenequals(expected_pixels));
        mousecall(2);
        EXPECT_TRUE(screenequals(base_pixels));
    }
}

} // namespace
