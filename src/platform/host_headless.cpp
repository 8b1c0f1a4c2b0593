// The door to the machine: chooses between the SDL window and no window at all, and carries
// the headless side itself (no picture, no events, a monotonic clock and plain sleeps).
// Until a window is opened the program runs headless.
#include "platform/host.h"

#include <cerrno>
#include <ctime>

namespace {

bool headless_mode = true;
bool window_open = false;

void sleep_ms(int32_t ms) {
    if (ms <= 0) {
        return;
    }
    timespec wanted{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    timespec left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) {
        wanted = left;
    }
}

} // namespace

bool host_open(bool headless, int16_t scale, char* message, size_t size) {
    if (size > 0) {
        message[0] = '\0';
    }
    host_close();
    if (headless) {
        headless_mode = true;
        return true;
    }
    if (!host_window_open(scale, message, size)) {
        headless_mode = true;
        return false;
    }
    window_open = true;
    headless_mode = false;
    return true;
}

void host_close() {
    if (window_open) {
        host_window_close();
        window_open = false;
    }
    headless_mode = true;
}

bool host_headless() {
    return headless_mode;
}

void host_present(const uint8_t* indices, int16_t width, int16_t height) {
    if (window_open) {
        host_window_present(indices, width, height);
    }
}

bool host_poll(HostEvent* event) {
    if (window_open) {
        return host_window_poll(event);
    }
    event->type = HOST_NONE;
    return false;
}

bool host_wait(HostEvent* event, int32_t timeout_ms) {
    if (window_open) {
        return host_window_wait(event, timeout_ms);
    }
    // No window sends events: sleep out the time (a short nap when there is no limit, so
    // that a caller looping on this cannot spin) and report that nothing came.
    event->type = HOST_NONE;
    sleep_ms(timeout_ms < 0 ? 100 : timeout_ms);
    return false;
}

uint64_t host_ticks_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void host_bell() {
    if (window_open) {
        host_window_bell();
    }
}
