// Command-line options and the usage screen.
#pragma once
#include <cstddef>

// The one form of a decimal number the program takes (as -w, -d and -a): an optional sign,
// digits with an optional decimal point (at least one digit), and an optional exponent that
// counts only when a digit follows its "e" and sign. The length of the number at text's
// start, 0 when there is none.
size_t decimal_number_length(const char* text);

void parseoptions(int count, char** arguments);
[[noreturn]] void printusage();
