// What a backend behind the door provides: one table of routines per backend. The door's
// selector (host.cpp) calls the table of the backend in use and nothing else; only the
// selector and the backends include this header.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/host/host.h"

struct HostBackend {
    const char* name;
    // Opens the backend's screen; on failure writes a one-line reason into message.
    bool (*open)(int16_t scale, char* message, size_t size);
    void (*close)();
    void (*present)(const uint8_t* indices, int16_t width, int16_t height,
                    const uint8_t (*colours)[3]);
    bool (*poll)(HostEvent* event);
    bool (*wait)(HostEvent* event, int32_t timeout_ms);
    void (*bell)();
    // The window frame: title and message box (a backend may leave them null: no title, and
    // no question asked), and how a large window shows the picture (null: whole zooms only).
    void (*set_title)(const char* title);
    int16_t (*ask)(const char* question, const char* const* answers, int16_t count);
    void (*set_scaling)(int16_t scaling);
};

// The backend of a headless run: shows nothing, sends no events, and its wait sleeps.
extern const HostBackend HOST_NULL_BACKEND;

// The window this build carries: the SDL2 window (host/sdl/) on the desktop; another build
// (such as one for a browser) links its own window backend under this name instead.
extern const HostBackend HOST_WINDOW_BACKEND;
