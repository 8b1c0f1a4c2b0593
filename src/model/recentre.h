// Recentring: moves the whole maze so that the middle of its listed cells lies on (29, 22).
#pragma once
#include "model/maze.h"

void recentre_reset(); // clears scratch_grid, the grid the moved maze is read from
void centernodes();
void findcenter(int16_t* column, int16_t* row);
void shiftnodes(int16_t dx, int16_t dy);
