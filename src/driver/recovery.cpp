// The recovery copy of a maze whose run a signal ended: written safely beside the maze's file,
// or in the working folder, under a name that says when; and the notice at the next start.
#include "driver/recovery.h"

#include "files/mazefile.h"
#include "model/maze.h"
#include "platform/disk/outfile.h"
#include "platform/glue/frame.h"
#include "platform/glue/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int16_t NAME_ATTEMPTS = 9; // copies made in the same second get "-2" .. "-9"

// The file the maze belongs to: -o's, else the one it was last saved to or loaded from.
const char* maze_file() {
    const char* output = output_file();
    return output[0] != '\0' ? output : frame_file_name();
}

int16_t save_maze_file() {
    return save_without_prompt(maze_file());
}

const FrameSaver SAVER = {maze_file, save_maze_file};

// The model is one a thread: the signals' thread reads the main thread's through these, taken
// on the main thread.
struct MainModel {
    const MazeGrid* grid;
    const int16_t* nodes;
    const int16_t* count;
    const int16_t* target;
};

MainModel main_model{};

// Copies the main thread's model into this thread's own, which the node dump reads.
void take_main_model() {
    if (main_model.grid == nullptr || main_model.grid == &maze_grid) {
        return;
    }
    memcpy(&maze_grid, main_model.grid, sizeof maze_grid);
    memcpy(node_list, main_model.nodes, sizeof node_list);
    nodecount = *main_model.count;
    maxnodes = *main_model.target;
}

// Writes the maze safely into folder under a name that is free: -1 with the name, else 0.
int16_t write_copy(const char* folder, char* name, size_t size) {
    for (int16_t attempt = 0; attempt < NAME_ATTEMPTS; attempt++) {
        if (!recovery_name(name, size, folder, attempt)) {
            return 0;
        }
        struct stat status;
        if (lstat(name, &status) == 0) {
            continue; // a copy of this second is there already: it is kept
        }
        SafeFile file;
        if (!safefile_open(&file, name)) {
            return 0;
        }
        if (!dump_nodes_to(file.stream)) {
            safefile_abandon(&file);
            return 0;
        }
        return safefile_commit(&file);
    }
    return 0;
}

bool is_recovery_name(const char* name) {
    size_t length = strlen(name);
    size_t prefix = strlen(RECOVERY_PREFIX);
    size_t suffix = strlen(RECOVERY_SUFFIX);
    return length > prefix + suffix && strncmp(name, RECOVERY_PREFIX, prefix) == 0 &&
           strcmp(name + length - suffix, RECOVERY_SUFFIX) == 0;
}

// Whether copy a was made after copy b, by their names: the time, then "-2" .. "-9" for the
// later copies of that second, which a comparison of the whole names would put before the
// first ("-" sorts before ".").
bool made_after(const char* a, const char* b) {
    size_t suffix = strlen(RECOVERY_SUFFIX);
    size_t a_length = strlen(a) - suffix;
    size_t b_length = strlen(b) - suffix;
    int order = strncmp(a, b, a_length < b_length ? a_length : b_length);
    return order > 0 || (order == 0 && a_length > b_length);
}

} // namespace

void recovery_install() {
    main_model = {&maze_grid, node_list, &nodecount, &maxnodes};
    static const ProgramLastWords LAST_WORDS = {recovery_needed, recovery_write};
    program_end_on_signals(&LAST_WORDS);
}

bool recovery_needed() {
    return frame_unsaved() != 0;
}

void recovery_offer_save() {
    frame_set_saver(&SAVER);
}

bool recovery_name(char* name, size_t size, const char* folder, int16_t attempt) {
    time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr) {
        return false;
    }
    char when[32];
    strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    char extra[8] = "";
    if (attempt > 0) {
        snprintf(extra, sizeof extra, "-%d", attempt + 1);
    }
    int length =
        snprintf(name, size, "%s%s%s%s%s", folder, RECOVERY_PREFIX, when, extra, RECOVERY_SUFFIX);
    return length > 0 && static_cast<size_t>(length) < size;
}

void recovery_write(int signal) {
    if (!frame_unsaved()) {
        return;
    }
    take_main_model();
    char name[OUTFILE_PATH_SIZE];
    // Beside the maze's file, or where the run works when that folder takes no file. A file
    // that is no plain file (-o/dev/stdout, a FIFO) stands in no folder of the user's mazes.
    const char* file = maze_file();
    const char* slash = strrchr(file, '/');
    struct stat status;
    bool written = false;
    if (slash != nullptr && (stat(file, &status) != 0 || S_ISREG(status.st_mode))) {
        char folder[OUTFILE_PATH_SIZE];
        size_t length = static_cast<size_t>(slash - file) + 1;
        if (length < sizeof folder) {
            memcpy(folder, file, length);
            folder[length] = '\0';
            written = write_copy(folder, name, sizeof name) != 0;
        }
    }
    if (!written) {
        written = write_copy("", name, sizeof name) != 0;
    }
    if (written) {
        fprintf(stderr, "corrix: ended by signal %d; the unsaved maze is in %s\n", signal, name);
    } else {
        fprintf(stderr, "corrix: ended by signal %d; the unsaved maze could not be kept (%s)\n",
                signal, strerror(errno));
    }
}

void recovery_notice() {
    DIR* folder = opendir(".");
    if (folder == nullptr) {
        return;
    }
    char newest[256] = "";
    int more = 0;
    while (const dirent* entry = readdir(folder)) {
        if (!is_recovery_name(entry->d_name)) {
            continue;
        }
        if (newest[0] == '\0') {
            snprintf(newest, sizeof newest, "%s", entry->d_name);
            continue;
        }
        more++;
        if (made_after(entry->d_name, newest)) {
            snprintf(newest, sizeof newest, "%s", entry->d_name);
        }
    }
    closedir(folder);
    if (newest[0] == '\0') {
        return;
    }
    if (more > 0) {
        fprintf(stderr,
                "corrix: a recovery copy of an unsaved maze is here: %s (and %d older); load it "
                "with L or -i\n",
                newest, more);
    } else {
        fprintf(stderr,
                "corrix: a recovery copy of an unsaved maze is here: %s; load it with L or -i\n",
                newest);
    }
}
