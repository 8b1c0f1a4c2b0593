// Test support: small fixtures of the maze model, a cell at a time.
#pragma once

#include "model/maze.h"

#include <cstdint>
#include <utility>
#include <vector>

// Lists a cell the way the whole program does: through the walker and checknodes.
inline void listcell(int16_t column, int16_t row) {
    walk_x = column;
    walk_y = row;
    checknodes();
}

// The cells of the filled slots at the front of the node list, in slot order, as (column, row).
inline std::vector<std::pair<int16_t, int16_t>> listed_cells() {
    std::vector<std::pair<int16_t, int16_t>> cells;
    for (int16_t slot = 0; slot < NODE_SLOTS && node_list[slot] != NODE_EMPTY; slot++) {
        cells.emplace_back(static_cast<int16_t>(node_list[slot] % GRID_COLUMNS),
                           static_cast<int16_t>(node_list[slot] / GRID_COLUMNS));
    }
    return cells;
}

inline void setsides(int16_t column, int16_t row, uint8_t north, uint8_t east, uint8_t south,
                     uint8_t west) {
    side_of(column, row, NORTH) = north;
    side_of(column, row, EAST) = east;
    side_of(column, row, SOUTH) = south;
    side_of(column, row, WEST) = west;
}
