// The program's random source: the C standard's sample generator, so that one seed gives one
// maze on every platform and compiler.
#pragma once
#include <cstdint>

constexpr int16_t CRAND_MAX = 32767;

void crand_seed(uint16_t seed);
int16_t crand_next(); // 0..32767, each equally likely
