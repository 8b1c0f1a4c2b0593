// What the fuzz targets share: the private working directory, the program's start state and
// the check of the maze model after a file was read into it.
#include "fuzz_targets.h"

#include "driver/entry.h"
#include "model/maze.h"
#include "platform/harness/keyscript.h"
#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

char workdir[64];

int removeentry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

int returnfd = -1; // the directory fuzz_leave_workdir goes back to

void removeworkdir() {
    if (workdir[0] != '\0') {
        nftw(workdir, removeentry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

} // namespace

const char* fuzz_workdir() {
    if (workdir[0] == '\0') {
        char pattern[] = "/tmp/corrix-fuzz-XXXXXX";
        fuzz_require(mkdtemp(pattern) != nullptr);
        snprintf(workdir, sizeof workdir, "%s", pattern);
        atexit(removeworkdir);
    }
    return workdir;
}

void fuzz_enter_workdir() {
    const char* directory = fuzz_workdir();
    if (returnfd < 0) {
        returnfd = open(".", O_RDONLY | O_DIRECTORY);
        fuzz_require(returnfd >= 0);
    }
    fuzz_require(chdir(directory) == 0);
}

void fuzz_leave_workdir() {
    fuzz_require(returnfd >= 0 && fchdir(returnfd) == 0);
}

void fuzz_reset_program() {
    static bool opened = false;
    if (!opened) {
        char message[256];
        fuzz_require(host_open(true, 1, message, sizeof message));
        opened = true;
    }
    corrix_reset();
    keyscript_reset();
}

void fuzz_check_model(bool exact) {
    int32_t room = maxnodes < 0 ? 0 : (maxnodes > MAXNODES ? MAXNODES : maxnodes);
    int32_t occupied = 0;
    int32_t slot = 0;
    bool running = true; // the filled slots have matched every occupied cell so far
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (sidesum(x, y) == 0) {
                continue;
            }
            occupied++;
            if (running && slot < MAXNODES && node_list[slot] != NODE_EMPTY) {
                fuzz_require(node_list[slot] == y * GRID_COLUMNS + x);
                slot++;
            } else {
                running = false;
            }
        }
    }
    // The filled slots are a prefix of the occupied cells; nothing follows them.
    for (int32_t rest = slot; rest < NODE_SLOTS; rest++) {
        fuzz_require(node_list[rest] == NODE_EMPTY);
    }
    fuzz_require(nodecount == slot);
    if (exact) {
        fuzz_require(slot == (occupied < room ? occupied : room));
    }
    fuzz_require(walk_x >= 0 && walk_x < GRID_COLUMNS && walk_y >= 0 && walk_y < GRID_ROWS);
}
