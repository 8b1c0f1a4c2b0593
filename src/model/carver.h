// The random-walk carver: the walker keeps its left hand on the boundary, deciding undecided
// sides by the three chances as it meets them.
#pragma once
#include <cstdint>

extern double wall_chance;
extern double door_chance;
extern double arch_chance;

void carver_reset(); // default chances 0.47, 0.75, 0.60

int16_t nextrandom(); // 0..32767
void carvestep();
int16_t searchnodes(); // -1 when it placed the walker, else 0
void expandnodes();

// Tests: nextrandom gives these values in turn (then falls back to the generator).
void random_script(const int16_t* values, int16_t count);
