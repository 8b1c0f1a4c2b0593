// What a maze holds, counted: passages, dead ends, junctions, regions, loops, the shortest
// route between two cells and the longest of all shortest routes.
//
// A boundary is a passage when both of its cells are listed and both of its side bytes are a
// door, an arch or open. Routes step from cell to cell through passages only.
#pragma once
#include "maps/mapmaze.h"

#include <cstdint>

// -1 when the boundary on side `side` of (x, y) is a passage.
int16_t map_passage(const MapMaze* maze, int16_t x, int16_t y, int16_t side);

struct MapStats {
    int16_t listed;
    int16_t occupied;
    // The side bytes of the listed cells, four a cell, by code.
    int16_t sides_wall;
    int16_t sides_door;
    int16_t sides_arch;
    int16_t sides_open;
    int16_t sides_unset;
    int16_t sides_other; // 5..255
    int16_t disagreeing; // boundaries between two listed cells whose two bytes differ
    int16_t passages;
    int16_t dead_ends; // listed cells with exactly one passage
    int16_t junctions; // listed cells with three or more
    int16_t regions;   // groups of listed cells joined by passages
    int16_t loops;     // passages - cells + regions
    // The longest shortest route: its length in steps and its two ends (of all pairs at that
    // length, the one whose first end, then second end, comes first in list order). -1 and
    // no ends when no cell is listed.
    int16_t longest;
    MapCell longest_from;
    MapCell longest_to;
    double share; // listed cells in per cent of the grid's 2700
};

void map_stats(const MapMaze* maze, MapStats* stats);

struct MapRoute {
    int16_t length; // steps; the route holds length + 1 cells
    MapCell cells[MAXNODES];
};

// The shortest route from one listed cell to another. -1 when found; 0 when there is none
// (either end not listed, or no chain of passages joins them), and route->length is then -1.
// Of several shortest routes, the one that tries north, east, south, west first from each cell.
int16_t map_route(const MapMaze* maze, MapCell from, MapCell to, MapRoute* route);
