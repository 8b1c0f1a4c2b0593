// The mouse driver, standing in for the PC's interrupt 33h service: a position and a button
// mask fed by the window's pointer or by the key script, and the functions the program calls.
#pragma once
#include <cstdint>

struct MouseRegisters {
    int16_t ax;
    int16_t bx;
    int16_t cx;
    int16_t dx;
};

// installed: whether a driver answers the reset at all.
void mousedrv_reset(bool installed);

// One call of the driver: functions 0 (reset: AX = -1 when installed, else 0; BX buttons),
// 1 and 2 (show and hide counter), 3 (BX buttons, CX x, DX y), 4 (set position CX, DX),
// 7 and 8 (horizontal and vertical ranges CX..DX). Other functions change nothing.
void mousedrv_interrupt(MouseRegisters* regs);

// The host pointer moved or a button changed (x, y in screen pixels). Clamped to the ranges.
void mousedrv_host_event(int16_t x, int16_t y, int16_t buttons);

// The driver's present state, for tests and the input layer.
int16_t mousedrv_x();
int16_t mousedrv_y();
int16_t mousedrv_buttons();
int16_t mousedrv_show_count();
