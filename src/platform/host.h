// The door to the machine the program runs on: a real SDL2 window, or nothing at all when
// headless. Everything outside host_sdl.cpp compiles without SDL; no SDL type crosses here.
#pragma once
#include <cstddef>
#include <cstdint>

enum HostEventType : int16_t {
    HOST_NONE = 0,
    HOST_KEY = 1,   // a keystroke: code (0 for an extended key) and scan code
    HOST_MOUSE = 2, // the pointer moved or a button changed: x, y in screen pixels, buttons
    HOST_QUIT = 3,  // the window was closed
};

struct HostEvent {
    int16_t type;
    int16_t code;    // HOST_KEY: the character code, or 0 for an extended key
    int16_t scan;    // HOST_KEY: the PC scan code of an extended key
    int16_t x;       // HOST_MOUSE: pointer position in screen pixels (may lie past the edges)
    int16_t y;
    int16_t buttons; // HOST_MOUSE: bit 0 left, bit 1 right, bit 2 middle
};

// Opens the window (scale: whole-number zoom), or only notes the headless mode.
// On failure writes a one-line reason into message and returns false.
bool host_open(bool headless, int16_t scale, char* message, size_t size);
void host_close();
bool host_headless();

// Shows a picture of palette indices (width x height, 640 x 480 or 640 x 400).
void host_present(const uint8_t* indices, int16_t width, int16_t height);

// Takes the next pending event without waiting; false when there is none.
bool host_poll(HostEvent* event);

// Sleeps until an event arrives or timeout_ms pass (-1: no time limit); false on time-out.
bool host_wait(HostEvent* event, int32_t timeout_ms);

// Milliseconds since some fixed start; monotonic.
uint64_t host_ticks_ms();

void host_bell();

// The window backend (host_sdl.cpp), reached only through the calls above.
bool host_window_open(int16_t scale, char* message, size_t size);
void host_window_close();
void host_window_present(const uint8_t* indices, int16_t width, int16_t height);
bool host_window_poll(HostEvent* event);
bool host_window_wait(HostEvent* event, int32_t timeout_ms);
void host_window_bell();
