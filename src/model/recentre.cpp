// Recentring: moves every cell of the grid by one offset so that the middle of the listed
// cells' bounding box comes to lie on cell (29, 22), then lists the moved grid column by column.
#include "model/recentre.h"

#include <cstring>

namespace {

MazeGrid scratch_grid; // the maze as it stood before the move, the cells' sides read from it

constexpr int16_t CENTRE_COLUMN = 29;
constexpr int16_t CENTRE_ROW = 22;

} // namespace

void recentre_reset() {
    memset(&scratch_grid, 0, sizeof scratch_grid);
}

void findcenter(int16_t* column, int16_t* row) {
    // With no listed cell the starting bounds stand, and the centre lies far off the grid.
    int16_t low_x = 700;
    int16_t high_x = 0;
    int16_t low_y = 100;
    int16_t high_y = 0;
    for_each_listed_cell([&](int16_t, int16_t x, int16_t y) {
        if (x < low_x) {
            low_x = x;
        }
        if (x > high_x) {
            high_x = x;
        }
        if (y < low_y) {
            low_y = y;
        }
        if (y > high_y) {
            high_y = y;
        }
        return true;
    });
    *column = static_cast<int16_t>((low_x + high_x) / 2);
    *row = static_cast<int16_t>((low_y + high_y) / 2);
}

void shiftnodes(int16_t dx, int16_t dy) {
    scratch_grid = maze_grid;
    memset(&maze_grid, SIDE_UNSET, sizeof maze_grid);
    empty_node_list();
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            int32_t new_x = x - dx;
            int32_t new_y = y - dy;
            if (new_x < 0 || new_x >= GRID_COLUMNS || new_y < 0 || new_y >= GRID_ROWS) {
                continue; // dropped: its new place lies off the grid
            }
            int16_t to_x = static_cast<int16_t>(new_x);
            int16_t to_y = static_cast<int16_t>(new_y);
            memcpy(maze_grid.sides[to_x][to_y], scratch_grid.sides[x][y], 4);
            if (sidesum(to_x, to_y) != 0) {
                walk_x = to_x;
                walk_y = to_y;
                checknodes();
            }
        }
    }
}

void centernodes() {
    int16_t column = 0;
    int16_t row = 0;
    findcenter(&column, &row);
    shiftnodes(static_cast<int16_t>(column - CENTRE_COLUMN),
               static_cast<int16_t>(row - CENTRE_ROW));
}
