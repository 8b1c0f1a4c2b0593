// The command interpreter's stand-in: carries out "cls", "mode co80" and "dir /w *.dat" itself,
// writing at the text cursor as COMMAND.COM would; it never starts a shell or another program.
// Commands are matched as DOS does, without regard to case, blanks around them ignored.
#include "platform/pc/shell.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/vga.h"

namespace {

constexpr int16_t DIR_MAX_NAMES = 512;
constexpr int16_t DIR_NAME_SIZE = 256;
constexpr int16_t DIR_COLUMN_WIDTH = 16; // dir /w lists names in 16-column slots
constexpr int16_t DIR_SLOTS_PER_LINE = TEXT_COLUMNS / DIR_COLUMN_WIDTH;

char dir_names[DIR_MAX_NAMES][DIR_NAME_SIZE];

void put_text(const char* text) {
    for (const char* p = text; *p != '\0'; p++) {
        vga_put_char(static_cast<uint8_t>(*p));
    }
}

// True when line, without the blanks around it, is command in any case.
bool is_command(const char* line, const char* command) {
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t' ||
                          line[length - 1] == '\r' || line[length - 1] == '\n')) {
        length--;
    }
    return length == std::strlen(command) && strncasecmp(line, command, length) == 0;
}

bool ends_in_dat(const char* name) {
    size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 4, ".dat") == 0;
}

int compare_names(const void* a, const void* b) {
    const char* left = static_cast<const char*>(a);
    const char* right = static_cast<const char*>(b);
    int order = strcasecmp(left, right);
    return order != 0 ? order : std::strcmp(left, right);
}

// Keeps name among the first DIR_MAX_NAMES names by order: while there is room it is added;
// once full, it takes the place of the last name when it comes before it.
void keep_name(const char* name, size_t length, int16_t* count) {
    int16_t slot = *count;
    if (slot == DIR_MAX_NAMES) {
        int16_t last = 0;
        for (int16_t i = 1; i < DIR_MAX_NAMES; i++) {
            if (compare_names(dir_names[i], dir_names[last]) > 0) {
                last = i;
            }
        }
        if (compare_names(name, dir_names[last]) >= 0) {
            return;
        }
        slot = last;
    } else {
        (*count)++;
    }
    std::memcpy(dir_names[slot], name, length + 1);
}

// "dir /w *.dat": the names of the current directory's files that end in .dat, in order of
// name, several to a line in 16-column slots (a long name takes several slots), then the count.
// With more files than the list holds, the first of them by name are listed, and the count
// says how many there are.
void list_dat_files() {
    int16_t count = 0;
    int32_t total = 0;
    DIR* dir = opendir(".");
    if (dir != nullptr) {
        for (;;) {
            struct dirent* entry = readdir(dir);
            if (entry == nullptr) {
                break;
            }
            size_t length = std::strlen(entry->d_name);
            // Names beginning with a dot are hidden, as a shell's *.dat passes them over.
            if (length >= static_cast<size_t>(DIR_NAME_SIZE) || entry->d_name[0] == '.' ||
                !ends_in_dat(entry->d_name)) {
                continue;
            }
            struct stat info;
            if (stat(entry->d_name, &info) != 0 || S_ISDIR(info.st_mode)) {
                continue;
            }
            keep_name(entry->d_name, length, &count);
            total++;
        }
        closedir(dir);
    }
    if (count == 0) {
        put_text("File not found\n");
        return;
    }
    std::qsort(dir_names, static_cast<size_t>(count), sizeof dir_names[0], compare_names);

    int16_t slot = 0; // slot of the current line where the next name goes
    for (int16_t i = 0; i < count; i++) {
        int16_t length = static_cast<int16_t>(std::strlen(dir_names[i]));
        int16_t slots = static_cast<int16_t>(length / DIR_COLUMN_WIDTH + 1);
        if (slot > 0 && slot + slots > DIR_SLOTS_PER_LINE) {
            put_text("\n");
            slot = 0;
        }
        put_text(dir_names[i]);
        slot = static_cast<int16_t>(slot + slots);
        if (slot >= DIR_SLOTS_PER_LINE) {
            // The line is full: end it here, without padding that would wrap on its own
            // (a name that filled the row exactly has already wrapped).
            if (vga.cursor_column != 0) {
                put_text("\n");
            }
            slot = 0;
        } else {
            for (int16_t pad = length; pad < slots * DIR_COLUMN_WIDTH; pad++) {
                vga_put_char(' ');
            }
        }
    }
    if (slot > 0) {
        put_text("\n");
    }
    char line[40];
    std::snprintf(line, sizeof line, "%9d File(s)\n", static_cast<int>(total));
    put_text(line);
}

} // namespace

void shell_run(const char* line) {
    if (is_command(line, "cls")) {
        vga_clear();
    } else if (is_command(line, "mode co80")) {
        vga_set_mode(VIDEO_TEXT);
    } else if (is_command(line, "dir /w *.dat")) {
        list_dat_files();
    } else {
        put_text("Bad command or file name\n");
    }
}
