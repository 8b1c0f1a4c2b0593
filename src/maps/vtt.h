// Universal VTT geometry: the walls that block sight and movement as straight runs, and one
// portal per door, in cells from the picture's top-left corner, y down.
//
// A boundary between two listed cells is a wall when either byte is a wall (or unset), a
// door when either is a door and neither a wall, and a gap otherwise (arches and open sides;
// an open portal would import as a window that blocks movement). The outline of the floor,
// a listed cell beside an unlisted cell or the grid's edge, is always a wall unless it is a
// door.
#pragma once
#include "maps/drawing.h"
#include "maps/mapmaze.h"

#include <cstdint>

// Boundaries of the grid: 46 horizontal lines of 60 and 61 vertical lines of 45.
constexpr int16_t MAP_MAX_EDGES = (GRID_ROWS + 1) * GRID_COLUMNS + (GRID_COLUMNS + 1) * GRID_ROWS;

struct MapSegment {
    double x1;
    double y1;
    double x2;
    double y2;
};

struct MapVtt {
    int16_t wall_count;
    MapSegment walls[MAP_MAX_EDGES]; // maximal straight runs, west to east or north to south
    int16_t portal_count;
    MapSegment portals[MAP_MAX_EDGES]; // one per door boundary: its two ends
};

// The kind a boundary has in the geometry: EDGE_WALL, EDGE_DOOR, or EDGE_GAP / EDGE_NONE.
int16_t map_vtt_kind(MapEdge edge);

void map_vtt(const MapMaze* maze, const MapFrame* frame, MapVtt* vtt);
