// The recovery copy: when a signal ends a run whose maze has unsaved changes, the maze is
// written safely to corrix-recovered-YYYYMMDD-HHMMSS.dat beside its file (or in the working
// folder when it has none) and named on standard error; the next start in that folder says
// that it is there and leaves it alone.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char* RECOVERY_PREFIX = "corrix-recovered-";
constexpr const char* RECOVERY_SUFFIX = ".dat";

// The signals' last words, handed to the program's end. Called on the main thread, whose
// model the recovery copy holds, before any other thread starts.
void recovery_install();

// The close box's save of the maze to its file, handed to the window's frame (and so to the
// browser page); called at start-up.
void recovery_offer_save();

// Whether the maze has unsaved changes that a signal would lose.
bool recovery_needed();
// The signals' last words, on the signals' thread while the main thread stands still: with
// unsaved changes, writes the main thread's maze to the recovery copy and names it on
// standard error; with none, nothing.
void recovery_write(int signal);

// Says on standard error when the working folder holds a recovery copy (the newest by name,
// and how many more there are). Never loads it.
void recovery_notice();

// The recovery copy's name in folder (a path ending in '/', or "" for the working folder) for
// the local time now, with attempt > 0 adding "-N" before the extension; false when it does not
// fit in size bytes.
bool recovery_name(char* name, size_t size, const char* folder, int16_t attempt);
