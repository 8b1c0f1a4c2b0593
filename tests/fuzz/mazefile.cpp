// Fuzz target: the maze file reader. The input's first two bytes choose maxnodes, the rest is
// the file. After reading, the grid must hold exactly what a plain reading of the records
// gives (records off the grid change nothing), the node list must be all the occupied cells in
// column order (a lower target raised to their number), and the node dump read back must give
// the listed cells again.
#include "fuzz_targets.h"

#include "files/mazefile.h"
#include "model/maze.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t DUMP_SIZE = 1u << 17; // 2700 lines of at most 25 bytes fit with room to spare

MazeGrid expected;
char dump[DUMP_SIZE];

bool isblank(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' ||
           byte == '\f';
}

// One number of the file, of any number of digits: its low byte, and its value when that lies
// within 0..99 (enough to tell a column or a row of the grid).
struct Number {
    uint8_t low;
    bool small;    // the value lies in 0..99
    uint8_t value; // the value when small
};

bool readnumber(const uint8_t* text, size_t size, size_t* at, Number* number) {
    while (*at < size && isblank(text[*at])) {
        (*at)++;
    }
    bool negative = false;
    if (*at < size && (text[*at] == '+' || text[*at] == '-')) {
        negative = text[*at] == '-';
        (*at)++;
    }
    if (*at >= size || text[*at] < '0' || text[*at] > '9') {
        return false;
    }
    uint32_t low = 0;
    uint32_t value = 0;
    bool small = true;
    while (*at < size && text[*at] >= '0' && text[*at] <= '9') {
        uint32_t digit = static_cast<uint32_t>(text[*at] - '0');
        low = (low * 10 + digit) % 256;
        value = value * 10 + digit;
        if (value > 99) {
            small = false;
            value = 100;
        }
        (*at)++;
    }
    if (negative) {
        low = (256 - low) % 256;
        if (value != 0) {
            small = false;
        }
    }
    number->low = static_cast<uint8_t>(low);
    number->small = small;
    number->value = static_cast<uint8_t>(value);
    return true;
}

// The grid as the reader must leave it: records laid over the grid, those off the grid skipped,
// the reading ended by the first record that is not six numbers.
void layrecords(const uint8_t* text, size_t size, MazeGrid* grid) {
    size_t at = 0;
    for (;;) {
        Number numbers[6];
        for (Number& number : numbers) {
            if (!readnumber(text, size, &at, &number)) {
                return;
            }
        }
        if (!numbers[0].small || numbers[0].value >= GRID_COLUMNS || !numbers[1].small ||
            numbers[1].value >= GRID_ROWS) {
            continue;
        }
        for (int side = 0; side < 4; side++) {
            grid->sides[numbers[0].value][numbers[1].value][side] = numbers[2 + side].low;
        }
    }
}

const char* mazepath() {
    static char path[128];
    if (path[0] == '\0') {
        snprintf(path, sizeof path, "%s/input.dat", fuzz_workdir());
    }
    return path;
}

// The file is written whole, with no translation of its bytes.
void writefile(const char* path, const uint8_t* bytes, size_t size) {
    FILE* stream = fopen(path, "wb");
    fuzz_require(stream != nullptr);
    fuzz_require(size == 0 || fwrite(bytes, 1, size, stream) == size);
    fuzz_require(fclose(stream) == 0);
}

} // namespace

int fuzz_mazefile(const uint8_t* data, size_t size) {
    fuzz_reset_program();
    // A high first bit gives any 16-bit target, the sizes beyond the grid and below 0 among
    // them; otherwise a target from 0 to 2701 (2701: no -n given).
    int16_t target = NODES_NOT_GIVEN;
    if (size >= 2) {
        uint16_t raw = static_cast<uint16_t>((data[0] << 8) | data[1]);
        target = (data[0] & 0x80) != 0 ? static_cast<int16_t>(raw)
                                       : static_cast<int16_t>(raw % (NODES_NOT_GIVEN + 1));
        data += 2;
        size -= 2;
    }
    maxnodes = target;

    const char* path = mazepath();
    writefile(path, data, size);
    memset(&expected, 0, sizeof expected);
    layrecords(data, size, &expected);

    fuzz_require(readnodes(path) == -1);
    fuzz_require(memcmp(&maze_grid, &expected, sizeof expected) == 0);
    // A target below the file's occupied cells is raised to their number, and every one of
    // them is listed.
    int16_t occupied = 0;
    for (const auto& column : expected.sides) {
        for (const auto& cell : column) {
            occupied =
                static_cast<int16_t>(occupied + ((cell[0] | cell[1] | cell[2] | cell[3]) != 0));
        }
    }
    fuzz_require(maxnodes == (occupied > 0 && target < occupied ? occupied : target));
    fuzz_require(nodecount == occupied);
    fuzz_check_model(true);

    // The dump of the listed cells, read back into an empty grid, gives those cells again.
    FILE* stream = fmemopen(dump, sizeof dump, "w");
    fuzz_require(stream != nullptr);
    out_stream = stream;
    writenodes();
    long written = ftell(stream);
    fuzz_require(fclose(stream) == 0);
    out_stream = stdout;
    fuzz_require(written >= 0 && static_cast<size_t>(written) < sizeof dump);
    memset(&expected, 0, sizeof expected);
    layrecords(reinterpret_cast<const uint8_t*>(dump), static_cast<size_t>(written), &expected);
    int32_t lines = 0;
    for (long k = 0; k < written; k++) {
        lines += dump[k] == '\n' ? 1 : 0;
    }
    fuzz_require(lines == nodecount);
    for (int16_t slot = 0; slot < nodecount; slot++) {
        int16_t x = static_cast<int16_t>(node_list[slot] % GRID_COLUMNS);
        int16_t y = static_cast<int16_t>(node_list[slot] / GRID_COLUMNS);
        fuzz_require(memcmp(expected.sides[x][y], maze_grid.sides[x][y], 4) == 0);
    }
    return 0;
}
