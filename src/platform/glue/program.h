// How the program ends: from deep inside a command (a confirmed exit, the usage screen, a
// closed window) the process unwinds to the entry point, which writes the screenshot,
// flushes the streams and returns the exit code.
#pragma once
#include <cstdint>

struct ProgramExit {
    int16_t code;
};

// Ends the run with the given exit code. Never returns.
[[noreturn]] void program_exit(int16_t code);

// Set by the usage screen: when the run ends, the text screen is also written to standard
// output, so that the usage stays readable in the terminal after the window has closed.
extern bool program_echo_screen;
