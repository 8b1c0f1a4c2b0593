// The process entry: platform options, the window or headless mode, then the program;
// returns the exit code.
#pragma once

int corrix_run(int argc, char** argv);

// A program of the family as the entry runs it: corrix, and the tools that stand on the same
// platform options, key scripts, window and screen.
struct EntryProgram {
    const char* name;         // for the messages: "corrix: ..." becomes "NAME: ..."
    const char* (*help)();    // the text of --help
    const char* (*version)(); // the line of --version
    // Called after the reset, before the window opens: 0 to go on, else the exit code (the
    // program has said why on standard error). May be null.
    int (*prepare)(int argc, char** argv);
    void (*run)(int argc, char** argv); // never returns: ends through program_exit
};

// The whole entry of corrix_run for another program of the family.
int corrix_run_program(int argc, char** argv, const EntryProgram* program);

// Everything of the program back to how a new process starts it: the screen and keyboard,
// the input route, the maze, carver, files, editor with its mouse (installed), the 3-D view,
// the printer, the driver, the undo history and the window frame's state. The run's harness
// is left alone: the key script, the platform options, the transcript and the window. The
// entry point, the fuzz targets, the benchmarks and the tests' program fixture start here.
void corrix_reset();
