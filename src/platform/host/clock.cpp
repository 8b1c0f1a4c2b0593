// The door's clock and its one sleep, the same for every backend.
#include "platform/host/host.h"

#include <cerrno>
#include <ctime>

uint64_t host_ticks_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void host_sleep_ms(int32_t ms) {
    if (ms <= 0) {
        return;
    }
    timespec wanted{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    timespec left{};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR) {
        wanted = left;
    }
}
