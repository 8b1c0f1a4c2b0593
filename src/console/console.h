// The console as the program calls it: text positioning and formatted output, key polling and
// reading, line input, command lines, and waits. It sits below the model, whose progress and
// error messages it prints, and above the platform it drives.
#pragma once
#include <cstdint>

void text_at(int16_t row, int16_t column); // 1-based
// printf conventions, teletype output at the text cursor.
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

int16_t key_waiting(); // -1 while a keystroke waits, else 0; nothing consumed
int16_t read_key();    // waits; a character code, or 0 and then the scan code
// Waits for Enter; echoes; Backspace erases; at most size - 1 characters are taken, the rest
// refused. buffer holds the line without its end, zero-terminated.
void read_line(char* buffer, int16_t size);
void run_command(const char* line);

// Waits until a keystroke or mouse event arrives or timeout_ms pass (-1: no limit), without
// spinning. For loops that would otherwise poll with nothing else to do.
void wait_for_input(int32_t timeout_ms);

// Milliseconds since some fixed start, for waits on a device; monotonic.
uint64_t ticks_ms();
// Sleeps for up to ms while keeping the window alive (the key script is not played). For
// waits on a device, such as a busy printer.
void pause_ms(int32_t ms);
