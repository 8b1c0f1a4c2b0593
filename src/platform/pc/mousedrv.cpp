// The mouse driver behind interrupt 33h: a pointer position kept within the ranges the program
// sets, the button mask, the driver's show counter, and the functions the program calls.
// The window's pointer and the key script feed it through mousedrv_host_event.
#include "platform/pc/mousedrv.h"

namespace {

struct MouseDriver {
    bool installed;
    int16_t x;
    int16_t y;
    int16_t buttons;
    int16_t show_count; // the driver's own pointer shows only at 0; the reset sets -1
    int16_t min_x;
    int16_t max_x;
    int16_t min_y;
    int16_t max_y;
};

MouseDriver driver;

constexpr int16_t BUTTON_COUNT = 3;

int16_t clamp(int16_t value, int16_t lowest, int16_t highest) {
    if (value < lowest) {
        return lowest;
    }
    if (value > highest) {
        return highest;
    }
    return value;
}

// What function 0 does when a driver is installed: pointer hidden at the top left, no button,
// the whole 640 x 480 screen as its range.
void reset_state() {
    driver.x = 0;
    driver.y = 0;
    driver.buttons = 0;
    driver.show_count = -1;
    driver.min_x = 0;
    driver.max_x = 639;
    driver.min_y = 0;
    driver.max_y = 479;
}

void set_range(int16_t low, int16_t high, int16_t* min_field, int16_t* max_field) {
    if (low > high) {
        int16_t swap = low;
        low = high;
        high = swap;
    }
    *min_field = low;
    *max_field = high;
    driver.x = clamp(driver.x, driver.min_x, driver.max_x);
    driver.y = clamp(driver.y, driver.min_y, driver.max_y);
}

} // namespace

void mousedrv_reset(bool installed) {
    driver.installed = installed;
    reset_state();
}

void mousedrv_interrupt(MouseRegisters* regs) {
    if (!driver.installed) {
        // No driver: the vector leads nowhere, so the registers come back as they went in.
        return;
    }
    switch (regs->ax) {
    case 0:
        reset_state();
        regs->ax = -1;
        regs->bx = BUTTON_COUNT;
        break;
    case 1:
        if (driver.show_count < 0) {
            ++driver.show_count;
        }
        break;
    case 2:
        if (driver.show_count > INT16_MIN) {
            --driver.show_count;
        }
        break;
    case 3:
        regs->bx = driver.buttons;
        regs->cx = driver.x;
        regs->dx = driver.y;
        break;
    case 4:
        driver.x = clamp(regs->cx, driver.min_x, driver.max_x);
        driver.y = clamp(regs->dx, driver.min_y, driver.max_y);
        break;
    case 7:
        set_range(regs->cx, regs->dx, &driver.min_x, &driver.max_x);
        break;
    case 8:
        set_range(regs->cx, regs->dx, &driver.min_y, &driver.max_y);
        break;
    default:
        break;
    }
}

void mousedrv_host_event(int16_t x, int16_t y, int16_t buttons) {
    if (!driver.installed) {
        return;
    }
    driver.x = clamp(x, driver.min_x, driver.max_x);
    driver.y = clamp(y, driver.min_y, driver.max_y);
    driver.buttons = static_cast<int16_t>(buttons & 7);
}

int16_t mousedrv_x() {
    return driver.x;
}

int16_t mousedrv_y() {
    return driver.y;
}

int16_t mousedrv_buttons() {
    return driver.buttons;
}

int16_t mousedrv_show_count() {
    return driver.show_count;
}
