// Universal VTT walls and portals from the boundaries of the listed cells.
#include "maps/vtt.h"

// The order of the tests matters. A door is settled before the outline is looked at, so a door on
// the outer edge stays a portal. After that the outline turns an arch or open side into a wall: an
// arch between two listed cells gives EDGE_GAP, the same arch beside an unlisted cell EDGE_WALL.
int16_t map_vtt_kind(MapEdge edge) {
    if (edge.kind == EDGE_NONE) {
        return EDGE_NONE;
    }
    if (edge.kind == EDGE_DOOR) {
        return EDGE_DOOR;
    }
    if (edge.outline || edge.kind == EDGE_WALL) {
        return EDGE_WALL;
    }
    return EDGE_GAP;
}

void map_vtt(const MapMaze* maze, const MapFrame* f, MapVtt* vtt) {
    // Only the counts are reset, so entries beyond them are leftovers. A boundary adds at most one
    // portal and belongs to at most one wall run, so MAP_MAX_EDGES entries are enough for either
    // array.
    vtt->wall_count = 0;
    vtt->portal_count = 0;
    // Horizontal lines: line y runs along the north sides of row y.
    for (int16_t y = 0; y <= GRID_ROWS; y++) {
        int16_t start = -1;
        // One step beyond the last column, where the kind is 0, closes a run that reaches the
        // grid's edge.
        for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
            int16_t kind = x < GRID_COLUMNS ? map_vtt_kind(map_edge(maze, x, y, NORTH)) : 0;
            if (kind == EDGE_WALL && start < 0) {
                start = x;
            } else if (kind != EDGE_WALL && start >= 0) {
                // x is the first boundary after the run, and so also the run's end: walls at
                // columns 2 to 4 in a frame with left 2 give a segment from 0 to 3.
                vtt->walls[vtt->wall_count++] = MapSegment{
                    static_cast<double>(start - f->left), static_cast<double>(y - f->top),
                    static_cast<double>(x - f->left), static_cast<double>(y - f->top)};
                start = -1;
            }
            // A door has already ended the wall run above; doors side by side are not joined and
            // give a portal each.
            if (kind == EDGE_DOOR) {
                vtt->portals[vtt->portal_count++] = MapSegment{
                    static_cast<double>(x - f->left), static_cast<double>(y - f->top),
                    static_cast<double>(x + 1 - f->left), static_cast<double>(y - f->top)};
            }
        }
    }
    // Vertical lines: line x runs along the west sides of column x.
    for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
        int16_t start = -1;
        for (int16_t y = 0; y <= GRID_ROWS; y++) {
            // The last line, x equal to GRID_COLUMNS, is read as the west side of cells just off
            // the grid, which map_edge allows.
            int16_t kind = y < GRID_ROWS ? map_vtt_kind(map_edge(maze, x, y, WEST)) : 0;
            if (kind == EDGE_WALL && start < 0) {
                start = y;
            } else if (kind != EDGE_WALL && start >= 0) {
                vtt->walls[vtt->wall_count++] = MapSegment{
                    static_cast<double>(x - f->left), static_cast<double>(start - f->top),
                    static_cast<double>(x - f->left), static_cast<double>(y - f->top)};
                start = -1;
            }
            if (kind == EDGE_DOOR) {
                vtt->portals[vtt->portal_count++] = MapSegment{
                    static_cast<double>(x - f->left), static_cast<double>(y - f->top),
                    static_cast<double>(x - f->left), static_cast<double>(y + 1 - f->top)};
            }
        }
    }
}
