// Test support: runs a program as a user or a batch job would, and gives back how it ended
// and what it wrote.
#pragma once
#include <string>
#include <vector>

struct ProcessRun {
    int exit_code; // the exit code, or 128 + the signal that ended it; -1 when it did not start
    std::string out;
    std::string err;
};

// Runs program (a path, or a name looked up in PATH) with args in folder dir, its standard
// input from stdin_path (or /dev/null when empty), and its standard output and error into
// dir/.stdout and dir/.stderr, and waits for it. A run still going after a minute is killed
// (exit_code 137).
ProcessRun run_process(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& stdin_path = "");
