// Fuzz target: the command line. The input, cut at its NUL bytes, is the argument vector
// after the program name; the platform's "--" words are taken out, then the program's options
// are applied as at start-up. Each input runs in a private directory: every "/" after an argument's
// first character becomes "_", so no name reaches outside it, and only the first -o stands (later
// ones become the ignored letter O), so each input opens at most one output file, which is
// closed and removed afterwards.
#include "fuzz_targets.h"

#include "driver/driver.h"
#include "driver/options.h"
#include "editor/mouse.h"
#include "files/mazefile.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/glue/program.h"
#include "platform/harness/platformopts.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int MAX_ARGUMENTS = 64;
constexpr size_t TEXT_SIZE = 1u << 16;

char text[TEXT_SIZE + 1];
char* arguments[MAX_ARGUMENTS + 2];
char* given[MAX_ARGUMENTS + 2];

// A maze file the -i and -x options of the inputs can name, written afresh for every input
// since an -o of the same name empties it.
void preparedirectory() {
    FILE* stream = fopen("m.dat", "wb");
    fuzz_require(stream != nullptr);
    fputs(" 0  0  1  2  3  4\r\n59 44  1  1  1  1\r\n 5 12  1  2  4  1\r\n", stream);
    fuzz_require(fclose(stream) == 0);
}

bool isflag(int16_t flag) {
    return flag == 0 || flag == -1;
}

bool terminated(const char* buffer, size_t size) {
    return memchr(buffer, '\0', size) != nullptr;
}

} // namespace

static void runoptions(const uint8_t* data, size_t size) {
    preparedirectory();
    fuzz_reset_program();
    platformopts_reset();
    if (size > TEXT_SIZE) {
        size = TEXT_SIZE;
    }
    if (size > 0) {
        memcpy(text, data, size);
    }
    text[size] = '\0';

    static char program_name[] = "corrix";
    int count = 0;
    arguments[count++] = program_name;
    bool output_seen = false;
    size_t at = 0;
    while (at < size && count <= MAX_ARGUMENTS) {
        char* argument = text + at;
        size_t length = strlen(argument);
        for (size_t k = 1; k < length; k++) {
            if (argument[k] == '/') {
                argument[k] = '_';
            }
        }
        if ((argument[0] == '-' || argument[0] == '/') && argument[1] == 'o') {
            if (output_seen) {
                argument[1] = 'O';
            }
            output_seen = true;
        }
        arguments[count++] = argument;
        at += length + 1;
    }
    arguments[count] = nullptr;
    memcpy(given, arguments, sizeof arguments);

    char message[512];
    int kept = count;
    bool parsed = platformopts_parse(&kept, arguments, message, sizeof message);
    fuzz_require(terminated(message, sizeof message));
    fuzz_require(kept >= 1 && kept <= count);
    fuzz_require(arguments[0] == program_name);
    // What stays is the program's own arguments, in their order.
    int next = 1;
    for (int k = 1; k < kept; k++) {
        fuzz_require(!(arguments[k][0] == '-' && arguments[k][1] == '-'));
        while (next < count && given[next] != arguments[k]) {
            next++;
        }
        fuzz_require(next < count);
        next++;
    }
    fuzz_require(parsed == (message[0] == '\0'));
    fuzz_require(terminated(platform_options.keys, sizeof platform_options.keys));
    fuzz_require(terminated(platform_options.printer, sizeof platform_options.printer));
    fuzz_require(terminated(platform_options.screenshot, sizeof platform_options.screenshot));
    fuzz_require(terminated(platform_options.transcript, sizeof platform_options.transcript));
    fuzz_require(terminated(platform_options.dir, sizeof platform_options.dir));
    // 0 is the default: the largest scale whose window fits the display.
    fuzz_require(platform_options.scale >= 0 && platform_options.scale <= 8);
    fuzz_require(platform_options.scaling == 0 || platform_options.scaling == 1);
    if (!parsed || platform_options.help) {
        return;
    }

    if (kept > 1) {
        try {
            parseoptions(kept, arguments);
        } catch (const ProgramExit& end) {
            fuzz_require(end.code == 0);
        }
    }
    fuzz_require(terminated(output_name, sizeof output_name));
    fuzz_require(terminated(input_name, sizeof input_name));
    fuzz_require(isflag(run_flags.loaded_from_file) && isflag(run_flags.expand_loaded) &&
                 isflag(run_flags.seed_start) && isflag(mouse_present));
    fuzz_check_model(false);
    if (out_stream != stdout) {
        fuzz_require(out_stream != nullptr);
        fuzz_require(fclose(out_stream) == 0);
        out_stream = stdout;
        fuzz_require(unlink(output_name) == 0);
    }
}

int fuzz_options(const uint8_t* data, size_t size) {
    fuzz_enter_workdir();
    runoptions(data, size);
    fuzz_leave_workdir();
    return 0;
}
