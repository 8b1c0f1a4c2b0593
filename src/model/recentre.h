// Recentring: moves the whole maze so that the middle of its listed cells lies on (29, 22).
#pragma once
#include "model/maze.h"

extern MazeGrid scratch_grid;

void recentre_reset();
void centernodes();
void findcenter(int16_t* column, int16_t* row);
void shiftnodes(int16_t dx, int16_t dy);
