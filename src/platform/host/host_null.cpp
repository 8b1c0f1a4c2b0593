// The null backend of a headless run: no picture, no events, no bell.
#include "platform/host/host_backend.h"

namespace {

bool null_open(int16_t, char*, size_t) {
    return true;
}

void null_close() {}

void null_present(const uint8_t*, int16_t, int16_t, const uint8_t (*)[3]) {}

bool null_poll(HostEvent* event) {
    event->type = HOST_NONE;
    return false;
}

// No window sends events: sleeps out the time (a short nap when there is no limit, so that a
// caller looping on this cannot spin) and reports that nothing came.
bool null_wait(HostEvent* event, int32_t timeout_ms) {
    event->type = HOST_NONE;
    host_sleep_ms(timeout_ms < 0 ? 100 : timeout_ms);
    return false;
}

void null_bell() {}

void null_set_title(const char*) {}

// Nobody to ask.
int16_t null_ask(const char*, const char* const*, int16_t) {
    return -1;
}

void null_set_scaling(int16_t) {}

} // namespace

const HostBackend HOST_NULL_BACKEND = {
    "null",    null_open, null_close,     null_present, null_poll,
    null_wait, null_bell, null_set_title, null_ask,     null_set_scaling,
};
