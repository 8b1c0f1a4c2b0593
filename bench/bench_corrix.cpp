// Benchmarks of what a user waits for: a carve, a key poll, a redraw, the 3-D picture, the
// printer dump and the maze files.
#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "driver/entry.h"
#include "files/mazefile.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/glue/input.h"
#include "platform/harness/platformopts.h"
#include "platform/host/host.h"
#include "platform/pc/crand.h"
#include "platform/pc/printerport.h"
#include "platform/pc/vga.h"
#include "printer/dump.h"
#include "view3d/view3d.h"

#include "reference_carve.h"

#include "pairs.h"
#include <algorithm>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int16_t BENCH_TARGET = 1900;
constexpr uint16_t BENCH_SEED = 1;

// Puts the host in the mode a benchmark measures: a window at scale 2 when one is wanted and
// a display is there, headless otherwise. True when a window is open.
bool openhost(bool window) {
    char message[256];
    bool want_window = window && getenv("DISPLAY") != nullptr;
    if (want_window == !host_headless()) {
        return want_window;
    }
    if (want_window && host_open(false, 2, message, sizeof message)) {
        return true;
    }
    host_open(true, 1, message, sizeof message);
    return false;
}

// The carve of the driver with --seed=1, without the progress line and key polls: start cell
// listed, then the generation loop until 1900 cells are listed. The screen starts as the
// driver's carve finds it, in text mode (searchnodes and expandnodes write their messages
// there; in graphics mode each character would be painted).
void carvemodel() {
    screen_reset();
    carver_reset();
    carve_model(BENCH_SEED, BENCH_TARGET);
}

void BM_CarveModelFastLookup(benchmark::State& state) {
    corrix_reset();
    maze_use_literal_scan(false);
    for (auto _ : state) {
        carvemodel();
    }
    state.counters["nodes"] = nodecount;
}
BENCHMARK(BM_CarveModelFastLookup)->Unit(benchmark::kMillisecond);

void BM_CarveModelLiteralScan(benchmark::State& state) {
    corrix_reset();
    maze_use_literal_scan(true);
    for (auto _ : state) {
        carvemodel();
    }
    maze_use_literal_scan(false);
    state.counters["nodes"] = nodecount;
}
BENCHMARK(BM_CarveModelLiteralScan)->Unit(benchmark::kMillisecond);

// The whole headless run `corrix --headless --seed=1 -n1900`: start-up, every progress line,
// a key poll after every step, and the plan; it ends at the first wait for a key.
void headlessrun() {
    char program[] = "corrix";
    char headless[] = "--headless";
    char seed[] = "--seed=1";
    char target[] = "-n1900";
    char* argv[] = {program, headless, seed, target, nullptr};
    corrix_run(4, argv);
}

void BM_HeadlessRun(benchmark::State& state) {
    for (auto _ : state) {
        headlessrun();
    }
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond);

void carvefast() {
    maze_use_literal_scan(false);
    carvemodel();
}

void carveliteral() {
    maze_use_literal_scan(true);
    carvemodel();
    maze_use_literal_scan(false);
}

// The headless run against the model's carve alone: what the screen, the progress line, the
// key polls, start-up and the plan add to the carve.
void BM_PairHeadlessRunOverModelCarve(benchmark::State& state) {
    measurepairs(state, headlessrun, carvefast, 101);
}
BENCHMARK(BM_PairHeadlessRunOverModelCarve)->Iterations(1)->Unit(benchmark::kMillisecond);

void carvereference() {
    benchmark::DoNotOptimize(reference_carve(BENCH_SEED, BENCH_TARGET));
}

// The reference carve must be the same carve: the same cells listed in the same order.
bool samecarve(benchmark::State& state) {
    carvefast();
    int16_t count = nodecount;
    if (reference_carve(BENCH_SEED, BENCH_TARGET) != count ||
        memcmp(reference_cells(), node_list, sizeof(int16_t) * static_cast<size_t>(count)) != 0) {
        state.SkipWithError("the reference carve lists other cells than the model");
        return false;
    }
    return true;
}

// The model's carve against a plain C carve of the same walk written apart from it
// (bench/reference_carve.c): the same draws, an index from cell to slot, no screen.
void BM_PairModelCarveOverReferenceCarve(benchmark::State& state) {
    if (samecarve(state)) {
        measurepairs(state, carvefast, carvereference, 101);
    }
}
BENCHMARK(BM_PairModelCarveOverReferenceCarve)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole headless run against that reference carve.
void BM_PairHeadlessRunOverReferenceCarve(benchmark::State& state) {
    if (samecarve(state)) {
        measurepairs(state, headlessrun, carvereference, 101);
    }
}
BENCHMARK(BM_PairHeadlessRunOverReferenceCarve)->Iterations(1)->Unit(benchmark::kMillisecond);

