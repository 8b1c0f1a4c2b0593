// The mouse driver's functions as the program calls them: the reset with and without a driver,
// the show counter, the position query, setting the position, and the ranges that clamp it.
#include <gtest/gtest.h>

#include "platform/pc/mousedrv.h"

namespace {

MouseRegisters call(int16_t ax, int16_t cx = 0, int16_t dx = 0) {
    MouseRegisters regs{ax, 0, cx, dx};
    mousedrv_interrupt(&regs);
    return regs;
}

struct Position {
    int16_t buttons;
    int16_t x;
    int16_t y;
};

Position query() {
    MouseRegisters regs = call(3);
    return {regs.bx, regs.cx, regs.dx};
}

class MouseDriverTest : public ::testing::Test {
  protected:
    void SetUp() override { mousedrv_reset(true); }
};

TEST_F(MouseDriverTest, WithoutADriverEveryCallLeavesTheRegisters) {
    mousedrv_reset(false);
    for (int16_t function : {0, 1, 2, 3, 4, 7, 8}) {
        SCOPED_TRACE(function);
        MouseRegisters regs{function, 11, 22, 33};
        mousedrv_interrupt(&regs);
        EXPECT_EQ(regs.ax, function);
        EXPECT_EQ(regs.bx, 11);
        EXPECT_EQ(regs.cx, 22);
        EXPECT_EQ(regs.dx, 33);
    }
}

TEST_F(MouseDriverTest, TheResetAnswersAndPutsThePointerHiddenAtTheTopLeft) {
    mousedrv_host_event(300, 200, 1);
    call(7, 30, 654);
    MouseRegisters regs = call(0);
    EXPECT_EQ(regs.ax, -1);
    EXPECT_EQ(regs.bx, 3);
    Position p = query();
    EXPECT_EQ(p.buttons, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(mousedrv_show_count(), -1);
    // The ranges are the whole screen again.
    mousedrv_host_event(700, 500, 0);
    EXPECT_EQ(query().x, 639);
    EXPECT_EQ(query().y, 479);
}

TEST_F(MouseDriverTest, ShowAndHideOnlyMoveTheCounterWhichNeverPassesZero) {
    call(2);
    EXPECT_EQ(mousedrv_show_count(), -2);
    call(1);
    call(1);
    EXPECT_EQ(mousedrv_show_count(), 0);
    call(1);
    EXPECT_EQ(mousedrv_show_count(), 0);
    call(2);
    EXPECT_EQ(mousedrv_show_count(), -1);
}

TEST_F(MouseDriverTest, RangesClampThePositionFromEverySource) {
    struct Case {
        int16_t x_min, x_max, y_min, y_max; // as passed to functions 7 and 8
        int16_t set_x, set_y;               // function 4
        int16_t want_x, want_y;
    };
    const Case cases[] = {
        {30, 654, 6, 494, 700, 600, 654, 494},
        {30, 654, 6, 494, -5, 0, 30, 6},
        {654, 30, 494, 6, 100, 100, 100, 100}, // reversed limits are swapped
        {0, 0, 0, 0, 50, 50, 0, 0},
        {0, 639, 0, 479, 639, 479, 639, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set_x);
        mousedrv_reset(true);
        call(7, c.x_min, c.x_max);
        call(8, c.y_min, c.y_max);
        call(4, c.set_x, c.set_y);
        Position p = query();
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        mousedrv_host_event(c.set_x, c.set_y, 4);
        p = query();
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(p.buttons, 4);
    }
}

TEST_F(MouseDriverTest, NarrowingARangeMovesThePositionInside) {
    mousedrv_host_event(600, 400, 0);
    call(7, 30, 100);
    EXPECT_EQ(query().x, 100);
    EXPECT_EQ(query().y, 400);
    call(8, 450, 460);
    EXPECT_EQ(query().y, 450);
}

TEST_F(MouseDriverTest, SetPositionHoldsUntilThePointerMoves) {
    mousedrv_host_event(10, 20, 0);
    call(4, 345, 256);
    Position p = query();
    EXPECT_EQ(p.x, 345);
    EXPECT_EQ(p.y, 256);
    EXPECT_EQ(query().x, 345); // queries do not move it back
    mousedrv_host_event(11, 20, 2);
    p = query();
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.buttons, 2);
}

TEST_F(MouseDriverTest, OtherFunctionsChangeNothing) {
    mousedrv_host_event(5, 6, 1);
    MouseRegisters regs{5, 1, 2, 3};
    mousedrv_interrupt(&regs);
    EXPECT_EQ(regs.ax, 5);
    EXPECT_EQ(regs.bx, 1);
    EXPECT_EQ(regs.cx, 2);
    EXPECT_EQ(regs.dx, 3);
    Position p = query();
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    EXPECT_EQ(p.buttons, 1);
}

} // namespace
