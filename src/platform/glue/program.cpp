// Ending the run: unwinds to the entry point, which finishes the run's files and returns the
// exit code to the process.
#include "platform/glue/program.h"

bool program_echo_screen = false;

[[noreturn]] void program_exit(int16_t code) {
    throw ProgramExit{code};
}
