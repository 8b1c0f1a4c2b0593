// corrix-map carve: one maze per seed, carved with the program's own model and carver on
// worker threads, each with a model, a random source and a muted console of its own, and
// saved to DIR/corrix-S.EXT.
#include "mapexport.h"
#include "maptool.h"

#include "console/console.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "files/mazefile.h"
#include "maps/batch.h"
#include "maps/mapoutput.h"
#include "model/carver.h"
#include "model/maze.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The whole batch keeps within this, whatever --jobs says: a PNG worker at the default size may
// hold over 100 MiB, and --jobs takes up to 1024.
constexpr int64_t BATCH_MEMORY = 256 * 1024 * 1024;

void carve_help(FILE* to) {
    fprintf(to,
            "usage: corrix-map carve --seed=A[..B] -nN [-wF] [-dF] [-aF] --out=DIR\n"
            "                        [--format=EXT] [--where=CONDITIONS] [--keep=K] [--jobs=N]\n"
            "Carves one maze for every seed from A to B (0 to 65535) with corrix's own model\n"
            "and carver: seed S gives the maze that corrix --headless --seed=S -nN carves\n"
            "and saves. Each goes to DIR/corrix-S.EXT (DIR is made when missing).\n"
            "\n"
            "Options:\n"
            "  -nN             the number of cells to carve (1 to 32767)\n"
            "  -wF -dF -aF     the wall, door and arch chances, as corrix takes them\n"
            "                  (default 0.47, 0.75, 0.60)\n"
            "  --format=EXT    dat (the default: corrix's maze file), or svg, pdf, png,\n"
            "                  dd2vtt, uvtt or json, drawn as corrix-map export draws them\n"
            "  --where=CONDITIONS  keep only the mazes that meet every condition, such as\n"
            "                  --where=\"dead_ends<=20 longest_route>=120\": a figure as\n"
            "                  stats --json names it (sides.wall for a count in sides,\n"
            "                  longest_route for that route's length), one of < <= = >= >,\n"
            "                  and a number; the kept seeds are listed on standard output\n"
            "                  with their figures\n"
            "  --keep=K        stop once K mazes are kept: the first K seeds that meet the\n"
            "                  conditions, whatever --jobs says\n"
            "  --jobs=N        worker threads (default: one a core)\n"
            "\n"
            "A target that carving can no longer reach (a maze saturates near 1900 to 2000\n"
            "cells with the default chances) ends that seed's carve after %d searches or\n"
            "reopenings in a row without a new cell (each made after %d steps without\n"
            "one); the maze is saved as far as it got and listed at the end on standard\n"
            "error. On a terminal a progress line shows the seeds done and the mazes a\n"
            "second.\n"
            "\n"
            "A batch keeps within %d MiB, running fewer workers than --jobs asks for when\n"
            "it must (and saying so). The first output that cannot be written ends it, with\n"
            "exit code 1. Files that a killed batch left unfinished in DIR, named\n"
            "%s..., are removed by the user's next batch there.\n"
            "\n"
            "See corrix-map(1).\n",
            static_cast<int>(CARVE_GIVEUP_STALLS), static_cast<int>(STALL_LIMIT),
            static_cast<int>(BATCH_MEMORY / (1024 * 1024)), MAP_BATCH_MARK);
}

