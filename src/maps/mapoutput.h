// An output file of corrix-map, written to a temporary beside it and renamed into place once
// it is complete and on the disk, so that a failure never leaves a partial or damaged file
// and an existing file is replaced only whole.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int32_t MAP_PATH_SIZE = 4096;

struct MapOutput {
    FILE* stream; // the temporary, open for writing (binary)
    char target[MAP_PATH_SIZE];
    char temporary[MAP_PATH_SIZE];
};

// Creates the temporary beside `name` (through a symbolic link, beside the file it points
// to). False, with errno set, when it cannot be made; `name` is then untouched.
bool map_output_open(MapOutput* out, const char* name);
// Flushes, syncs and closes the temporary and renames it over the target. False (errno set)
// when any of that fails; the temporary is then removed and the target left as it was.
bool map_output_commit(MapOutput* out);
// Closes and removes the temporary.
void map_output_abandon(MapOutput* out);
