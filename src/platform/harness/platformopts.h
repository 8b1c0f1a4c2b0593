// The platform's own options, words beginning with "--", taken out of the argument vector
// before the program's options are visited.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t PLATFORM_PATH_SIZE = 4096;

struct PlatformOptions {
    bool headless;
    bool no_mouse;
    bool help;
    bool seed_given;
    uint16_t seed;
    int16_t scale;
    char keys[PLATFORM_PATH_SIZE];       // "" none, "-" standard input
    char screenshot[PLATFORM_PATH_SIZE]; // "" none
    char printer[PLATFORM_PATH_SIZE];
    char transcript[PLATFORM_PATH_SIZE]; // "" none
};

extern PlatformOptions platform_options;

void platformopts_reset(); // defaults: window, scale 2, printer "corrix.prn"

// Takes the "--" words out of argv (argc is updated, the rest keep their order). On an error
// writes one line naming the bad option into message and returns false.
bool platformopts_parse(int* argc, char** argv, char* message, size_t size);

// The text printed for --help.
const char* platformopts_help();
