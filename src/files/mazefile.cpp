// The maze text file: the reader that lays records of six numbers over the grid and lists the
// result column by column, the node dump of the listed cells, and the save command, which
// replaces a file only once the complete new dump is safely on disk.
#include "files/mazefile.h"

#include "console/console.h"
#include "display/planview.h"
#include "model/maze.h"
#include "platform/glue/frame.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* out_stream = stdout;
char output_name[OUTPUT_NAME_SIZE];
char input_name[INPUT_NAME_SIZE];

constexpr int16_t RECORD_NUMBERS = 6;
constexpr int16_t LINE_SIZE = 32;   // the longest line, side bytes of 255 included, is 23
constexpr int32_t PATH_SIZE = 4096; // the system's longest path, the terminating zero included
constexpr const char* TEMPORARY_SUFFIX = ".XXXXXX";

// Fault injection for the tests of saving, and the count of the last save's file operations.
static int32_t fail_operation = 0;
static int32_t operation_count = 0;
static bool save_running = false;

enum SaveResult : int16_t {
    SAVE_DONE = 0,
    SAVE_NOT_OPENED = 1,  // the file could not be created or opened
    SAVE_NOT_WRITTEN = 2, // it was opened, but the dump did not reach the disk whole
};

void mazefile_reset() {
    out_stream = stdout;
    output_name[0] = '\0';
    input_name[0] = '\0';
    fail_operation = 0;
    operation_count = 0;
    save_running = false;
}

void mazefile_fail_operation(int32_t k) {
    fail_operation = k;
}

int32_t mazefile_operation_count() {
    return operation_count;
}

// One file operation of a save is about to run: counted, and refused when it is the one a
// test asked to fail.
static bool operationallowed() {
    if (!save_running) {
        return true;
    }
    operation_count++;
    if (operation_count == fail_operation) {
        errno = EIO;
        return false;
    }
    return true;
}

// One number of a record as the reader met it. Side bytes take the low 8 bits of the number
// as written, whatever its size: low_bits holds the magnitude modulo 2^64, which keeps those
// bits exact. Columns and rows need the value itself, which is kept up to INT32_MAX; a larger
// magnitude is marked huge and lies off the grid.
struct FileNumber {
    bool negative;
    bool huge;
    uint64_t low_bits;
    int32_t magnitude;
};

static bool isblankbyte(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
}

// Reads one decimal number with an optional sign after any amount of blanks and line ends.
// False at the end of the file, on a read error, or at anything that is not a number (a word,
// a lone sign, a NUL byte): each of them ends the reading.
static bool readnumber(FILE* stream, FileNumber* number) {
    int ch = getc(stream);
    while (isblankbyte(ch)) {
        ch = getc(stream);
    }
    if (ch == EOF) {
        return false;
    }
    number->negative = false;
    if (ch == '+' || ch == '-') {
        number->negative = ch == '-';
        ch = getc(stream);
    }
    if (ch < '0' || ch > '9') {
        return false;
    }
    number->huge = false;
    number->low_bits = 0;
    number->magnitude = 0;
    while (ch >= '0' && ch <= '9') {
        int32_t digit = ch - '0';
        number->low_bits = number->low_bits * 10u + static_cast<uint64_t>(digit);
        if (!number->huge) {
            if (number->magnitude > (INT32_MAX - digit) / 10) {
                number->huge = true;
            } else {
                number->magnitude = number->magnitude * 10 + digit;
            }
        }
        ch = getc(stream);
    }
    if (ch != EOF) {
        ungetc(ch, stream); // the next number starts here, or the reading ends here
    }
    return true;
}

static uint8_t lowbyte(const FileNumber& number) {
    uint64_t bits = number.negative ? (~number.low_bits + 1u) : number.low_bits;
    return static_cast<uint8_t>(bits & 0xFFu);
}

// True when the number lies within 0..limit - 1 (a column or a row of the grid).
static bool inrange(const FileNumber& number, int16_t limit) {
    if (number.huge) {
        return false;
    }
    if (number.negative) {
        return number.magnitude == 0;
    }
    return number.magnitude < limit;
}

// Opens a maze file for reading. A directory opens on this system but is no file of records;
// it is refused as a name that cannot be opened. A pipe or device is opened without waiting
// for a writer, so that reading one that has nothing to give ends at once instead of hanging.
static FILE* openmaze(const char* name) {
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    if (S_ISREG(status.st_mode)) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    FILE* stream = fdopen(fd, "r");
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}