// The literal slot-by-slot scan of the node list against the O(1) lookup, on the same carve.
void BM_PairLiteralScanOverFastLookup(benchmark::State& state) {
    measurepairs(state, carveliteral, carvefast, 15);
}
BENCHMARK(BM_PairLiteralScanOverFastLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyWaiting(benchmark::State& state) {
    openhost(false);
    corrix_reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(key_waiting());
    }
}
BENCHMARK(BM_KeyWaiting);

// The same poll with a window open: a clock read, and at most once a millisecond a look at
// the window's events.
void BM_KeyWaitingWindow(benchmark::State& state) {
    bool window = openhost(true);
    corrix_reset();
    input_present();
    for (auto _ : state) {
        benchmark::DoNotOptimize(key_waiting());
    }
    state.SetLabel(window ? "window" : "headless (no display)");
}
BENCHMARK(BM_KeyWaitingWindow);

// What the carving loop adds to a step whose count changed: the progress line at row 1,
// formatted and written, and a key poll.
void BM_ProgressLine(benchmark::State& state) {
    openhost(false);
    corrix_reset();
    int16_t count = 0;
    for (auto _ : state) {
        text_at(1, 1);
        print_progress("# NODES: %4d\n", count);
        benchmark::DoNotOptimize(key_waiting());
        count = static_cast<int16_t>((count + 1) % 2000);
    }
}
BENCHMARK(BM_ProgressLine);

// The same for a step that listed no new cell (nearly every step of a carve): the screen
// already shows the line.
void BM_ProgressLineUnchanged(benchmark::State& state) {
    openhost(false);
    screen_reset();
    input_reset();
    int16_t count = 1234;
    for (auto _ : state) {
        text_at(1, 1);
        print_progress("# NODES: %4d\n", count);
        benchmark::DoNotOptimize(key_waiting());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ProgressLineUnchanged);

// A large maze on the plan: the 1900-cell carve.
void largemaze() {
    corrix_reset();
    carvemodel();
    screen_reset();
}

void BM_DrawPlan(benchmark::State& state) {
    openhost(false);
    largemaze();
    for (auto _ : state) {
        drawplan();
    }
}
BENCHMARK(BM_DrawPlan)->Unit(benchmark::kMicrosecond);

// The plan drawn and shown in the window at scale 2. The window shows only the rows that
// differ from the picture it showed last, so before each round (untimed) it is shown a black
// screen: every round paints and sends the whole plan, as after the 3-D view or a load.
void BM_DrawPlanAndPresent(benchmark::State& state) {
    bool window = openhost(true);
    largemaze();
    input_reset();
    for (auto _ : state) {
        state.PauseTiming();
        set_graphics_mode();
        input_present();
        state.ResumeTiming();
        drawplan();
        input_present();
    }
    state.SetLabel(window ? "window" : "headless (no display)");
}
BENCHMARK(BM_DrawPlanAndPresent)->Unit(benchmark::kMicrosecond);

// The present alone: the plan of the round before is shown again after a black screen.
void BM_Present(benchmark::State& state) {
    bool window = openhost(true);
    largemaze();
    input_reset();
    drawplan();
    static uint8_t plan[SCREEN_HEIGHT][SCREEN_WIDTH];
    memcpy(plan, vga.pixels, sizeof plan);
    for (auto _ : state) {
        state.PauseTiming();
        memset(vga.pixels, 0, sizeof vga.pixels);
        vga.changes++;
        input_present();
        memcpy(vga.pixels, plan, sizeof plan);
        vga.changes++;
        state.ResumeTiming();
        input_present();
    }
    state.SetLabel(window ? "window" : "headless (no display)");
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

void BM_Draw3d45(benchmark::State& state) {
    openhost(false);
    largemaze();
    for (auto _ : state) {
        draw3d_at(45.0);
    }
}
BENCHMARK(BM_Draw3d45)->Unit(benchmark::kMicrosecond);

void BM_DumpScreen(benchmark::State& state) {
    openhost(false);
    largemaze();
    drawplan();
    char name[] = "/tmp/corrix-bench-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    printerport_reset();
    printerport_set_file(name);
    for (auto _ : state) {
        dumpscreen();
    }
    printerport_close();
    unlink(name);
}
BENCHMARK(BM_DumpScreen)->Unit(benchmark::kMicrosecond);

void BM_WriteNodes(benchmark::State& state) {
    largemaze();
    drawplan();
    for (auto _ : state) {
        FILE* stream = fopen("/dev/null", "w");
        out_stream = stream;
        writenodes();
        fclose(stream);
    }
    out_stream = stdout;
}
BENCHMARK(BM_WriteNodes)->Unit(benchmark::kMicrosecond);

void BM_ReadNodes(benchmark::State& state) {
    largemaze();
    drawplan();
    char name[] = "/tmp/corrix-bench-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    out_stream = fopen(name, "w");
    writenodes();
    fclose(out_stream);
    out_stream = stdout;
    for (auto _ : state) {
        maze_reset();
        benchmark::DoNotOptimize(readnodes(name));
    }
    state.counters["nodes"] = nodecount;
    unlink(name);
}
BENCHMARK(BM_ReadNodes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
