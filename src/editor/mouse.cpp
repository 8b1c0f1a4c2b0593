// The mouse driver interface: one general call of interrupt 33h with the show and hide
// bookkeeping, and the poll that moves the program's own exclusive-or pointer.
// The driver never draws a pointer of its own; PointerImage is the only one on the screen.
#include "editor/mouse.h"

#include "platform/pc/mousedrv.h"
#include "platform/pc/palette.h"

int16_t mouse_present = 0;
int16_t mouse_buttons = 0;
int16_t mouse_x = 0;
int16_t mouse_y = 0;

int16_t pointer_x = 0;
int16_t pointer_y = 0;
int16_t pointer_shown = 0;
int16_t first_poll = -1;

namespace {

constexpr int16_t POINTER_WIDTH = 16;
constexpr int16_t POINTER_HEIGHT = 12;
constexpr uint8_t POINTER_COLOR = COLOR_WHITE;

// The pointer's rows, top to bottom, leftmost pixel in the top bit: an arrow whose tip, the
// hot spot, is the top-left pixel.
constexpr uint16_t POINTER_MASKS[POINTER_HEIGHT] = {
    0xFFFC, 0x7FF8, 0x3FF0, 0x1FE0, 0x0FE0, 0x07F8, 0x03FE, 0x01C6, 0x00C0, 0x0040, 0x0040, 0x0000,
};

constexpr ScreenImage make_pointer() {
    ScreenImage image{};
    image.width = POINTER_WIDTH;
    image.height = POINTER_HEIGHT;
    for (int16_t row = 0; row < POINTER_HEIGHT; ++row) {
        for (int16_t column = 0; column < POINTER_WIDTH; ++column) {
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> column);
            image.pixels[row][column] = (POINTER_MASKS[row] & bit) != 0 ? POINTER_COLOR : 0;
        }
    }
    return image;
}

} // namespace

const ScreenImage PointerImage = make_pointer();

void mouse_reset() {
    mouse_present = 0;
    mouse_buttons = 0;
    mouse_x = 0;
    mouse_y = 0;
    pointer_x = 0;
    pointer_y = 0;
    pointer_shown = 0;
    first_poll = -1;
}

void mousecall(int16_t function, int16_t a, int16_t b) {
    // Hiding and showing draw the pointer at the position the driver reports now.
    if (function == 2 && pointer_shown) {
        mousecall(3);
        xor_image(mouse_x, mouse_y, &PointerImage);
        pointer_shown = 0;
    } else if (function == 1 && !pointer_shown) {
        mousecall(3);
        xor_image(mouse_x, mouse_y, &PointerImage);
        pointer_shown = -1;
    }

    MouseRegisters regs{};
    regs.ax = function;
    if (function == 4 || function == 7 || function == 8) {
        regs.cx = a;
        regs.dx = b;
    }
    mousedrv_interrupt(&regs);

    if (function == 0) {
        mouse_present = regs.ax;
    } else if (function == 3) {
        mouse_buttons = regs.bx;
        mouse_x = regs.cx;
        mouse_y = regs.dx;
    }
}

int16_t pollmouse() {
    if (first_poll) {
        first_poll = 0;
        xor_image(pointer_x, pointer_y, &PointerImage);
        pointer_shown = -1;
    }
    mousecall(3);
    if (mouse_x == pointer_x && mouse_y == pointer_y && mouse_buttons == 0) {
        return 0;
    }
    if (pointer_shown) {
        xor_image(pointer_x, pointer_y, &PointerImage);
    }
    pointer_shown = 0;
    xor_image(mouse_x, mouse_y, &PointerImage);
    pointer_shown = -1;
    pointer_x = mouse_x;
    pointer_y = mouse_y;
    return -1;
}
