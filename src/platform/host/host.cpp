// The door's selector: a run is headless (the null backend) until a window is opened, and is
// headless again once the window closes or fails to open.
#include "platform/host/host.h"

#include "platform/host/host_backend.h"

namespace {

const HostBackend* active = &HOST_NULL_BACKEND;

} // namespace

bool host_open(bool headless, int16_t scale, char* message, size_t size) {
    if (size > 0) {
        message[0] = '\0';
    }
    host_close();
    if (headless) {
        return true;
    }
    if (!HOST_WINDOW_BACKEND.open(scale, message, size)) {
        return false;
    }
    active = &HOST_WINDOW_BACKEND;
    return true;
}

void host_close() {
    active->close();
    active = &HOST_NULL_BACKEND;
}

bool host_headless() {
    return active == &HOST_NULL_BACKEND;
}

void host_present(const uint8_t* indices, int16_t width, int16_t height,
                  const uint8_t (*colours)[3]) {
    active->present(indices, width, height, colours);
}

bool host_poll(HostEvent* event) {
    return active->poll(event);
}

bool host_wait(HostEvent* event, int32_t timeout_ms) {
    return active->wait(event, timeout_ms);
}

void host_bell() {
    active->bell();
}

void host_set_scaling(int16_t scaling) {
    if (HOST_WINDOW_BACKEND.set_scaling != nullptr) {
        HOST_WINDOW_BACKEND.set_scaling(scaling);
    }
}

void host_set_title(const char* title) {
    if (active->set_title != nullptr) {
        active->set_title(title);
    }
}

int16_t host_ask(const char* question, const char* const* answers, int16_t count) {
    if (active->ask == nullptr || count <= 0) {
        return -1;
    }
    return active->ask(question, answers, count);
}
