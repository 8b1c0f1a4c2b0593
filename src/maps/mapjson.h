// The JSON texts of corrix-map: the maze for programs (grid size, the listed cells with their
// side codes by name, the statistics), the statistics alone, and the Universal VTT file.
#pragma once
#include "maps/analysis.h"
#include "maps/drawing.h"
#include "maps/mapkey.h"
#include "maps/mapmaze.h"
#include "maps/vtt.h"

#include <cstdint>
#include <string>

// "unset", "wall", "door", "arch", "open", or "other" for 5..255.
const char* map_side_name(uint8_t code);

std::string map_stats_json(const MapStats* stats);
// With a key: its labels ({"x", "y", "text"}, in the file's order) and numbered cells ({"x",
// "y", "number"}, "numbered" saying of what: "dead-ends", "junctions" or null) too.
std::string map_maze_json(const MapMaze* maze, const MapStats* stats, const MapKey* key = nullptr);
// image_base64: the picture as base64 PNG, without a "data:" prefix or line breaks.
std::string map_vtt_json(const MapVtt* vtt, const MapFrame* frame, int32_t pixels_per_grid,
                         const char* image_base64);
