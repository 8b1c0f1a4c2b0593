// Passages, the counts of the statistics, and shortest routes by breadth-first search over
// the passages.
#include "maps/analysis.h"

#include <cstring>

namespace {

bool passage_byte(uint8_t code) {
    return code == SIDE_DOOR || code == SIDE_ARCH || code == SIDE_OPEN;
}

// Breadth-first distances (in steps) from one listed cell, -1 where it does not reach, and
// each reached cell's predecessor. Works on the caller's arrays, so that it needs no state.
struct Search {
    int16_t distance[GRID_COLUMNS][GRID_ROWS];
    MapCell previous[GRID_COLUMNS][GRID_ROWS];
    MapCell queue[MAXNODES];
    int16_t reached;
};

void search(const MapMaze* maze, MapCell from, Search* s) {
    memset(s->distance, 0xFF, sizeof s->distance);
    s->reached = 0;
    if (!map_listed(maze, from.x, from.y)) {
        return;
    }
    s->distance[from.x][from.y] = 0;
    s->previous[from.x][from.y] = from;
    s->queue[s->reached++] = from;
    for (int16_t head = 0; head < s->reached; head++) {
        MapCell at = s->queue[head];
        for (int16_t side = NORTH; side <= WEST; side++) {
            if (!map_passage(maze, at.x, at.y, side)) {
                continue;
            }
            MapCell next = map_neighbour(at.x, at.y, side);
            if (s->distance[next.x][next.y] >= 0) {
                continue;
            }
            s->distance[next.x][next.y] = static_cast<int16_t>(s->distance[at.x][at.y] + 1);
            s->previous[next.x][next.y] = at;
            s->queue[s->reached++] = next;
        }
    }
}

} // namespace

int16_t map_passage(const MapMaze* maze, int16_t x, int16_t y, int16_t side) {
    MapCell other = map_neighbour(x, y, side);
    if (!map_listed(maze, x, y) || !map_listed(maze, other.x, other.y)) {
        return 0;
    }
    int16_t opposite = static_cast<int16_t>((side + 2) % 4);
    return passage_byte(maze->sides[x][y][side]) &&
                   passage_byte(maze->sides[other.x][other.y][opposite])
               ? -1
               : 0;
}

void map_stats(const MapMaze* maze, MapStats* stats) {
    memset(stats, 0, sizeof *stats);
    stats->listed = maze->count;
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (map_occupied(maze, x, y)) {
                stats->occupied++;
            }
        }
    }
    for (int16_t i = 0; i < maze->count; i++) {
        MapCell c = maze->order[i];
        int16_t passages = 0;
        for (int16_t side = NORTH; side <= WEST; side++) {
            switch (maze->sides[c.x][c.y][side]) {
            case SIDE_UNSET:
                stats->sides_unset++;
                break;
            case SIDE_WALL:
                stats->sides_wall++;
                break;
            case SIDE_DOOR:
                stats->sides_door++;
                break;
            case SIDE_ARCH:
                stats->sides_arch++;
                break;
            case SIDE_OPEN:
                stats->sides_open++;
                break;
            default:
                stats->sides_other++;
                break;
            }
            if (map_passage(maze, c.x, c.y, side)) {
                passages++;
            }
            // Each boundary once: from the cell on its west or north side.
            if (side == EAST || side == SOUTH) {
                MapCell other = map_neighbour(c.x, c.y, side);
                if (map_listed(maze, other.x, other.y) &&
                    maze->sides[c.x][c.y][side] != maze->sides[other.x][other.y][(side + 2) % 4]) {
                    stats->disagreeing++;
                }
                if (map_passage(maze, c.x, c.y, side)) {
                    stats->passages++;
                }
            }
        }
        if (passages == 1) {
            stats->dead_ends++;
        } else if (passages >= 3) {
            stats->junctions++;
        }
    }

    // Regions, and the longest shortest route: a search from every listed cell in list order.
    Search work;
    int16_t region_of[GRID_COLUMNS][GRID_ROWS];
    memset(region_of, 0, sizeof region_of);
    stats->longest = maze->count > 0 ? 0 : -1;
    if (maze->count > 0) {
        stats->longest_from = maze->order[0];
        stats->longest_to = maze->order[0];
    }
    for (int16_t i = 0; i < maze->count; i++) {
        MapCell from = maze->order[i];
        search(maze, from, &work);
        if (region_of[from.x][from.y] == 0) {
            stats->regions++;
            for (int16_t k = 0; k < work.reached; k++) {
                region_of[work.queue[k].x][work.queue[k].y] = stats->regions;
            }
        }
        // Only ends after this one in list order: the pair's first end comes first.
        for (int16_t j = static_cast<int16_t>(i + 1); j < maze->count; j++) {
            MapCell to = maze->order[j];
            if (work.distance[to.x][to.y] > stats->longest) {
                stats->longest = work.distance[to.x][to.y];
                stats->longest_from = from;
                stats->longest_to = to;
            }
        }
    }
    stats->loops = static_cast<int16_t>(stats->passages - stats->listed + stats->regions);
    stats->share = 100.0 * stats->listed / MAXNODES;
}

int16_t map_route(const MapMaze* maze, MapCell from, MapCell to, MapRoute* route) {
    route->length = -1;
    if (!map_listed(maze, from.x, from.y) || !map_listed(maze, to.x, to.y)) {
        return 0;
    }
    Search work;
    search(maze, from, &work);
    int16_t length = work.distance[to.x][to.y];
    if (length < 0) {
        return 0;
    }
    route->length = length;
    MapCell at = to;
    for (int16_t k = length; k >= 0; k--) {
        route->cells[k] = at;
        at = work.previous[at.x][at.y];
    }
    return -1;
}