// The cells of the grid with a side that is not unset.
static int16_t occupiedcells() {
    int16_t count = 0;
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (sidesum(x, y) != 0) {
                count++;
            }
        }
    }
    return count;
}

// Reads a maze file over the grid, or, for the load command, into a grid cleared once the
// file has opened, so that a name that cannot be opened changes nothing.
static int16_t readmazefile(const char* name, bool clear_first) {
    if (name == nullptr) {
        name = "";
    }
    FILE* stream = openmaze(name);
    if (stream == nullptr) {
        print_failure("\n\nCould not open file '%s'...\n", name);
        return 0;
    }
    if (clear_first) {
        clearmaze();
    }
    for (;;) {
        FileNumber numbers[RECORD_NUMBERS];
        int16_t read = 0;
        while (read < RECORD_NUMBERS && readnumber(stream, &numbers[read])) {
            read++;
        }
        if (read < RECORD_NUMBERS) {
            break; // the end of the file, or a record cut short or spoilt by a word
        }
        // A record that names no cell of the grid is passed over.
        if (!inrange(numbers[0], GRID_COLUMNS) || !inrange(numbers[1], GRID_ROWS)) {
            continue;
        }
        int16_t x = static_cast<int16_t>(numbers[0].magnitude);
        int16_t y = static_cast<int16_t>(numbers[1].magnitude);
        for (int16_t side = NORTH; side <= WEST; side++) {
            side_of(x, y, side) = lowbyte(numbers[2 + side]);
        }
    }
    fclose(stream);

    // The records lie over what the grid held; every occupied cell of the result is listed,
    // column by column and top to bottom within a column. A node target below their number
    // is raised to it, so that no cell of the file is left out of the list (and out of the
    // next save).
    emptynodelist();
    int16_t occupied = occupiedcells();
    if (occupied > 0 && maxnodes < occupied) {
        maxnodes = occupied;
    }
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (sidesum(x, y) != 0) {
                walk_x = x;
                walk_y = y;
                checknodes();
            }
        }
    }
    return -1;
}

int16_t readnodes(const char* name) {
    return readmazefile(name, false);
}

int16_t loadnodes(const char* name) {
    return readmazefile(name, true);
}

// Writes the line of one cell; false when it could not be written.
static bool writeline(FILE* stream, int16_t cell) {
    int16_t x = static_cast<int16_t>(cell % GRID_COLUMNS);
    int16_t y = static_cast<int16_t>(cell / GRID_COLUMNS);
    char line[LINE_SIZE];
    int length =
        snprintf(line, sizeof line, "%2d %2d %2d %2d %2d %2d\r\n", x, y, side_of(x, y, NORTH),
                 side_of(x, y, EAST), side_of(x, y, SOUTH), side_of(x, y, WEST));
    if (length < 0 || length >= LINE_SIZE) {
        return false;
    }
    if (!operationallowed()) {
        return false;
    }
    return fwrite(line, 1, static_cast<size_t>(length), stream) == static_cast<size_t>(length);
}

// The node dump to one stream: the listed cells of the first maxnodes slots, in slot order.
// Stops at the first line that cannot be written and says so.
static bool dumpnodes(FILE* stream) {
    bool written = true;
    for_each_listed_cell([&](int16_t cell, int16_t, int16_t) {
        written = writeline(stream, cell);
        return written;
    });
    return written;
}

void writenodes() {
    if (out_stream != nullptr) {
        dumpnodes(out_stream);
    }
}

bool dump_nodes_to(FILE* stream) {
    return dumpnodes(stream);
}

