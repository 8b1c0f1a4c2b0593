// Carving one maze a seed with the program's own model and carver, and choosing mazes by
// their figures. A seed's maze is carved as
// corrix --headless --seed=S -nN carves it and then saves it: the plan, drawn before any save,
// has turned every unset side of a listed cell into a wall.
//
// Works on the calling thread's model and random source (one of each a thread), so that the
// workers of a batch carve run side by side. The carver's messages go to the console: a
// worker mutes it for itself first (console_mute).
#pragma once
#include "maps/analysis.h"

#include <cstddef>
#include <cstdint>

struct MapCarveSettings {
    int16_t target; // -n
    double wall_chance;
    double door_chance;
    double arch_chance;
};

// Leaves the maze in this thread's model. -1 when the carve gave up short of the target
// (CARVE_GIVEUP_STALLS stalls in a row without a new cell), else 0.
int16_t map_carve(uint16_t seed, const MapCarveSettings* settings);

// Choosing mazes by their figures: conditions such as "dead_ends<=20 longest_route>=120" on
// the statistics, named as the statistics' JSON names them ("sides.wall" for a count inside
// "sides", "longest_route" for that route's length).
#include "maps/analysis.h"

#include <cstddef>

constexpr int16_t MAP_FIGURES = 16;
constexpr int16_t MAP_CONDITIONS_MAX = 16;

enum MapCompare : int16_t {
    COMPARE_LESS,
    COMPARE_AT_MOST,
    COMPARE_EQUAL,
    COMPARE_AT_LEAST,
    COMPARE_MORE
};

struct MapCondition {
    int16_t figure; // 0 .. MAP_FIGURES - 1
    int16_t compare;
    double value;
};

struct MapConditions {
    int16_t count;
    MapCondition items[MAP_CONDITIONS_MAX];
};

// The name of figure k, and its value in the statistics.
const char* map_figure_name(int16_t figure);
double map_figure(const MapStats* stats, int16_t figure);

enum MapConditionsStatus : int16_t {
    CONDITIONS_READ = 0,
    CONDITIONS_BAD = 1,            // a word that is not NAME, an operator and a number
    CONDITIONS_UNKNOWN_FIGURE = 2, // NAME is no figure
    CONDITIONS_TOO_MANY = 3,       // more than MAP_CONDITIONS_MAX
    CONDITIONS_NONE = 4,           // no word at all
};

// Adds the conditions of text (words separated by blanks, each NAME, one of <, <=, =, >=, >,
// and a decimal number) to those already in conditions. On a fault, the word at fault goes to
// word (size bytes) and conditions keeps what it held before the word.
int16_t map_read_conditions(const char* text, MapConditions* conditions, char* word, size_t size);

// -1 when the statistics meet every condition.
int16_t map_conditions_met(const MapConditions* conditions, const MapStats* stats);

// A batch's outputs are written safely, each through a temporary that is put in place whole;
// a batch killed outright may leave some behind. Their names begin with this mark
// (FOLDER/.corrix-map-unfinished-corrix-S.EXT.XXXXXX), so that a later batch into the same
// folder knows them as leftovers of its own kind.
constexpr const char* MAP_BATCH_MARK = ".corrix-map-unfinished-";

// Takes the folder for a batch: when no other batch holds it, removes the user's own leftovers
// of earlier ones first (their number goes to removed). A batch holds the folder, shared with other
// batches into it, until map_batch_release. The descriptor to release, or -1 (errno set) when
// the folder cannot be opened.
int map_batch_take(const char* folder, int32_t* removed);
void map_batch_release(int held);
