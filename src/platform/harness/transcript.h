// The transcript: one line for every screen call of the run, so that tests can read what the
// program did in order.
#pragma once
#include <cstddef>
#include <cstdint>

bool transcript_open(const char* path); // false when the file cannot be created
void transcript_close();
void transcript_mode(int16_t mode);
void transcript_at(int16_t row, int16_t column);
void transcript_print(const char* text, size_t length);
void transcript_command(const char* line);
void transcript_key(int16_t code);
