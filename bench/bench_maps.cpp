// Benchmarks of corrix-map: the statistics and every export of a 1900-cell maze, a PNG export
// against cairo encoding a blank PNG of the same size, and batch carving per maze against the
// model's own carve, at one job and at several.
#include "console/console.h"
#include "driver/driver.h"
#include "files/mazefile.h"
#include "maps/analysis.h"
#include "maps/batch.h"
#include "maps/cairo/mappaint.h"
#include "maps/drawing.h"
#include "maps/mapjson.h"
#include "maps/mapmaze.h"
#include "maps/vtt.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/pc/crand.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int16_t LARGE_TARGET = 1900;
constexpr uint16_t LARGE_SEED = 1;
constexpr int32_t PPG = 100; // corrix-map's default
// Batch carving: seeds 1.. at a target every one of them reaches, so that no carve gives up.
constexpr int16_t BATCH_TARGET = 1500;
constexpr int32_t BATCH_SEEDS = 96;

struct Large {
    MapMaze maze;
    MapFrame frame;
    MapStats stats;
    MapDrawing drawing;
    MapVtt vtt;
};

// The 1900-cell maze of seed 1, carved as corrix carves it, its frame and print-style picture.
Large* large() {
    static Large* made = [] {
        auto* l = new Large;
        console_mute(true);
        MapCarveSettings s{LARGE_TARGET, DEFAULT_WALL_CHANCE, DEFAULT_DOOR_CHANCE,
                           DEFAULT_ARCH_CHANCE};
        map_carve(LARGE_SEED, &s);
        map_take(&l->maze);
        map_frame(&l->maze, 0, &l->frame);
        MapDrawOptions o{STYLE_PRINT, -1, nullptr};
        map_draw(&l->maze, &l->frame, &o, &l->drawing);
        return l;
    }();
    return made;
}

FILE* devnull() {
    static FILE* out = fopen("/dev/null", "wb");
    return out;
}

void BM_MapStats(benchmark::State& state) {
    Large* l = large();
    for (auto _ : state) {
        map_stats(&l->maze, &l->stats);
        benchmark::DoNotOptimize(l->stats.longest);
    }
    state.counters["cells"] = l->maze.count;
}
BENCHMARK(BM_MapStats)->Unit(benchmark::kMillisecond);

// One export as corrix-map makes it, from the maze copy to the bytes (written to /dev/null).
void BM_MapExport(benchmark::State& state) {
    Large* l = large();
    const int format = static_cast<int>(state.range(0));
    static const char* const NAMES[] = {"svg", "pdf", "png", "dd2vtt", "json"};
    state.SetLabel(NAMES[format]);
    MapPdfOptions pdf{595.2756, 841.8898, 0.0};
    for (auto _ : state) {
        MapDrawOptions o{STYLE_PRINT, -1, nullptr};
        if (format != 4) {
            map_draw(&l->maze, &l->frame, &o, &l->drawing);
        }
        switch (format) {
        case 0:
            map_write_svg(&l->drawing, PPG, devnull());
            break;
        case 1:
            map_write_pdf(&l->drawing, &pdf, devnull());
            break;
        case 2:
            map_write_png(&l->drawing, PPG, devnull());
            break;
        case 3: {
            map_vtt(&l->maze, &l->frame, &l->vtt);
            std::string image = map_png_base64(&l->drawing, PPG);
            std::string text = map_vtt_json(&l->vtt, &l->frame, PPG, image.c_str());
            fwrite(text.data(), 1, text.size(), devnull());
            break;
        }
        default: {
            map_stats(&l->maze, &l->stats);
            std::string text = map_maze_json(&l->maze, &l->stats);
            fwrite(text.data(), 1, text.size(), devnull());
            break;
        }
        }
    }
    state.counters["width_px"] = l->frame.columns * PPG;
    state.counters["height_px"] = l->frame.rows * PPG;
}
BENCHMARK(BM_MapExport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// What cairo alone takes for a PNG of the export's size: a white surface, encoded.
void BM_CairoBlankPng(benchmark::State& state) {
    Large* l = large();
    int width = l->frame.columns * PPG;
    int height = l->frame.rows * PPG;
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png_stream(
            surface,
            [](void* closure, const unsigned char* data, unsigned int length) {
                return fwrite(data, 1, length, static_cast<FILE*>(closure)) == length
                           ? CAIRO_STATUS_SUCCESS
                           : CAIRO_STATUS_WRITE_ERROR;
            },
            devnull());
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_CairoBlankPng)->Unit(benchmark::kMillisecond);

// The model's own carve of one seed: the driver's start, then the generation loop alone, as
// the carve benchmark of the program measures it.
void carvemodel(uint16_t seed) {
    carver_reset();
    carve_model(seed, BATCH_TARGET);
}

// Per maze, over the batch's seeds.
void BM_CarveModelPerMaze(benchmark::State& state) {
    console_mute(true);
    for (auto _ : state) {
        for (int32_t i = 0; i < BATCH_SEEDS; i++) {
            carvemodel(static_cast<uint16_t>(1 + i));
        }
    }
    state.SetItemsProcessed(state.iterations() * BATCH_SEEDS);
}
BENCHMARK(BM_CarveModelPerMaze)->Unit(benchmark::kMillisecond);

// corrix-map carve itself, as a user runs it: the program started on the batch's seeds with
// --jobs=N, writing one .dat file a seed into a fresh folder. Real time, per maze.
void runbatch(int jobs, const std::string& folder) {
    std::string seeds = "--seed=1.." + std::to_string(BATCH_SEEDS);
    std::string target = "-n" + std::to_string(BATCH_TARGET);
    std::string out = "--out=" + folder;
    std::string threads = "--jobs=" + std::to_string(jobs);
    std::string program = MAP_BINARY;
    std::string command = "carve";
    char* argv[] = {program.data(), command.data(), seeds.data(), target.data(),
                    out.data(),     threads.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, MAP_BINARY, nullptr, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

void BM_BatchCarve(benchmark::State& state) {
    int jobs = static_cast<int>(state.range(0));
    char pattern[] = "/tmp/corrix-map-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    for (auto _ : state) {
        runbatch(jobs, folder);
    }
    for (int32_t i = 1; i <= BATCH_SEEDS; i++) {
        unlink((folder + "/corrix-" + std::to_string(i) + ".dat").c_str());
    }
    rmdir(folder.c_str());
    state.SetItemsProcessed(state.iterations() * BATCH_SEEDS);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_BatchCarve)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
