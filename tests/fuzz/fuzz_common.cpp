// What the fuzz targets share: the private working directory, the program's start state and
// the check of the maze model after a file was read into it.
#include "fuzz_targets.h"

#include "display/screen.h"
#include "driver/driver.h"
#include "editor/editmode.h"
#include "editor/mouse.h"
#include "files/mazefile.h"
#include "model/carver.h"
#include "model/maze.h"
#include "model/recentre.h"
#include "platform/host.h"
#include "platform/input.h"
#include "platform/keyscript.h"
#include "platform/mousedrv.h"
#include "platform/platformopts.h"
#include "platform/printerport.h"
#include "printer/dump.h"
#include "view3d/view3d.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

namespace {

char workdir[64];

int removeentry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

void removeworkdir() {
    if (workdir[0] != '\0') {
        if (chdir("/") != 0) {
            return;
        }
        nftw(workdir, removeentry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

} // namespace

const char* fuzz_workdir() {
    if (workdir[0] == '\0') {
        char pattern[] = "/tmp/corrix-fuzz-XXXXXX";
        fuzz_require(mkdtemp(pattern) != nullptr);
        snprintf(workdir, sizeof workdir, "%s", pattern);
        fuzz_require(chdir(workdir) == 0);
        atexit(removeworkdir);
    }
    return workdir;
}

void fuzz_reset_program() {
    static bool opened = false;
    if (!opened) {
        char message[256];
        fuzz_require(host_open(true, 1, message, sizeof message));
        opened = true;
    }
    screen_reset();
    input_reset();
    keyscript_reset();
    maze_reset();
    carver_reset();
    recentre_reset();
    mazefile_reset();
    mouse_reset();
    mousedrv_reset(true);
    editmode_reset();
    view3d_reset();
    dump_reset();
    driver_reset();
    printerport_reset();
}

void fuzz_check_model() {
    int32_t room = maxnodes < 0 ? 0 : (maxnodes > MAXNODES ? MAXNODES : maxnodes);
    int32_t slot = 0;
    for (int16_t x = 0; x < GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (sidesum(x, y) == 0 || slot >= room) {
                continue;
            }
            fuzz_require(node_list[slot] == y * GRID_COLUMNS + x);
            slot++;
        }
    }
    for (int32_t rest = slot; rest < NODE_SLOTS; rest++) {
        fuzz_require(node_list[rest] == NODE_EMPTY);
    }
    fuzz_require(nodecount == slot);
    fuzz_require(walk_x >= 0 && walk_x < GRID_COLUMNS && walk_y >= 0 && walk_y < GRID_ROWS);
}
