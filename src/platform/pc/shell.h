// The command interpreter's stand-in: carries out the few command lines the program runs,
// itself, never through a shell.
#pragma once

// "cls", "mode co80", "dir /w *.dat"; anything else prints "Bad command or file name".
void shell_run(const char* line);
