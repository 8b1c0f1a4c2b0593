// The process entry: platform options, the window or headless mode, then the program;
// returns the exit code.
#pragma once

int corrix_run(int argc, char** argv);
