// The transcript: one line for every screen call of the run, so that tests can read what the
// program did in order.
#pragma once
#include <cstddef>
#include <cstdint>

// false when the file cannot be created (a FIFO with no reader among them: never waits)
bool transcript_open(const char* path);
// A write to the transcript has failed (a full disk, a reader gone): once true, stays true
// for the run, which must then end with code 2.
bool transcript_failed();
// Writes the one line about the failure on standard error (once a run).
void transcript_report();
bool transcript_close();  // false when some write of the transcript failed
bool transcript_active(); // a transcript file is open: the calls below write to it
void transcript_mode(int16_t mode);
void transcript_at(int16_t row, int16_t column);
void transcript_print(const char* text, size_t length);
void transcript_command(const char* line);
void transcript_key(int16_t code);
