// The standard 16-colour EGA/VGA palette, as red, green, blue bytes per colour index.
#pragma once
#include <cstdint>

constexpr int16_t PALETTE_SIZE = 16;
extern const uint8_t EGA_PALETTE[PALETTE_SIZE][3];
