// corrix-map: maps that leave corrix. Exports a maze file as SVG, PDF or PNG pictures,
// Universal VTT files or JSON; counts what it holds; finds shortest routes; and carves mazes
// in batches with the program's own model and carver.
#include "maps/analysis.h"
#include "maps/export/mapexport.h"
#include "maps/mapjson.h"
#include "maptool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The help texts for the program, export, stats and route all take this through a %s, so one
// wording serves four places. It ends in its own newline, which is why the %s in those texts has
// none after it.
const char* const PASSAGE_RULE =
    "A boundary is a passage when both of its cells are listed and both of its\n"
    "side bytes are a door, an arch or open.\n";

// The caller picks the stream: standard output when help was asked for, standard error when the
// command is missing and the text stands in for an error message.
void main_help(FILE* to) {
    fprintf(to,
            "usage: corrix-map COMMAND ...\n"
            "Maps of corrix maze files for other programs, paper and the web.\n"
            "\n"
            "Commands:\n"
            "  export IN.dat OUT [options]  draw or convert: OUT.svg, .pdf, .png, .dd2vtt,\n"
            "                               .uvtt (Universal VTT) or .json\n"
            "  stats IN.dat [--json]        count cells, sides, passages, dead ends, ...\n"
            "  route IN.dat X1,Y1 X2,Y2     the shortest route between two cells\n"
            "  carve --seed=A[..B] -nN --out=DIR [options]\n"
            "                               carve one maze per seed, as corrix does\n"
            "\n"
            "Each command takes --help. --version prints the version.\n"
            "\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            PASSAGE_RULE);
}

// The text is a printf format, so its arguments must keep the order of its placeholders:
// DEFAULT_PPG and IMAGE_LIMIT for the two %d, then the passage rule for the %s. A literal percent
// sign added here has to be doubled.
void export_help(FILE* to) {
    fprintf(to,
            "usage: corrix-map export IN.dat OUT [options]\n"
            "Draws or converts the maze in IN.dat; the format comes from OUT's extension:\n"
            "  .svg .pdf .png   the plan as a picture\n"
            "  .dd2vtt .uvtt    Universal VTT: picture, walls and doors (Foundry, MapTool,\n"
            "                   Owlbear Rodeo, Roll20)\n"
            "  .json            grid size, every listed cell with its sides by name, and the\n"
            "                   statistics\n"
            "\n"
            "Options:\n"
            "  --style=print    white paper, black walls, door and arch symbols, a faint\n"
            "                   cell grid (the default)\n"
            "  --style=screen   the plan view's own colours and marks (pixel for pixel\n"
            "                   at --ppg=10)\n"
            "  --no-grid        leave the print style's cell grid out\n"
            "  --ppg=N          pixels per cell for PNG and the VTT picture (default %d);\n"
            "                   a picture may be at most %d pixels wide and high\n"
            "  --whole          the whole 60 x 45 grid, not just the listed cells and a\n"
            "                   margin of one cell\n"
            "  --route=X1,Y1:X2,Y2  draw the shortest route between the two cells\n"
            "  --route=longest  draw the longest of all shortest routes\n"
            "  --paper=a4|letter  PDF sheet size (default a4)\n"
            "  --cell=LENGTH    PDF at this length a cell (1in, 25mm, 2.5cm, 18pt), tiled\n"
            "                   over as many sheets as it needs, with crop marks, half a\n"
            "                   cell of overlap and a label such as \"B2 of 3 x 2\"; without\n"
            "                   it the map is fitted to one sheet; a tiled PDF begins\n"
            "                   with an assembly sheet and leaves out the sheets that\n"
            "                   hold nothing of the maze\n"
            "  --sheets=CxR     PDF tiled over at most C x R sheets, at the largest length\n"
            "                   a cell that fits\n"
            "  --start=X,Y --exit=X,Y  mark a start (a disc) and an exit (a ring); a route\n"
            "                   marks its own ends\n"
            "  --labels=FILE    lines \"X,Y TEXT\" put TEXT in that cell (# starts a comment);\n"
            "                   a text that would be set smaller than a third of a cell\n"
            "                   goes to the key beside the map, its number in the cell\n"
            "  --key            a room key: every label a number in its cell, the texts\n"
            "                   listed beside the map (a tiled PDF: on sheets of its own)\n"
            "  --player         the players' copy: no labels, numbers, route or key\n"
            "  --number=dead-ends|junctions  number those cells 1, 2, ... row by row\n"
            "  --legend         a key beside the map, with a scale bar when the length of\n"
            "                   a cell is known (--cell, --sheets)\n"
            "  --puzzle         a sheet to solve: the maze as large as the page allows under\n"
            "                   a title, the entrance and exit as gaps in the outline with\n"
            "                   an arrow in and out, at the ends of the longest route\n"
            "                   between cells on the outline (or --start, --exit); a PDF\n"
            "                   has a second sheet with the solution drawn\n"
            "  --puzzle=solution  SVG and PNG: the solution's sheet\n"
            "  --title=TEXT     the puzzle's title (default: IN's file name)\n"
            "  --no-solution    a puzzle PDF without the solution's sheet\n"
            "\n"
            "A listed cell's unset side is drawn as a wall and a side byte of 5..255 as\n"
            "nothing, as the plan view draws them. In the VTT file the outline of the floor\n"
            "is always a wall unless it is a door; arches and open sides are gaps.\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            DEFAULT_PPG, IMAGE_LIMIT, PASSAGE_RULE);
}

void stats_help(FILE* to) {
    fprintf(to,
            "usage: corrix-map stats IN.dat [--json]\n"
            "Counts what the maze holds: listed and occupied cells, the listed cells' sides\n"
            "by code, boundaries between two listed cells whose two bytes disagree, passages,\n"
            "dead ends (one passage), junctions (three or more), regions (cells joined by\n"
            "passages), loops (passages - cells + regions), the longest shortest route and\n"
            "the share of the grid in use. --json writes them as JSON.\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            PASSAGE_RULE);
}

void route_help(FILE* to) {
    fprintf(to,
            "usage: corrix-map route IN.dat X1,Y1 X2,Y2\n"
            "Prints the shortest route from cell X1,Y1 to cell X2,Y2 (column, row), one\n"
            "\"X,Y\" a line, and then its length. Exit code 1 when there is none.\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            PASSAGE_RULE);
}

// What does not go with a puzzle, or goes only with one: the message, or null.
const char* puzzle_conflict(const ExportOptions& o, Format format) {
    // Without a puzzle only the two options that depend on one can be in conflict. When both are
    // given, --no-solution is the one named.
    if (o.puzzle == PUZZLE_NONE) {
        if (o.no_solution) {
            return "--no-solution goes with --puzzle";
        }
        return o.title != nullptr ? "--title goes with --puzzle" : nullptr;
    }
    // The format is settled first, since the two tests after this one rely on it: past this point
    // anything that is not a PDF is SVG or PNG.
    if (format != FORMAT_PDF && format != FORMAT_SVG && format != FORMAT_PNG) {
        return "--puzzle draws SVG, PNG or PDF";
    }
    if (format == FORMAT_PDF && o.puzzle == PUZZLE_SOLUTION) {
        return "--puzzle=solution is for SVG and PNG (a PDF holds both sheets: --puzzle)";
    }
    if (format != FORMAT_PDF && o.no_solution) {
        return "--no-solution is for a PDF (SVG and PNG draw one sheet)";
    }
    // Each row works out from the parsed options whether one was given, so a row holds only while
    // the option's unset value fails its test: zero or less for lengths and sheet counts, null for
    // the labels file, NUMBER_NONE for numbering. The first true row in table order is reported,
    // whatever the order on the command line. Options that may go with a puzzle, such as --start,
    // --exit and --style, have no row; a new option that may not needs one.
    const struct {
        bool given;
        const char* says;
    } others[] = {
        {o.route || o.longest, "--route does not go with --puzzle (its solution is the route)"},
        {o.whole != 0, "--whole does not go with --puzzle"},
        {o.cell > 0, "--cell does not go with --puzzle"},
        {o.key.sheets_across > 0, "--sheets does not go with --puzzle"},
        {o.key.legend != 0, "--legend does not go with --puzzle"},
        {o.key.labels_file != nullptr, "--labels does not go with --puzzle"},
        {o.key.numbering != NUMBER_NONE, "--number does not go with --puzzle"},
        {o.key.room_key != 0, "--key does not go with --puzzle"},
        {o.key.player != 0, "--player does not go with --puzzle"},
    };
    for (const auto& other : others) {
        if (other.given) {
            return other.says;
        }
    }
    return nullptr;
}

// Works in three stages: read every argument into the options, check the combinations that need
// the whole command line, then load the maze and write the output. Arguments start after the
// command's name. A repeated option overwrites the earlier value, so the last one counts.
int export_command(int argc, char** argv, MapWork* w) {
    ExportOptions o;
    // Receives the message from map_key_option when it turns down a value.
    std::string why;
    const char* files[2] = {nullptr, nullptr};
    int16_t file_count = 0;
    // Needed because the sheet size cannot tell whether --paper was given: --paper=a4 asks for the
    // size that is the default anyway.
    bool paper_given = false;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* v = nullptr;
        // Help ends the command at once, but arguments are read from left to right, so a bad one
        // before --help is still reported as an error.
        if (strcmp(a, "--help") == 0) {
            export_help(stdout);
            return 0;
        } else if ((v = option_value(a, "--style")) != nullptr) {
            if (strcmp(v, "print") == 0) {
                o.style = STYLE_PRINT;
            } else if (strcmp(v, "screen") == 0) {
                o.style = STYLE_SCREEN;
            } else {
                return usage_error("export ", "bad value '%s' for --style (print or screen)", v);
            }
        } else if (strcmp(a, "--no-grid") == 0) {
            o.grid = 0;
        } else if (strcmp(a, "--whole") == 0) {
            // Code that reads this flag has to test for non-zero, as puzzle_conflict does, and not
            // compare it with 1.
            o.whole = -1;
        } else if ((v = option_value(a, "--ppg")) != nullptr) {
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so a value left by
            // an earlier call would look like an overflow below.
            errno = 0;
            long n = strtol(v, &end, 10);
            // The test on the first character turns away what strtol would accept, leading spaces
            // and a sign, so "+12" and " 12" fail as well as an empty value. "12x" fails because
            // end stops at the x, and "0" because at least one pixel is needed.
            if (v[0] < '0' || v[0] > '9' || end == v || *end != '\0' || n < 1) {
                return usage_error(
                    "export ", "bad value '%s' for --ppg (a whole number of pixels, 1 or more)", v);
            }
            // A number too large for long comes back from strtol as the largest long with errno
            // set. It passes the test above and gets the message about the limit here, not the one
            // about a whole number.
            if (errno != 0 || n > IMAGE_LIMIT) {
                return usage_error("export ",
                                   "bad value '%s' for --ppg (the limit is %d pixels a side)", v,
                                   IMAGE_LIMIT);
            }
            // The cast loses nothing, as n is now between 1 and IMAGE_LIMIT.
            o.ppg = static_cast<int32_t>(n);
        } else if ((v = option_value(a, "--route")) != nullptr) {
            if (strcmp(v, "longest") == 0) {
                // The two forms of --route exclude each other, so each branch clears the other's
                // flag and the later option on the command line wins.
                o.longest = true;
                o.route = false;
            } else {
                std::string text(v);
                // Splits at the first colon: "3,4:10,12" has it at index 3 and gives "3,4" and
                // "10,12". With nothing after the colon the second part is an empty string, which
                // substr allows, and it is left to map_parse_cell to judge.
                size_t colon = text.find(':');
                if (colon == std::string::npos ||
                    !map_parse_cell(text.substr(0, colon).c_str(), &o.route_from) ||
                    !map_parse_cell(text.substr(colon + 1).c_str(), &o.route_to)) {
                    return usage_error("export ",
                                       "bad value '%s' for --route (X1,Y1:X2,Y2 with %s, or "
                                       "longest)",
                                       v, MAP_CELL_BOUNDS);
                }
                o.route = true;
                o.longest = false;
            }
        } else if ((v = option_value(a, "--paper")) != nullptr) {
            paper_given = true;
            if (strcmp(v, "a4") == 0) {
                // Sizes are in points, 72 to the inch: A4 is 210 x 297 mm, and 210 / 25.4 * 72
                // gives 595.2756. Letter below is 8.5 x 11 inches, so 612 x 792.
                o.paper_width = 595.2756;
                o.paper_height = 841.8898;
            } else if (strcmp(v, "letter") == 0) {
                o.paper_width = 612.0;
                o.paper_height = 792.0;
            } else {
                return usage_error("export ", "bad value '%s' for --paper (a4 or letter)", v);
            }
        } else if ((v = option_value(a, "--cell")) != nullptr) {
            if (!parse_length(v, &o.cell)) {
                return usage_error("export ",
                                   "bad value '%s' for --cell (a length such as 1in, 25mm, "
                                   "2.5cm or 18pt)",
                                   v);
            }
        } else if (strcmp(a, "--puzzle") == 0) {
            // The bare option and the form with a value write the same field, so of --puzzle and
            // --puzzle=solution the last one given decides.
            o.puzzle = PUZZLE_SHEET;
        } else if ((v = option_value(a, "--puzzle")) != nullptr) {
            if (strcmp(v, "solution") != 0) {
                return usage_error("export ", "bad value '%s' for --puzzle (solution, or none)", v);
            }
            o.puzzle = PUZZLE_SOLUTION;
        } else if (strcmp(a, "--no-solution") == 0) {
            o.no_solution = true;
        } else if ((v = option_value(a, "--title")) != nullptr) {
            // Only the pointer is kept. It points into the argument strings, which last as long as
            // the program runs.
            o.title = v;
        } else if (int16_t keyed = map_key_option(a, &o.key, &why); keyed != 0) {
            // The result has three meanings: zero, the argument is not one of the key options and
            // the chain goes on; positive, it is one but its value is bad; negative, it has been
            // stored in o.key. The call has to stand before the unknown option test, which would
            // otherwise refuse these options.
            if (keyed > 0) {
                // The message goes in as an argument and not as the format, so a percent sign in
                // it is printed as it is.
                return usage_error("export ", "%s", why.c_str());
            }
        } else if (a[0] == '-' && a[1] != '\0') {
            // A lone "-" does not get here: the test asks for a second character, so "-" counts as
            // a file name.
            return usage_error("export ", "unknown option '%s'", a);
        } else if (file_count < 2) {
            // The first name is the input and the second the output; file_count is both the next
            // free slot and the number found.
            files[file_count++] = a;
        } else {
            return usage_error("export ", "one input and one output file only, not '%s'", a);
        }
    }
    if (file_count < 2) {
        return usage_error("export ", "%s", "export needs IN.dat and OUT");
    }
    // This can only be checked after the loop, since the two options may come in either order.
    if (o.key.sheets_across > 0 && o.cell > 0) {
        return usage_error("export ", "%s", "--sheets and --cell both set the length of a cell");
    }
    Format format = map_format_of(files[1]);
    if (format == FORMAT_UNKNOWN) {
        return usage_error("export ",
                           "unknown output format '%s' (use .svg, .pdf, .png, .dd2vtt, .uvtt or "
                           ".json)",
                           files[1]);
    }
    // Sheets of paper are the PDF's alone: asked of another format they would be passed over.
    if (format != FORMAT_PDF && (paper_given || o.key.sheets_across > 0)) {
        // When both were given with another format, --paper is the one named.
        return usage_error("export ", "%s is for a PDF, not %s",
                           paper_given ? "--paper" : "--sheets", files[1]);
    }
    // Runs once the format is known, because some conflicts depend on it, and before the maze is
    // loaded, so a bad combination is reported even if the input file is bad too.
    if (const char* conflict = puzzle_conflict(o, format); conflict != nullptr) {
        return usage_error("export ", "%s", conflict);
    }
    // Fills the shared maze in w. A result other than zero is already an exit code and is passed
    // on unchanged.
    int loaded = map_tool_load(files[0], &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    return map_write_export(w, files[0], files[1], format, o);
}

// Prints the figures that map_stats has filled in; nothing is counted here.
void print_stats(const MapStats* s) {
    printf("listed cells       %d\n", s->listed);
    printf("occupied cells     %d\n", s->occupied);
    printf("sides              wall %d, door %d, arch %d, open %d, unset %d, other %d\n",
           s->sides_wall, s->sides_door, s->sides_arch, s->sides_open, s->sides_unset,
           s->sides_other);
    printf("disagreeing        %d\n", s->disagreeing);
    printf("passages           %d\n", s->passages);
    printf("dead ends          %d\n", s->dead_ends);
    printf("junctions          %d\n", s->junctions);
    printf("regions            %d\n", s->regions);
    // Passages minus cells plus regions: four cells in a square joined all round have 4 passages
    // and 1 region, so 4 - 4 + 1 = 1 loop.
    printf("loops              %d\n", s->loops);
    // A negative length means there is no longest route and its end cells mean nothing, so the
    // line is left out. A length of 0 is still printed.
    if (s->longest >= 0) {
        printf("longest route      %d steps, %d,%d to %d,%d\n", s->longest, s->longest_from.x,
               s->longest_from.y, s->longest_to.x, s->longest_to.y);
    }
    // The share is printed without scaling, so it has to be a percentage already: 12.5 shows as
    // 12.50%.
    printf("share of the grid  %.2f%%\n", s->share);
}

// Takes one file name and an optional --json in any order. The maze goes into w->maze, map_stats
// turns it into w->stats, and both forms of output read that one record.
int stats_command(int argc, char** argv, MapWork* w) {
    bool json = false;
    const char* in = nullptr;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) {
            stats_help(stdout);
            return 0;
        } else if (strcmp(a, "--json") == 0) {
            json = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usage_error("stats ", "unknown option '%s'", a);
        } else if (in == nullptr) {
            in = a;
        } else {
            return usage_error("stats ", "one input file only, not '%s'", a);
        }
    }
    if (in == nullptr) {
        return usage_error("stats ", "%s", "stats needs IN.dat");
    }
    int loaded = map_tool_load(in, &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    // Needs the maze loaded just above.
    map_stats(&w->maze, &w->stats);
    if (json) {
        std::string text = map_stats_json(&w->stats);
        // The result is not checked here: a failed write leaves the error flag set on stdout, and
        // main tests that before the program ends.
        fwrite(text.data(), 1, text.size(), stdout);
    } else {
        print_stats(&w->stats);
    }
    return 0;
}

// Expects three words in a fixed order, the file and then the two cells. The route itself is found
// by map_route and left in w->route for printing.
int route_command(int argc, char** argv, MapWork* w) {
    const char* words[3] = {nullptr, nullptr, nullptr};
    int16_t count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) {
            route_help(stdout);
            return 0;
        } else if (a[0] == '-' && a[1] != '\0' && !(a[1] >= '0' && a[1] <= '9')) {
            // A dash followed by a digit is let through as a word, so a mistyped cell such as
            // "-1,4" reaches the cell check and its message about the bounds, not this one.
            return usage_error("route ", "unknown option '%s'", a);
        } else if (count < 3) {
            words[count++] = a;
        } else {
            return usage_error("route ", "one input file and two cells only, not '%s'", a);
        }
    }
    if (count < 3) {
        return usage_error("route ", "%s", "route needs IN.dat X1,Y1 X2,Y2");
    }
    MapCell from;
    MapCell to;
    // Slot 0 is the file, so the cells are words 1 and 2. They are read before the file is loaded,
    // so a bad cell is reported first.
    for (int16_t k = 1; k <= 2; k++) {
        if (!map_parse_cell(words[k], k == 1 ? &from : &to)) {
            return usage_error("route ", "bad cell '%s' (X,Y with %s)", words[k], MAP_CELL_BOUNDS);
        }
    }
    int loaded = map_tool_load(words[0], &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    if (!map_route(&w->maze, from, to, &w->route)) {
        // The reason is looked up only after the search has failed. If neither cell is listed,
        // only the first is named; if both are, the text stays empty, and the passages simply do
        // not join them.
        const char* why = "";
        if (!map_listed(&w->maze, from.x, from.y)) {
            why = " (the first cell is not listed)";
        } else if (!map_listed(&w->maze, to.x, to.y)) {
            why = " (the second cell is not listed)";
        }
        fprintf(stderr, "corrix-map: %s: no route from %d,%d to %d,%d%s\n", words[0], from.x,
                from.y, to.x, to.y, why);
        // The maze was read without trouble, yet the exit code is not zero, so a script can tell
        // that there is no route.
        return EXIT_BAD_INPUT;
    }
    // The length counts steps, not cells, hence the <=: a route of 3 steps prints 4 cells. The
    // grid of 60 x 45 has 2700 cells, so a shortest route has at most 2699 steps and k cannot
    // overflow.
    for (int16_t k = 0; k <= w->route.length; k++) {
        printf("%d,%d\n", w->route.cells[k].x, w->route.cells[k].y);
    }
    printf("length %d\n", w->route.length);
    return 0;
}

// Picks the command and returns its exit code. Commands return and do not call exit, because main
// still has to check standard output after them.
int run_command(int argc, char** argv) {
    if (argc < 2) {
        main_help(stderr);
        return EXIT_USAGE;
    }
    const char* command = argv[1];
    // Answered before any working memory is set up. Help asked for this way is a success and goes
    // to standard output, unlike the call with no command above.
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 ||
        strcmp(command, "help") == 0) {
        main_help(stdout);
        return 0;
    }
    if (strcmp(command, "--version") == 0) {
        printf("corrix-map %s\n", CORRIX_VERSION);
        return 0;
    }
    // One work area holds the maze, the statistics and the route for the whole run. The unique_ptr
    // keeps ownership and frees it on every return below; the commands only borrow the pointer.
    std::unique_ptr<MapWork> work(new MapWork);
    if (strcmp(command, "export") == 0) {
        // Drops the program's name and the command, so the command's own first argument is argv[0]
        // there. The count cannot go negative, as argc is at least 2 by now.
        return export_command(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "stats") == 0) {
        return stats_command(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "route") == 0) {
        return route_command(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "carve") == 0) {
        // The batch carver is not handed the work area; it gets only its arguments.
        return map_carve_command(argc - 2, argv + 2);
    }
    fprintf(stderr, "corrix-map: unknown command '%s' (see corrix-map --help)\n", command);
    return EXIT_USAGE;
}

} // namespace

// What goes to standard output (statistics, a route, the kept seeds of a batch) may go to a
// file: one that cannot be written to the end (a full disk) is a failure like any other.
int main(int argc, char** argv) {
    int status = run_command(argc, argv);
    // Standard output is buffered, so a full disk may show only when the rest is flushed. The
    // ferror test is needed as well: it catches a write that failed earlier even if this last
    // flush succeeds.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        // Saved before fprintf, which may change errno. A set error flag does not guarantee that
        // errno still holds a code, so a general input/output error stands in for zero.
        int error = errno != 0 ? errno : EIO;
        fprintf(stderr, "corrix-map: cannot write the standard output: %s\n", strerror(error));
        // A command that had already failed keeps its own exit code; only a success is turned into
        // a failure here.
        return status != 0 ? status : EXIT_BAD_INPUT;
    }
    return status;
}
