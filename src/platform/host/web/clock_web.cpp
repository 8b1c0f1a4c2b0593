// The door's clock and its one sleep in the browser build: the page's monotonic clock, and a
// sleep that hands the time to the browser (the program resumes from a timer) instead of
// spinning on the page's only thread.
#include "platform/host/host.h"

#include <emscripten.h>

uint64_t host_ticks_ms() {
    return static_cast<uint64_t>(emscripten_get_now());
}

void host_sleep_ms(int32_t ms) {
    if (ms > 0) {
        emscripten_sleep(static_cast<unsigned int>(ms));
    }
}