// The directory part of path ("." for a bare name), for flushing the renamed entry.
static void syncdirectory(const char* path) {
    char directory[PATH_SIZE];
    const char* slash = strrchr(path, '/');
    size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - path);
    if (slash == path) {
        length = 1;
    }
    if (length == 0) {
        memcpy(directory, ".", 2);
    } else if (length < sizeof directory) {
        memcpy(directory, path, length);
        directory[length] = '\0';
    } else {
        return;
    }
    int fd = open(directory, O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A device or a pipe cannot be replaced by renaming; it is written directly, as it is.
static SaveResult savedirectly(const char* target) {
    if (!operationallowed()) {
        return SAVE_NOT_OPENED;
    }
    FILE* stream = fopen(target, "w");
    if (stream == nullptr) {
        return SAVE_NOT_OPENED;
    }
    out_stream = stream;
    bool written = dumpnodes(stream);
    if (written) {
        written = operationallowed() && fflush(stream) == 0 && !ferror(stream);
    }
    bool closed = operationallowed();
    closed = (fclose(stream) == 0) && closed;
    return written && closed ? SAVE_DONE : SAVE_NOT_WRITTEN;
}

// Writes the dump into a new temporary file beside the target, brings it to the disk, and
// renames it over the target. On any failure the temporary is removed and the old file, if
// there was one, is left exactly as it was.
static SaveResult savetofile(const char* name) {
    // Through a symbolic link the file it points to is replaced, as writing to it would.
    char target[PATH_MAX];
    if (realpath(name, target) == nullptr) {
        size_t length = strlen(name);
        if (length >= sizeof target) {
            return SAVE_NOT_OPENED;
        }
        memcpy(target, name, length + 1);
    }
    struct stat status;
    bool exists = stat(target, &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        operationallowed();
        return SAVE_NOT_OPENED;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        return savedirectly(target);
    }
    // A file its owner may not write is not replaced behind their back.
    if (exists && access(target, W_OK) != 0) {
        return SAVE_NOT_OPENED;
    }
    // The new file gets the old one's permissions, or those a newly created file would get.
    mode_t mode = 0;
    if (exists) {
        mode = status.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    if (!operationallowed()) {
        return SAVE_NOT_OPENED;
    }
    char temporary[PATH_SIZE];
    int length = snprintf(temporary, sizeof temporary, "%s%s", target, TEMPORARY_SUFFIX);
    if (length < 0 || length >= static_cast<int>(sizeof temporary)) {
        return SAVE_NOT_OPENED;
    }
    int fd = mkstemp(temporary);
    if (fd < 0) {
        return SAVE_NOT_OPENED;
    }
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(temporary);
        return SAVE_NOT_OPENED;
    }
    fchmod(fd, mode);

    out_stream = stream;
    bool written = dumpnodes(stream);
    written = written && operationallowed() && fflush(stream) == 0 && !ferror(stream);
    written = written && operationallowed() && fsync(fd) == 0;
    if (written) {
        bool closed = operationallowed();
        closed = (fclose(stream) == 0) && closed;
        stream = nullptr;
        written = closed;
    }
    written = written && operationallowed() && rename(temporary, target) == 0;
    if (!written) {
        if (stream != nullptr) {
            fclose(stream);
        }
        unlink(temporary);
        return SAVE_NOT_WRITTEN;
    }
    syncdirectory(target);
    return SAVE_DONE;
}

// S with an output file named by -o: one more complete dump appended to it.
static void savetostream() {
    clearerr(out_stream);
    bool written = dumpnodes(out_stream);
    written = written && operationallowed() && fflush(out_stream) == 0 && !ferror(out_stream);
    if (!written) {
        clearstatus();
        print_failure("\aCould Not Write '%s'...\n", output_name);
    } else {
        frame_mark_saved(output_name);
    }
}

void savenodes() {
    FILE* remembered = out_stream;
    operation_count = 0;
    if (out_stream != stdout && out_stream != nullptr) {
        save_running = true;
        savetostream();
        save_running = false;
        return;
    }
    output_name[0] = '\0';
    clearstatus();
    print_text("Filename to save to?: ");
    FrameMode mode = frame_current_mode();
    frame_mode(FRAME_SAVE_PROMPT);
    read_line(output_name, OUTPUT_NAME_SIZE);
    frame_mode(mode);
    if (output_name[0] == '\0') {
        return;
    }
    save_running = true;
    SaveResult result = savetofile(output_name);
    save_running = false;
    out_stream = remembered;
    if (result == SAVE_DONE) {
        frame_mark_saved(output_name);
    } else if (result == SAVE_NOT_OPENED) {
        clearstatus();
        print_failure("\aCould Not Open '%s' For Write...\n", output_name);
    } else if (result == SAVE_NOT_WRITTEN) {
        clearstatus();
        print_failure("\aCould Not Write '%s'...\n", output_name);
    }
}
