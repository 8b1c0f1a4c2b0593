// Command-line options and the usage screen.
#pragma once

void parseoptions(int count, char** arguments);
[[noreturn]] void printusage();
