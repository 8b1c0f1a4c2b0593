// The built-in 8 x 16 character font, made from a console font at build time.
// Row 0 is the top pixel row of a character cell; bit 7 is its leftmost pixel.
#pragma once
#include <cstdint>

extern const uint8_t FONT_8X16[256][16];
