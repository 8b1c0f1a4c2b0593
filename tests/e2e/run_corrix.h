// Runs the corrix program as a user or a batch job would: headless, in a fresh temporary
// directory, with a key script, and gives back its exit code, output and files.
#pragma once
#include <string>
#include <vector>

#include "files.h"
#include "process.h"

using CorrixRun = ProcessRun;

// Runs corrix in dir with the arguments; the key script (if not empty) is written to
// dir/keys.txt and passed with --keys. "--headless" is added unless window is true.
CorrixRun run_corrix(const TempDir& dir, std::vector<std::string> args,
                     const std::string& script = "", bool window = false);
