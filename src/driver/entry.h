// The process entry: platform options, the window or headless mode, then the program;
// returns the exit code.
#pragma once

int corrix_run(int argc, char** argv);

// Everything of the program back to how a new process starts it: the screen and keyboard,
// the input route, the maze, carver, files, editor with its mouse (installed), the 3-D view,
// the printer, the driver, the undo history and the window frame's state. The run's harness
// is left alone: the key script, the platform options, the transcript and the window. The
// entry point, the fuzz targets, the benchmarks and the tests' program fixture start here.
void corrix_reset();
