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

// A private working directory made on first use and removed with its files at exit; the
// process's current directory is moved there.
const char* fuzz_workdir();

// The headless platform and every subsystem at their start values.
void fuzz_reset_program();

// The node list after a maze file was read: slots 0..2699 hold distinct cells, exactly the
// occupied cells of the grid in column order as far as maxnodes lets them in, then empty
// slots; the last slot is empty and nodecount counts the filled slots.
void fuzz_check_model();
