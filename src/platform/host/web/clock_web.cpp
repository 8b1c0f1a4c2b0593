// The door's clock and its one sleep in the browser build. Reading the page's clock is a call
// out of WebAssembly that costs more than a carving step, and the input layer reads the clock
// at every key poll: so the clock is looked at afresh only every so many readings, and after
// every sleep or turn of the browser (web_clock_refresh). How many readings go between two
// looks follows how fast they come: more while a look finds that little time has passed since
// the last one (a carve polls millions of times a second), the fewest again as soon as a look
// finds that a millisecond or more has passed, so that the clock never lags behind by more than
// about a millisecond of steady work. The sleep hands the time to the browser instead of
// spinning on the page's only thread.
#include "platform/host/host.h"
#include "platform/host/web/web_clock.h"
#include "platform/host/web/web_picture.h"

#include <emscripten.h>

namespace {

constexpr int16_t FEWEST_READINGS = 16;
constexpr int16_t MOST_READINGS = 1024;
constexpr double SHORT_LOOK_MS = 0.25; // a look this soon after the last: read less often
constexpr double LONG_LOOK_MS = 1.0;   // a look this late: read as often as at first

struct WebClock {
    double looked_ms; // the page's clock at the last look
    uint64_t last_ms; // the time told, never going back
    int16_t readings; // readings since the last look
    int16_t per_look; // readings between two looks
    bool known;
};

WebClock web_clock;

void look(bool counted) {
    double now = emscripten_get_now();
    if (counted && web_clock.known) {
        double since = now - web_clock.looked_ms;
        if (since >= LONG_LOOK_MS) {
            web_clock.per_look = FEWEST_READINGS;
        } else if (since < SHORT_LOOK_MS && web_clock.per_look < MOST_READINGS) {
            web_clock.per_look = static_cast<int16_t>(web_clock.per_look * 2);
        }
    }
    if (!web_clock.known) {
        web_clock.per_look = FEWEST_READINGS;
    }
    uint64_t ms = static_cast<uint64_t>(now);
    if (!web_clock.known || ms > web_clock.last_ms) {
        web_clock.last_ms = ms;
    }
    web_clock.looked_ms = now;
    web_clock.known = true;
    web_clock.readings = 0;
}

} // namespace

void web_clock_refresh() {
    look(false);
}

uint64_t host_ticks_ms() {
    if (!web_clock.known || ++web_clock.readings >= web_clock.per_look) {
        look(true);
    }
    return web_clock.last_ms;
}

void host_sleep_ms(int32_t ms) {
    if (ms > 0) {
        web_show_picture();
        emscripten_sleep(static_cast<unsigned int>(ms));
    }
    web_clock_refresh();
}
