// The command line: options are "-" or "/", a case-sensitive letter and the value glued to it,
// visited from the last argument to the first; and the usage screen.
#include "driver/options.h"

#include "console/console.h"
#include "driver/driver.h"
#include "editor/mouse.h"
#include "files/mazefile.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/glue/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The value of -n: blanks skipped, an optional sign, then digits up to the first other
// character; no digits gives 0. A value beyond the 16-bit range saturates.
int16_t option_number(const char* text) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        text++;
    }
    int32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > 32768) {
            value = 32768;
        }
        text++;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT16_MAX) {
        value = INT16_MAX;
    }
    return static_cast<int16_t>(value);
}

} // namespace

size_t decimal_number_length(const char* text) {
    const char* p = text;
    if (*p == '+' || *p == '-') {
        p++;
    }
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        p++;
        digits = true;
    }
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9') {
            p++;
            digits = true;
        }
    }
    if (!digits) {
        return 0;
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') {
            q++;
        }
        if (*q >= '0' && *q <= '9') {
            p = q;
            while (*p >= '0' && *p <= '9') {
                p++;
            }
        }
    }
    return static_cast<size_t>(p - text);
}

namespace {

// The value of -w, -d and -a: after blanks and tabs, a decimal number (decimal_number_length);
// no number gives 0.0. Only that form is taken, so "0x1", "inf" and "nan" give 0.0 as well.
double option_chance(const char* text) {
    constexpr size_t NUMBER_SIZE = 512;
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    size_t length = decimal_number_length(text);
    if (length == 0) {
        return 0.0;
    }
    char number[NUMBER_SIZE];
    if (length > NUMBER_SIZE - 1) {
        length = NUMBER_SIZE - 1;
    }
    memcpy(number, text, length);
    number[length] = '\0';
    return strtod(number, nullptr);
}

// True when the value of -n, -w, -d or -a holds a number at its start (after blanks and a
// sign): digits, or for a chance a decimal point and a digit.
bool holds_number(const char* text, bool fraction) {
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    if (*text == '+' || *text == '-') {
        text++;
    }
    if (fraction && *text == '.') {
        text++;
    }
    return *text >= '0' && *text <= '9';
}

// The options the program passes over, and those without their number, are taken as the
// original program took them; a line on standard error tells the user so.
void warn_no_number(const char* argument, const char* value, bool fraction, const char* what) {
    if (!holds_number(value, fraction)) {
        fprintf(stderr, "corrix: option '%.2s' has no number: the %s is 0\n", argument, what);
    }
}

// -o: the file is only checked here; nothing is created or emptied until the first S.
void output_option(const char* name) {
    if (strlen(name) >= static_cast<size_t>(OUTPUT_NAME_SIZE)) {
        print_failure("\nOutput file name too long (at most %d characters): '%s'\n",
                      OUTPUT_NAME_SIZE - 1, name);
        return;
    }
    if (!open_output(name)) {
        print_failure("\nCould not open output file '%s'...\n", name);
    }
}

void read_maze(const char* name) {
    size_t length = strlen(name);
    if (length >= static_cast<size_t>(INPUT_NAME_SIZE)) {
        // A name that does not fit the buffer cannot be opened: the reader's own message.
        print_failure("\n\nCould not open file '%s'...\n", name);
        run_flags.loaded_from_file = 0;
    } else {
        memcpy(input_name, name, length + 1);
        run_flags.loaded_from_file = readnodes(input_name);
    }
    run_flags.seed_start = 0;
}

} // namespace

void parseoptions(int count, char** arguments) {
    for (int index = count - 1; index >= 1; index--) {
        const char* argument = arguments[index];
        if (argument[0] != '-' && argument[0] != '/') {
            fprintf(stderr, "corrix: ignoring '%s': options begin with - or /\n", argument);
            continue;
        }
        const char* value = argument[1] != '\0' ? argument + 2 : argument + 1;
        switch (argument[1]) {
        case 'n':
            warn_no_number(argument, value, false, "node target");
            maxnodes = option_number(value);
            break;
        case 'w':
            warn_no_number(argument, value, true, "wall chance");
            wall_chance = option_chance(value);
            break;
        case 'd':
            warn_no_number(argument, value, true, "door chance");
            door_chance = option_chance(value);
            break;
        case 'a':
            warn_no_number(argument, value, true, "arch chance");
            arch_chance = option_chance(value);
            break;
        case 'o':
            output_option(value);
            break;
        case 'i':
            read_maze(value);
            break;
        case 'x':
            run_flags.expand_loaded = -1;
            read_maze(value);
            break;
        case 'm':
            mouse_present = 0;
            break;
        case '?':
        case 'H':
        case 'h':
            printusage();
        default:
            fprintf(stderr, "corrix: ignoring unknown option '%s'\n", argument);
            break;
        }
    }
    // A target that stands before a maze file is visited after the file was read; it is
    // raised to the file's cells as the reader raises a lower one, so that no cell of the
    // file is left out of the list. Only a file lists cells before carving begins.
    if (nodecount > 0 && maxnodes < nodecount) {
        maxnodes = nodecount;
    }
}

[[noreturn]] void printusage() {
    print_text("\n\n\n");
    print_text("Syntax:\tcorrix [options]\n");
    print_text("Options:\n");
    print_text("\t-nN\tCreate N nodes where N is a decimal number.\n");
    print_text("\t\tIf N=0, go directly to Edit Mode. (Uses -i option.)\n");
    print_text("\t\tIf N > MAXNODES, N=MAXNODES (2700)\n");
    print_text("\t\tIf this option is NOT used, maxnodes will be set to MAXNODES.\n");
    print_text("\t-ofilename\tWrite output to filename.\n");
    print_text("\t-ifilename\tRead filename for node values.\n");
    print_text("\t-xfilename\tRead nodes from filename and expand up to N nodes.\n");
    print_text("\t\t\tMakes no sense unless -n option is used.\n");
    print_text("\t-wF\tSet wall/door chance to F where F is a floating point number.\n");
    print_text("\t\t(0.0 < F < 1.0) (DEFAULT: 0.47 (a 53%% chance of a wall)\n");
    print_text("\t-dF\tSet door chance to F. (DEFAULT: 0.75 (a 25%% chance))\n");
    print_text("\t-aF\tSet arch chance to F. (DEFAULT: 0.60 (a 15%% chance))\n");
    print_text("\t\tThe 'a' and 'd' options work together in the sense that\n");
    print_text("\t\tF(d) > F(a) and F(d) < 1.0 and F(a) < 1.0.  Any other values\n");
    print_text("\t\twill screw up the logic that determines walls,doors,arches and \n");
    print_text("\t\topen areas. See documentation. To create an even chance for\n");
    print_text("\t\twalls,doors,arches and clear areas you would use the following\n");
    print_text("\t\tcommand line: corrix -w.75 -d.67 -a.33 -n(whatever)\n");
    print_text("\t-m\tDisable the mouse, even if it exists.\n");
    print_text("\t-?Hh\tDisplay this screen.\n");
    print_text("\n");
    program_echo_screen = true;
    program_exit(0);
}
