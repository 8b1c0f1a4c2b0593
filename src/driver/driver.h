// The program driver: start-up, the generation loop and the show-and-command cycle.
#pragma once
#include <cstdint>

constexpr int16_t START_X = 32;
constexpr int16_t START_Y = 28;
constexpr int16_t STALL_LIMIT = 500;
constexpr int16_t GROW_STEP = 20;

struct RunFlags {
    int16_t loaded_from_file;
    int16_t expand_loaded;
    int16_t expand_requested;
    int16_t restart_requested;
    int16_t seed_start;
};

extern RunFlags run_flags;

void driver_reset();
void seedrandom();
// The generation loop from its step 1; leaves when the target is met or a key was pressed.
void carvingloop();
void begincarving();
// The generation loop without its progress line and key poll: the model's share of a carve,
// for benchmarks.
void carvingloop_model();
// The whole program after the platform is up: never returns (ends through program_exit).
[[noreturn]] void corrixmain(int argc, char** argv);
