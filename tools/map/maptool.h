// What the parts of corrix-map share: exit codes, loading a maze file, the carve command.
#pragma once
#include "maps/mapmaze.h"

constexpr int EXIT_BAD_INPUT = 1; // a file that cannot be read or holds nothing to map
constexpr int EXIT_USAGE = 2;     // a bad command line

// Reads a maze file with the program's own reader into the model and copies it to maze.
// 0, or EXIT_BAD_INPUT after one line on standard error naming the file.
int map_tool_load(const char* name, MapMaze* maze);
