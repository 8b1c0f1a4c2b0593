// Test support: small fixtures of the maze model, a cell at a time.
#pragma once

#include "model/maze.h"

#include <cstdint>

// Lists a cell the way every part of the program does: through the walker and checknodes.
inline void listcell(int16_t column, int16_t row) {
    walk_x = column;
    walk_y = row;
    checknodes();
}

inline void setsides(int16_t column, int16_t row, uint8_t north, uint8_t east, uint8_t south,
                     uint8_t west) {
    side_of(column, row, NORTH) = north;
    side_of(column, row, EAST) = east;
    side_of(column, row, SOUTH) = south;
    side_of(column, row, WEST) = west;
}
