// Passages, the counts of the statistics, and shortest routes by breadth-first search over
// the passages.
#include "maps/analysis.h"

#include <cstdint>
#include <cstring>
#include <memory>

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

// The passages between listed cells by list position, and what the searches of the longest
// route have learnt: each cell's region and the bounds of its eccentricity (its distance to
// the cell farthest from it in its region).
struct Bounds {
    int16_t next[MAXNODES][4]; // the list position across each side's passage, -1 for none
    int16_t distance[MAXNODES];
    int16_t queue[MAXNODES];
    int16_t region[MAXNODES]; // 0 until a search has reached the cell
    int16_t lower[MAXNODES];
    int16_t upper[MAXNODES];
};

void passages_by_position(const MapMaze* maze, Bounds* b) {
    int16_t position[GRID_COLUMNS][GRID_ROWS];
    for (int16_t k = 0; k < maze->count; k++) {
        position[maze->order[k].x][maze->order[k].y] = k;
    }
    for (int16_t k = 0; k < maze->count; k++) {
        MapCell c = maze->order[k];
        for (int16_t side = NORTH; side <= WEST; side++) {
            MapCell other = map_neighbour(c.x, c.y, side);
            b->next[k][side] = map_passage(maze, c.x, c.y, side) ? position[other.x][other.y] : -1;
        }
    }
}

// Breadth-first distances from list position `from` over its region; the eccentricity of
// `from`. Every cell reached joins `region`, and its bounds narrow: a cell at distance d from
// a cell of eccentricity e has an eccentricity of at least d and e - d, and at most e + d.
int16_t search_bounds(Bounds* b, int16_t count, int16_t from, int16_t region) {
    memset(b->distance, 0xFF, sizeof b->distance[0] * static_cast<size_t>(count));
    int16_t reached = 0;
    b->distance[from] = 0;
    b->queue[reached++] = from;
    for (int16_t head = 0; head < reached; head++) {
        int16_t at = b->queue[head];
        for (int16_t side = NORTH; side <= WEST; side++) {
            int16_t next = b->next[at][side];
            if (next >= 0 && b->distance[next] < 0) {
                b->distance[next] = static_cast<int16_t>(b->distance[at] + 1);
                b->queue[reached++] = next;
            }
        }
    }
    int16_t eccentricity = b->distance[b->queue[reached - 1]];
    for (int16_t k = 0; k < reached; k++) {
        int16_t v = b->queue[k];
        int16_t d = b->distance[v];
        if (b->region[v] == 0) {
            b->region[v] = region;
            b->lower[v] = 0;
            b->upper[v] = INT16_MAX;
        }
        int16_t low = d > eccentricity - d ? d : static_cast<int16_t>(eccentricity - d);
        int16_t high = static_cast<int16_t>(eccentricity + d);
        if (low > b->lower[v]) {
            b->lower[v] = low;
        }
        if (high < b->upper[v]) {
            b->upper[v] = high;
        }
    }
    return eccentricity;
}

// The longest shortest route and the regions. The longest route's length is the largest
// eccentricity; the cells' bounds are narrowed by searching from the undecided cell with the
// highest upper bound and from the one with the lowest lower bound in turn (the first in list
// order of equals) until no cell can exceed the largest eccentricity found. Of all pairs at
// that length, the all-pairs search in list order would keep the one whose first end comes
// first in the list, then its second end: the first end is the first cell in the list whose
// eccentricity is the length (any partner of it that came earlier would have that
// eccentricity too), and the second end the first cell after it at that distance from it.
void longest_route(const MapMaze* maze, MapStats* stats) {
    int16_t count = maze->count;
    stats->longest = count > 0 ? 0 : -1;
    if (count == 0) {
        return;
    }
    stats->longest_from = maze->order[0];
    stats->longest_to = maze->order[0];
    auto b = std::make_unique<Bounds>();
    passages_by_position(maze, b.get());
    memset(b->region, 0, sizeof b->region);
    int16_t longest = 0;
    for (int16_t k = 0; k < count; k++) {
        if (b->region[k] == 0) {
            stats->regions++;
            int16_t e = search_bounds(b.get(), count, k, stats->regions);
            longest = e > longest ? e : longest;
        }
    }
    for (bool highest = true;; highest = !highest) {
        int16_t pick = -1;
        for (int16_t k = 0; k < count; k++) {
            if (b->lower[k] == b->upper[k] || b->upper[k] <= longest) {
                continue;
            }
            if (pick < 0 ||
                (highest ? b->upper[k] > b->upper[pick] : b->lower[k] < b->lower[pick])) {
                pick = k;
            }
        }
        if (pick < 0) {
            break;
        }
        int16_t e = search_bounds(b.get(), count, pick, b->region[pick]);
        longest = e > longest ? e : longest;
    }
    if (longest == 0) {
        return;
    }
    int16_t first = -1;
    for (int16_t k = 0; k < count && first < 0; k++) {
        if (b->upper[k] < longest) {
            continue;
        }
        if (b->lower[k] < longest) {
            search_bounds(b.get(), count, k, b->region[k]);
        }
        if (b->lower[k] == longest) {
            first = k;
        }
    }
    search_bounds(b.get(), count, first, b->region[first]);
    for (int16_t k = static_cast<int16_t>(first + 1); k < count; k++) {
        if (b->distance[k] == longest) {
            stats->longest = longest;
            stats->longest_from = maze->order[first];
            stats->longest_to = maze->order[k];
            return;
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

    longest_route(maze, stats);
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
