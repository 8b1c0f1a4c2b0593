// What the commands of corrix-map share: the usage message and the readers of option values
// and cells.
#include "maptool.h"

#include "model/maze.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int usage_error(const char* command, const char* format, ...) {
    fprintf(stderr, "corrix-map: ");
    va_list values;
    va_start(values, format);
    vfprintf(stderr, format, values);
    va_end(values);
    fprintf(stderr, " (see corrix-map %s--help)\n", command);
    return EXIT_USAGE;
}

const char* option_value(const char* arg, const char* name) {
    size_t n = strlen(name);
    if (strncmp(arg, name, n) == 0 && arg[n] == '=') {
        return arg + n + 1;
    }
    return nullptr;
}

bool whole_number(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    errno = 0;
    long n = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < low || n > high) {
        return false;
    }
    *value = n;
    return true;
}

bool parse_cell(const char* text, MapCell* cell) {
    char* end = nullptr;
    errno = 0;
    long x = strtol(text, &end, 10);
    if (end == text || *end != ',' || errno != 0) {
        return false;
    }
    const char* second = end + 1;
    long y = strtol(second, &end, 10);
    if (end == second || *end != '\0' || errno != 0) {
        return false;
    }
    if (x < 0 || x >= GRID_COLUMNS || y < 0 || y >= GRID_ROWS) {
        return false;
    }
    *cell = MapCell{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
}
