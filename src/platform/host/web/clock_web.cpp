// The door's clock and its one sleep in the browser build. Reading the page's clock is a call
// out of WebAssembly that costs more than a carving step, and the input layer reads the clock
// at every key poll: so the clock is read afresh only every few readings, and after every
// sleep or turn of the browser (web_clock_refresh), never lagging behind by more than a few
// steps of work. The sleep hands the time to the browser instead of spinning on the page's
// only thread.
#include "platform/host/host.h"
#include "platform/host/web/web_clock.h"

#include <emscripten.h>

namespace {

constexpr int16_t READINGS_PER_LOOK = 64;

struct WebClock {
    uint64_t last_ms;
    int16_t readings; // readings since the clock was last looked at
    bool known;
};

WebClock web_clock;

} // namespace

void web_clock_refresh() {
    uint64_t now = static_cast<uint64_t>(emscripten_get_now());
    if (!web_clock.known || now > web_clock.last_ms) {
        web_clock.last_ms = now;
    }
    web_clock.known = true;
    web_clock.readings = 0;
}

uint64_t host_ticks_ms() {
    if (!web_clock.known || ++web_clock.readings >= READINGS_PER_LOOK) {
        web_clock_refresh();
    }
    return web_clock.last_ms;
}

void host_sleep_ms(int32_t ms) {
    if (ms > 0) {
        emscripten_sleep(static_cast<unsigned int>(ms));
    }
    web_clock_refresh();
}
