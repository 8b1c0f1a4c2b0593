// Test support: the program's start state.
#include "program.h"

#include "driver/entry.h"
#include "platform/harness/keyscript.h"
#include "platform/host/host.h"

void start_program() {
    char message[256];
    host_open(true, 1, message, sizeof message);
    keyscript_reset();
    corrix_reset();
}
