// One seed's maze, carved the way the driver carves from the command line.
#include "maps/batch.h"

#include "display/planview.h"
#include "driver/driver.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/pc/crand.h"

int16_t map_carve(uint16_t seed, const MapCarveSettings* settings) {
    // The driver's start-up as far as the carve sees it: grid and list empty, the chances,
    // the generator seeded, the target; then Begin carving with the start cell listed.
    maze_reset();
    carver_reset();
    wall_chance = settings->wall_chance;
    door_chance = settings->door_chance;
    arch_chance = settings->arch_chance;
    crand_seed(seed);
    maxnodes = settings->target;
    walk_x = START_X;
    walk_y = START_Y;
    nodecount = 0;
    checknodes();
    int16_t gave_up = carvingloop_model();
    wall_unset_sides();
    return gave_up;
}
