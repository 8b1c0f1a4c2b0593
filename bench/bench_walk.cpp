// Benchmarks of corrix-walk's frames: the view painted from the place of a 1500-cell maze with
// the longest straight corridor ahead, the same while a step is under way, and the overhead
// map (scripts/bench).
#include "maps/batch.h"
#include "model/carver.h"
#include "model/maze.h"
#include "walk/walker.h"
#include "walk/walkscreen.h"
#include "walk/walkview.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int16_t STEP_X[4] = {0, 1, 0, -1};
constexpr int16_t STEP_Y[4] = {-1, 0, 1, 0};

// Seed 1's 1500-cell maze, the walker where the most cells lie straight ahead of it through
// passages (arches and open sides; doors closed).
int16_t long_corridor() {
    MapCarveSettings settings{1500, DEFAULT_WALL_CHANCE, DEFAULT_DOOR_CHANCE, DEFAULT_ARCH_CHANCE};
    map_carve(1, &settings);
    walker_reset();
    walk_take_maze();
    int16_t best = -1;
    const MapMaze& maze = walk_state.maze;
    for (int16_t i = 0; i < maze.count; i++) {
        for (int16_t heading = NORTH; heading <= WEST; heading++) {
            int16_t x = maze.order[i].x;
            int16_t y = maze.order[i].y;
            int16_t run = 0;
            while (walk_boundary(x, y, heading) == BOUNDARY_PASSAGE) {
                x = static_cast<int16_t>(x + STEP_X[heading]);
                y = static_cast<int16_t>(y + STEP_Y[heading]);
                run++;
            }
            if (run > best) {
                best = run;
                walk_state.start = maze.order[i];
                walk_state.start_heading = heading;
            }
        }
    }
    walk_state.exit = maze.order[maze.count - 1];
    walk_restart();
    return best;
}

void BM_WalkViewLongCorridor(benchmark::State& state) {
    int16_t cells = long_corridor();
    WalkEye eye;
    walk_eye_settled(&eye);
    for (auto _ : state) {
        walk_draw_view(&eye);
        benchmark::ClobberMemory();
    }
    state.counters["cells_ahead"] = cells;
}
BENCHMARK(BM_WalkViewLongCorridor)->Unit(benchmark::kMicrosecond);

// Half way through a step and a quarter turn: rays at angles that no settled view has.
void BM_WalkViewMidStep(benchmark::State& state) {
    long_corridor();
    const WalkState& w = walk_state;
    WalkEye eye;
    walk_eye_between(w.x, w.y, w.heading, w.x, w.y, static_cast<int16_t>((w.heading + 1) % 4), 0.5,
                     &eye);
    for (auto _ : state) {
        walk_draw_view(&eye);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WalkViewMidStep)->Unit(benchmark::kMicrosecond);

void BM_WalkMap(benchmark::State& state) {
    long_corridor();
    for (int16_t i = 0; i < walk_state.maze.count; i++) {
        walk_state.walked[walk_state.maze.order[i].x][walk_state.maze.order[i].y] = 1;
    }
    for (auto _ : state) {
        walk_draw_map();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WalkMap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
