// The fuzz targets' bodies: each takes one input of any bytes and traps on the first broken
// rule. libFuzzer calls them through fuzz_entry.cpp; the replay test calls them directly.
#pragma once
#include <cstddef>
#include <cstdint>

int fuzz_mazefile(const uint8_t* data, size_t size);
int fuzz_options(const uint8_t* data, size_t size);
int fuzz_keyscript(const uint8_t* data, size_t size);
int fuzz_paper(const uint8_t* data, size_t size);

// Stops the run at once when a rule does not hold, so the input is kept as a reproducer.
inline void fuzz_require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// A private working directory made on first use and removed with its files at exit.
const char* fuzz_workdir();
// Moves the process into the working directory for one input, and back where it was (the
// fuzzer reads its corpus by names relative to that).
void fuzz_enter_workdir();
void fuzz_leave_workdir();

// The headless platform and every subsystem at their start values.
void fuzz_reset_program();

// The node list after maze files were read: the filled slots hold the occupied cells of the
// grid in column order (so distinct cells 0..2699), followed only by empty slots; the last
// slot is empty and nodecount counts the filled slots. With exact, the list holds as many of
// those cells as the present maxnodes lets in; otherwise a later -n may have moved the bound.
void fuzz_check_model(bool exact);