// A chance: the program's one form of a decimal number (decimal_number_length) and nothing
// else, used as it stands (corrix checks no range either). Hexadecimal, "inf" and "nan",
// which strtod would take, are refused.
bool chance(const char* text, double* value) {
    size_t length = decimal_number_length(text);
    if (length == 0 || text[length] != '\0') {
        return false;
    }
    errno = 0;
    double v = strtod(text, nullptr);
    if (errno != 0 || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

// What the command line asks for.
struct CarveRequest {
    long first = -1;
    long last = -1;
    MapCarveSettings settings{0, DEFAULT_WALL_CHANCE, DEFAULT_DOOR_CHANCE, DEFAULT_ARCH_CHANCE};
    long jobs = 1;
    std::string directory;
    std::string extension = "dat";
    MapConditions where{};
    long keep = 0;         // 0: every maze that meets the conditions
    bool choosing = false; // --where or --keep: the kept seeds are listed
    bool help = false;
};

// What is known of a seed of the batch.
enum SeedState : int8_t { SEED_OPEN, SEED_MISSED, SEED_MET };

struct Kept {
    uint16_t seed;
    double figures[MAP_CONDITIONS_MAX]; // the conditions' figures, in their order
};

struct Batch {
    const CarveRequest* r;
    uint16_t first_seed;
    int32_t seeds;
    bool dat;
    Format format;

    std::atomic<int32_t> next{0};
    std::atomic<bool> stopping{false};   // after the first failure
    std::atomic<bool> early_sync{false}; // the first worker without a seed has synced
    bool progress_shown = false;         // the progress line stands on the terminal
    std::mutex lock;
    std::condition_variable progress;
    int32_t done = 0;
    int32_t workers_left = 0;
    bool failed = false;
    std::vector<std::pair<uint16_t, int16_t>> stopped; // seed, cells
    // Choosing: each seed's state; the first seed whose state is still open; and for each
    // seed up to that one, the number of seeds before it that met the conditions.
    std::vector<int8_t> state;
    int32_t open_from = 0;
    std::vector<int32_t> met_before;
    // With --keep: no seed after this one is needed (the last of the K kept).
    std::atomic<int32_t> last_needed{INT32_MAX};
    std::vector<Kept> kept;
};

constexpr size_t FAILURE_SIZE = MAP_PATH_SIZE + 256;

// The seed's maze as corrix saves it. False with the line in failure when it cannot be written.
bool save_dat(const std::string& path, char* failure) {
    MapOutput output;
    const char* name = path.c_str();
    if (!map_output_open_marked(&output, name, MAP_BATCH_MARK)) {
        snprintf(failure, FAILURE_SIZE, "corrix-map: cannot write %s: %s", name,
                 output_failure(name, errno));
        return false;
    }
    map_output_defer_sync(&output); // the whole batch is synced once at the end
    if (!dump_nodes_to(output.stream)) {
        int error = errno;
        map_output_abandon(&output);
        snprintf(failure, FAILURE_SIZE, "corrix-map: cannot write %s: %s", name, strerror(error));
        return false;
    }
    if (!map_output_commit(&output)) {
        snprintf(failure, FAILURE_SIZE, "corrix-map: cannot write %s: %s", name, strerror(errno));
        return false;
    }
    return true;
}

// Records what is known of seed i. Called with the lock held.
void settle_seed(Batch* b, int32_t i, int8_t state) {
    b->state[i] = state;
    while (b->open_from < b->seeds && b->state[b->open_from] != SEED_OPEN) {
        int32_t k = b->open_from;
        b->met_before[k + 1] = b->met_before[k] + (b->state[k] == SEED_MET ? 1 : 0);
        if (b->state[k] == SEED_MET && b->met_before[k + 1] == b->r->keep) {
            b->last_needed.store(k);
        }
        b->open_from++;
    }
}

// Whether seed i, which met the conditions, is one of the K kept: the K that come first by
// seed, whatever the number of workers. Seeds before it still being carved may decide it, so
// it waits for them while its place is not yet certain. Called with the lock held.
bool keep_seed(Batch* b, int32_t i, std::unique_lock<std::mutex>& guard) {
    for (;;) {
        int32_t from = std::min(b->open_from, i);
        int32_t met = b->met_before[from];
        int32_t open = 0;
        for (int32_t k = from; k < i; k++) {
            if (b->state[k] == SEED_MET) {
                met++;
            } else if (b->state[k] == SEED_OPEN) {
                open++;
            }
        }
        if (met >= b->r->keep || b->failed) {
            return false;
        }
        if (met + open < b->r->keep) {
            return true;
        }
        b->progress.wait(guard);
    }
}

void worker(Batch* b) {
    console_mute(true);
    const CarveRequest* r = b->r;
    std::unique_ptr<MapWork> work;
    if (!b->dat || r->choosing) {
        work = std::make_unique<MapWork>();
    }
    ExportOptions defaults;
    defaults.sync_each = false; // the whole batch is synced once at the end
    defaults.temporary_mark = MAP_BATCH_MARK;
    char failure[FAILURE_SIZE];
    for (;;) {
        if (b->stopping.load()) {
            break;
        }
        int32_t i = b->next.fetch_add(1);
        if (i >= b->seeds || i > b->last_needed.load()) {
            // No seed is left to hand out. While the others finish theirs, the first worker
            // to run out sends what is written so far on its way to the disk, so that the
            // batch's one sync at the end has only the last files left to wait for.
            if (!b->early_sync.exchange(true)) {
                map_output_sync_folder(r->directory.c_str());
            }
            break;
        }
        uint16_t seed = static_cast<uint16_t>(b->first_seed + i);
        int16_t gave_up = map_carve(seed, &r->settings);
        if (work) {
            map_take(&work->maze);
        }
        bool keep = true;
        if (r->choosing) {
            map_stats(&work->maze, &work->stats);
            keep = map_conditions_met(&r->where, &work->stats) != 0;
            std::unique_lock<std::mutex> guard(b->lock);
            settle_seed(b, i, keep ? SEED_MET : SEED_MISSED);
            b->progress.notify_all();
            if (keep && r->keep > 0) {
                keep = keep_seed(b, i, guard);
            }
        }
        bool saved = true;
        if (keep) {
            std::string path =
                r->directory + "/corrix-" + std::to_string(seed) + "." + r->extension;
            if (b->dat) {
                saved = save_dat(path, failure);
            } else if (work->maze.count == 0) {
                snprintf(failure, sizeof failure,
                         "corrix-map: seed %d carved no cell; %s not written", seed, path.c_str());
                saved = false;
            } else {
                std::string name = "seed " + std::to_string(seed);
                saved = map_export_file(work.get(), name.c_str(), path.c_str(), b->format, defaults,
                                        failure, sizeof failure) == 0;
            }
        }
        std::lock_guard<std::mutex> guard(b->lock);
        if (!saved) {
            // The first failure is said and ends the batch: the next outputs would most
            // likely fail the same way (a folder that may not be written, a full disk).
            if (!b->failed) {
                fprintf(stderr, "%s%s\n", b->progress_shown ? "\n" : "", failure);
            }
            b->failed = true;
            b->stopping.store(true);
        }
        if (keep && r->choosing) {
            Kept k{seed, {}};
            for (int16_t c = 0; c < r->where.count; c++) {
                k.figures[c] = map_figure(&work->stats, r->where.items[c].figure);
            }
            b->kept.push_back(k);
        }
        if (keep && gave_up) {
            b->stopped.emplace_back(seed, nodecount);
        }
        b->done++;
        b->progress.notify_all();
    }
    std::lock_guard<std::mutex> guard(b->lock);
    b->workers_left--;
    b->progress.notify_all();
}

// Reads the options into r: 0, or EXIT_USAGE after the message. --help sets r->help.
int carve_parse(int argc, char** argv, CarveRequest* r) {
    r->jobs = static_cast<long>(std::thread::hardware_concurrency());
    if (r->jobs < 1) {
        r->jobs = 1;
    }
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* v = nullptr;
        if (strcmp(a, "--help") == 0) {
            r->help = true;
            return 0;
        }
        if ((v = option_value(a, "--seed")) != nullptr) {
            std::string text(v);
            size_t dots = text.find("..");
            std::string low = dots == std::string::npos ? text : text.substr(0, dots);
            std::string high = dots == std::string::npos ? text : text.substr(dots + 2);
            if (!whole_number(low.c_str(), 0, 65535, &r->first) ||
                !whole_number(high.c_str(), 0, 65535, &r->last) || r->last < r->first) {
                return usage_error(
                    "carve ", "bad value '%s' for --seed (A or A..B, 0 <= A <= B <= 65535)", v);
            }
        } else if (strncmp(a, "-n", 2) == 0) {
            long target = 0;
            if (!whole_number(a + 2, 1, INT16_MAX, &target)) {
                return usage_error("carve ",
                                   "bad value '%s' for -n (a number of cells, 1 to 32767)", a + 2);
            }
            r->settings.target = static_cast<int16_t>(target);
        } else if (strncmp(a, "-w", 2) == 0 || strncmp(a, "-d", 2) == 0 ||
                   strncmp(a, "-a", 2) == 0) {
            double* value = a[1] == 'w'   ? &r->settings.wall_chance
                            : a[1] == 'd' ? &r->settings.door_chance
                                          : &r->settings.arch_chance;
            if (!chance(a + 2, value)) {
                return usage_error("carve ",
                                   "bad value '%s' for -%c (a decimal number such as 0.47)", a + 2,
                                   a[1]);
            }
        } else if ((v = option_value(a, "--out")) != nullptr) {
            r->directory = v;
            if (r->directory.empty()) {
                return usage_error("carve ", "%s", "--out needs a folder");
            }
        } else if ((v = option_value(a, "--format")) != nullptr) {
            r->extension = v;
            if (!r->extension.empty() && r->extension[0] == '.') {
                r->extension.erase(0, 1); // ".png" names the same format as "png"
            }
            // "PNG" too, as an output's ending names its format in either case; the files
            // are named in lower case.
            for (char& c : r->extension) {
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            std::string probe = "x." + r->extension;
            if (r->extension != "dat" && (r->extension.find('/') != std::string::npos ||
                                          r->extension.find('.') != std::string::npos ||
                                          map_format_of(probe.c_str()) == FORMAT_UNKNOWN)) {
                return usage_error("carve ",
                                   "bad value '%s' for --format (dat, svg, pdf, png, dd2vtt, "
                                   "uvtt or json)",
                                   v);
            }
        } else if ((v = option_value(a, "--where")) != nullptr) {
            char word[64];
            int16_t read = map_read_conditions(v, &r->where, word, sizeof word);
            if (read == CONDITIONS_UNKNOWN_FIGURE) {
                std::string names;
                for (int16_t k = 0; k < MAP_FIGURES; k++) {
                    names += std::string(k == 0 ? "" : ", ") + map_figure_name(k);
                }
                return usage_error("carve ", "unknown figure in '%s' for --where (%s)", word,
                                   names.c_str());
            }
            if (read == CONDITIONS_TOO_MANY) {
                return usage_error("carve ", "too many conditions for --where (at most %d)",
                                   MAP_CONDITIONS_MAX);
            }
            if (read != CONDITIONS_READ) {
                return usage_error("carve ",
                                   "bad condition '%s' for --where (a figure, one of < <= = >= "
                                   ">, and a number, such as dead_ends<=20)",
                                   word);
            }
            r->choosing = true;
        } else if ((v = option_value(a, "--keep")) != nullptr) {
            if (!whole_number(v, 1, 65536, &r->keep)) {
                return usage_error("carve ", "bad value '%s' for --keep (1 to 65536 mazes)", v);
            }
            r->choosing = true;
        } else if ((v = option_value(a, "--jobs")) != nullptr) {
            if (!whole_number(v, 1, 1024, &r->jobs)) {
                return usage_error("carve ", "bad value '%s' for --jobs (1 to 1024 threads)", v);
            }
        } else {
            return usage_error("carve ", "unknown option '%s'", a);
        }
    }
    return 0;
}

// What must be there before carving: a seed, a target and a folder to carve into, made when
// missing. 0, or an exit code after the message.
int carve_check(const CarveRequest* r) {
    if (r->first < 0) {
        return usage_error("carve ", "%s", "carve needs --seed=A or --seed=A..B");
    }
    if (r->settings.target == 0) {
        return usage_error("carve ", "%s", "carve needs -nN, the number of cells");
    }
    if (r->directory.empty()) {
        return usage_error("carve ", "%s", "carve needs --out=DIR");
    }
    const char* directory = r->directory.c_str();
    if (mkdir(directory, 0777) != 0 && errno != EEXIST) {
        fprintf(stderr, "corrix-map: cannot make the folder %s: %s\n", directory, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    struct stat status;
    if (stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
        fprintf(stderr, "corrix-map: %s is not a folder\n", directory);
        return EXIT_BAD_INPUT;
    }
    return 0;
}

// The kept seeds by seed, each with the figures its conditions name, on standard output; then
// how many were kept of the seeds that were looked at.
void list_kept(Batch* b) {
    const CarveRequest* r = b->r;
    std::sort(b->kept.begin(), b->kept.end(),
              [](const Kept& x, const Kept& y) { return x.seed < y.seed; });
    for (const Kept& k : b->kept) {
        printf("seed %d", k.seed);
        const char* gap = ":";
        for (int16_t c = 0; c < r->where.count; c++) {
            bool named_before = false;
            for (int16_t d = 0; d < c; d++) {
                named_before = named_before || r->where.items[d].figure == r->where.items[c].figure;
            }
            if (!named_before) {
                printf("%s %s=%g", gap, map_figure_name(r->where.items[c].figure), k.figures[c]);
                gap = "";
            }
        }
        printf("\n");
    }
    int32_t looked = b->open_from;
    int32_t last = b->last_needed.load();
    if (last < b->seeds) {
        looked = last + 1;
    }
    printf("kept %d of %d seeds, %ld..%ld\n", static_cast<int>(b->kept.size()), looked, r->first,
           r->first + looked - 1);
}

constexpr int64_t PROCESS_BYTES = 8 * 1024 * 1024; // the program, its libraries, cairo
constexpr int64_t THREAD_BYTES = 256 * 1024;       // a worker's stack in use and its model

// The workers to run: one a job, one a seed at most, and no more than the memory bound holds,
// said once when that is fewer than --jobs asks for.
int32_t batch_workers(const Batch* b) {
    const CarveRequest* r = b->r;
    int64_t each = THREAD_BYTES;
    if (!b->dat || r->choosing) {
        each += static_cast<int64_t>(sizeof(MapWork));
    }
    if (!b->dat) {
        ExportOptions defaults;
        each += map_export_bytes(b->format, defaults);
    }
    int64_t fit = std::max<int64_t>(1, (BATCH_MEMORY - PROCESS_BYTES) / each);
    int64_t wanted = std::min<int64_t>(r->jobs, b->seeds);
    if (wanted <= fit) {
        return static_cast<int32_t>(wanted);
    }
    constexpr int64_t MIB = 1024 * 1024;
    fprintf(stderr,
            "corrix-map: %lld workers, not %ld: each %s worker may hold %lld MiB, and a batch "
            "keeps within %lld MiB\n",
            static_cast<long long>(fit), r->jobs, r->extension.c_str(),
            static_cast<long long>((each + MIB - 1) / MIB),
            static_cast<long long>(BATCH_MEMORY / MIB));
    return static_cast<int32_t>(fit);
}

// Carves every seed on the workers, with the progress line on a terminal, and reports the
// seeds that stopped short. 0, or EXIT_BAD_INPUT when an output could not be written.
int carve_run(const CarveRequest* r) {
    Batch batch;
    batch.first_seed = static_cast<uint16_t>(r->first);
    batch.seeds = static_cast<int32_t>(r->last - r->first + 1);
    batch.dat = r->extension == "dat";
    batch.format = batch.dat ? FORMAT_UNKNOWN : map_format_of(("x." + r->extension).c_str());

    batch.r = r;
    if (r->choosing) {
        batch.state.assign(static_cast<size_t>(batch.seeds), SEED_OPEN);
        batch.met_before.assign(static_cast<size_t>(batch.seeds) + 1, 0);
    }

    int32_t workers = batch_workers(&batch);
    batch.workers_left = workers;
    int32_t removed = 0;
    int held = map_batch_take(r->directory.c_str(), &removed);
    if (held < 0) {
        fprintf(stderr, "corrix-map: cannot open the folder %s: %s\n", r->directory.c_str(),
                strerror(errno));
        return EXIT_BAD_INPUT;
    }
    if (removed > 0) {
        fprintf(stderr, "corrix-map: removed %d unfinished file%s of an earlier batch from %s\n",
                removed, removed == 1 ? "" : "s", r->directory.c_str());
    }
    // cairo's PDF surface dates every file in local time; the time zone is read once here,
    // before the workers start, rather than by the first of them at once.
    tzset();
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int32_t k = 0; k < workers; k++) {
        threads.emplace_back(worker, &batch);
    }
    // The progress line, on a terminal only: seeds done of all, and mazes a second.
    bool terminal = isatty(STDERR_FILENO) != 0;
    {
        std::unique_lock<std::mutex> guard(batch.lock);
        for (;;) {
            bool finished = batch.workers_left == 0;
            if (terminal && !batch.failed) {
                double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                fprintf(stderr, "\rcarving: %d of %d seeds, %.1f mazes/s", batch.done, batch.seeds,
                        seconds > 0 ? batch.done / seconds : 0.0);
                fflush(stderr);
                batch.progress_shown = true;
            }
            if (finished) {
                break;
            }
            batch.progress.wait_for(guard, std::chrono::milliseconds(200));
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    if (batch.progress_shown && !batch.failed) {
        fprintf(stderr, "\n");
    }
    bool synced = map_output_sync_folder(r->directory.c_str());
    map_batch_release(held);
    if (batch.failed) {
        return EXIT_BAD_INPUT; // said in its one line
    }
    if (!synced) {
        fprintf(stderr, "corrix-map: cannot bring %s to the disk: %s\n", r->directory.c_str(),
                strerror(errno));
        return EXIT_BAD_INPUT;
    }
    if (r->choosing) {
        list_kept(&batch);
    }
    std::sort(batch.stopped.begin(), batch.stopped.end());
    for (const auto& [seed, cells] : batch.stopped) {
        fprintf(stderr,
                "corrix-map: seed %d stopped at %d cells: the target %d cannot be reached\n", seed,
                cells, r->settings.target);
    }
    return 0;
}

} // namespace

int map_carve_command(int argc, char** argv) {
    CarveRequest request;
    int parsed = carve_parse(argc, argv, &request);
    if (parsed != 0) {
        return parsed;
    }
    if (request.help) {
        carve_help(stdout);
        return 0;
    }
    int checked = carve_check(&request);
    if (checked != 0) {
        return checked;
    }
    return carve_run(&request);
}
