// corrix-map: maps that leave corrix. Exports a maze file as SVG, PDF or PNG pictures,
// Universal VTT files or JSON; counts what it holds; finds shortest routes; and carves mazes
// in batches with the program's own model and carver.
#include "maps/analysis.h"
#include "maps/cairo/mappaint.h"
#include "maps/drawing.h"
#include "maps/mapjson.h"
#include "maps/mapmaze.h"
#include "maps/mapoutput.h"
#include "maps/vtt.h"
#include "maptool.h"

#include "files/mazefile.h"
#include "model/maze.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t IMAGE_LIMIT = 16384; // pixels a side

const char* const PASSAGE_RULE =
    "A boundary is a passage when both of its cells are listed and both of its\n"
    "side bytes are a door, an arch or open.\n";

void mainhelp(FILE* to) {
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

void exporthelp(FILE* to) {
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
            "                   it the map is fitted to one sheet\n"
            "\n"
            "A listed cell's unset side is drawn as a wall and a side byte of 5..255 as\n"
            "nothing, as the plan view draws them. In the VTT file the outline of the floor\n"
            "is always a wall unless it is a door; arches and open sides are gaps.\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            DEFAULT_PPG, IMAGE_LIMIT, PASSAGE_RULE);
}

void statshelp(FILE* to) {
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

void routehelp(FILE* to) {
    fprintf(to,
            "usage: corrix-map route IN.dat X1,Y1 X2,Y2\n"
            "Prints the shortest route from cell X1,Y1 to cell X2,Y2 (column, row), one\n"
            "\"X,Y\" a line, and then its length. Exit code 1 when there is none.\n"
            "%s"
            "\n"
            "See corrix-map(1).\n",
            PASSAGE_RULE);
}

bool endswith(const char* name, const char* tail) {
    size_t n = strlen(name);
    size_t t = strlen(tail);
    return n >= t && strcasecmp(name + n - t, tail) == 0;
}

// "--name=value": the value when arg is that option, else null.
const char* optionvalue(const char* arg, const char* name) {
    size_t n = strlen(name);
    if (strncmp(arg, name, n) == 0 && arg[n] == '=') {
        return arg + n + 1;
    }
    return nullptr;
}

bool parsecell(const char* text, MapCell* cell) {
    char* end = nullptr;
    errno = 0;
    long x = strtol(text, &end, 10);
    if (end == text || *end != ',' || errno != 0) {
        return false;
    }
    const char* second = end + 1;
    long y = strtol(second, &end, 10);
    if (end == second || *end != '\0' || errno != 0) {
        return false;
    }
    if (x < 0 || x >= GRID_COLUMNS || y < 0 || y >= GRID_ROWS) {
        return false;
    }
    *cell = MapCell{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return true;
}

// A PDF cell length in points: a number and a unit.
bool parselength(const char* text, double* points) {
    char* end = nullptr;
    errno = 0;
    double value = strtod(text, &end);
    if (end == text || errno != 0 || !std::isfinite(value) || value <= 0) {
        return false;
    }
    if (strcmp(end, "in") == 0) {
        *points = value * 72.0;
    } else if (strcmp(end, "mm") == 0) {
        *points = value * 72.0 / 25.4;
    } else if (strcmp(end, "cm") == 0) {
        *points = value * 72.0 / 2.54;
    } else if (strcmp(end, "pt") == 0) {
        *points = value;
    } else {
        return false;
    }
    return true;
}

} // namespace

Format map_format_of(const char* name) {
    if (endswith(name, ".svg")) {
        return FORMAT_SVG;
    }
    if (endswith(name, ".pdf")) {
        return FORMAT_PDF;
    }
    if (endswith(name, ".png")) {
        return FORMAT_PNG;
    }
    if (endswith(name, ".dd2vtt") || endswith(name, ".uvtt")) {
        return FORMAT_VTT;
    }
    if (endswith(name, ".json")) {
        return FORMAT_JSON;
    }
    return FORMAT_UNKNOWN;
}

namespace {

__attribute__((format(printf, 2, 3))) int usageerror(const char* command, const char* format, ...) {
    fprintf(stderr, "corrix-map: ");
    va_list values;
    va_start(values, format);
    vfprintf(stderr, format, values);
    va_end(values);
    fprintf(stderr, " (see corrix-map %s--help)\n", command);
    return EXIT_USAGE;
}

} // namespace

int map_write_export(MapWork* w, const char* in, const char* out, Format format,
                     const ExportOptions& o) {
    MapFrame frame;
    map_frame(&w->maze, o.whole, &frame);
    const MapRoute* route = nullptr;
    if (o.route || o.longest) {
        MapCell from = o.route_from;
        MapCell to = o.route_to;
        if (o.longest) {
            map_stats(&w->maze, &w->stats);
            from = w->stats.longest_from;
            to = w->stats.longest_to;
        }
        if (!map_route(&w->maze, from, to, &w->route)) {
            fprintf(stderr, "corrix-map: %s: no route from %d,%d to %d,%d\n", in, from.x, from.y,
                    to.x, to.y);
            return EXIT_BAD_INPUT;
        }
        route = &w->route;
    }
    if (format == FORMAT_PNG || format == FORMAT_VTT) {
        int64_t width = static_cast<int64_t>(frame.columns) * o.ppg;
        int64_t height = static_cast<int64_t>(frame.rows) * o.ppg;
        if (width > IMAGE_LIMIT || height > IMAGE_LIMIT) {
            fprintf(stderr,
                    "corrix-map: --ppg=%d makes a picture of %lld x %lld pixels; the limit is "
                    "%d pixels a side\n",
                    o.ppg, static_cast<long long>(width), static_cast<long long>(height),
                    IMAGE_LIMIT);
            return EXIT_USAGE;
        }
    }
    MapDrawOptions draw{o.style, o.grid, route};
    if (format == FORMAT_VTT) {
        // The VTT picture is always the print style.
        draw.style = STYLE_PRINT;
    }
    if (format != FORMAT_JSON) {
        map_draw(&w->maze, &frame, &draw, &w->drawing);
    }
    MapPdfOptions pdf{o.paper_width, o.paper_height, o.cell};
    if (format == FORMAT_PDF) {
        MapSheets sheets;
        if (!map_pdf_sheets(&w->drawing, &pdf, &sheets)) {
            fprintf(stderr, "corrix-map: --cell: one cell does not fit on a sheet\n");
            return EXIT_USAGE;
        }
    }

    MapOutput output;
    if (!map_output_open(&output, out)) {
        fprintf(stderr, "corrix-map: cannot write %s: %s\n", out, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    if (!o.sync_each) {
        map_output_defer_sync(&output);
    }
    bool ok = true;
    switch (format) {
    case FORMAT_SVG:
        ok = map_write_svg(&w->drawing, o.ppg, output.stream);
        break;
    case FORMAT_PDF:
        ok = map_write_pdf(&w->drawing, &pdf, output.stream);
        break;
    case FORMAT_PNG:
        ok = map_write_png(&w->drawing, o.ppg, output.stream);
        break;
    case FORMAT_VTT: {
        map_vtt(&w->maze, &frame, &w->vtt);
        std::string image = map_png_base64(&w->drawing, o.ppg);
        ok = !image.empty();
        if (ok) {
            std::string text = map_vtt_json(&w->vtt, &frame, o.ppg, image.c_str());
            ok = fwrite(text.data(), 1, text.size(), output.stream) == text.size();
        }
        break;
    }
    default: {
        map_stats(&w->maze, &w->stats);
        std::string text = map_maze_json(&w->maze, &w->stats);
        ok = fwrite(text.data(), 1, text.size(), output.stream) == text.size();
        break;
    }
    }
    if (!ok) {
        int error = errno;
        map_output_abandon(&output);
        fprintf(stderr, "corrix-map: cannot write %s%s%s\n", out, error != 0 ? ": " : "",
                error != 0 ? strerror(error) : "");
        return EXIT_BAD_INPUT;
    }
    if (!map_output_commit(&output)) {
        fprintf(stderr, "corrix-map: cannot write %s: %s\n", out, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    return 0;
}

namespace {

int exportcommand(int argc, char** argv, MapWork* w) {
    ExportOptions o;
    const char* files[2] = {nullptr, nullptr};
    int16_t file_count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        const char* v = nullptr;
        if (strcmp(a, "--help") == 0) {
            exporthelp(stdout);
            return 0;
        } else if ((v = optionvalue(a, "--style")) != nullptr) {
            if (strcmp(v, "print") == 0) {
                o.style = STYLE_PRINT;
            } else if (strcmp(v, "screen") == 0) {
                o.style = STYLE_SCREEN;
            } else {
                return usageerror("export ", "bad value '%s' for --style (print or screen)", v);
            }
        } else if (strcmp(a, "--no-grid") == 0) {
            o.grid = 0;
        } else if (strcmp(a, "--whole") == 0) {
            o.whole = -1;
        } else if ((v = optionvalue(a, "--ppg")) != nullptr) {
            char* end = nullptr;
            errno = 0;
            long n = strtol(v, &end, 10);
            if (end == v || *end != '\0' || n < 1) {
                return usageerror(
                    "export ", "bad value '%s' for --ppg (a whole number of pixels, 1 or more)", v);
            }
            if (errno != 0 || n > IMAGE_LIMIT) {
                return usageerror("export ",
                                  "bad value '%s' for --ppg (the limit is %d pixels a side)", v,
                                  IMAGE_LIMIT);
            }
            o.ppg = static_cast<int32_t>(n);
        } else if ((v = optionvalue(a, "--route")) != nullptr) {
            if (strcmp(v, "longest") == 0) {
                o.longest = true;
                o.route = false;
            } else {
                std::string text(v);
                size_t colon = text.find(':');
                if (colon == std::string::npos ||
                    !parsecell(text.substr(0, colon).c_str(), &o.route_from) ||
                    !parsecell(text.substr(colon + 1).c_str(), &o.route_to)) {
                    return usageerror("export ",
                                      "bad value '%s' for --route (X1,Y1:X2,Y2 with columns "
                                      "0..59 and rows 0..44, or longest)",
                                      v);
                }
                o.route = true;
                o.longest = false;
            }
        } else if ((v = optionvalue(a, "--paper")) != nullptr) {
            if (strcmp(v, "a4") == 0) {
                o.paper_width = 595.2756;
                o.paper_height = 841.8898;
            } else if (strcmp(v, "letter") == 0) {
                o.paper_width = 612.0;
                o.paper_height = 792.0;
            } else {
                return usageerror("export ", "bad value '%s' for --paper (a4 or letter)", v);
            }
        } else if ((v = optionvalue(a, "--cell")) != nullptr) {
            if (!parselength(v, &o.cell)) {
                return usageerror("export ",
                                  "bad value '%s' for --cell (a length such as 1in, 25mm, "
                                  "2.5cm or 18pt)",
                                  v);
            }
        } else if (a[0] == '-' && a[1] != '\0') {
            return usageerror("export ", "unknown option '%s'", a);
        } else if (file_count < 2) {
            files[file_count++] = a;
        } else {
            return usageerror("export ", "one input and one output file only, not '%s'", a);
        }
    }
    if (file_count < 2) {
        return usageerror("export ", "%s", "export needs IN.dat and OUT");
    }
    Format format = map_format_of(files[1]);
    if (format == FORMAT_UNKNOWN) {
        return usageerror("export ",
                          "unknown output format '%s' (use .svg, .pdf, .png, .dd2vtt, .uvtt or "
                          ".json)",
                          files[1]);
    }
    int loaded = map_tool_load(files[0], &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    return map_write_export(w, files[0], files[1], format, o);
}

void printstats(const MapStats* s) {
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
    printf("loops              %d\n", s->loops);
    if (s->longest >= 0) {
        printf("longest route      %d steps, %d,%d to %d,%d\n", s->longest, s->longest_from.x,
               s->longest_from.y, s->longest_to.x, s->longest_to.y);
    }
    printf("share of the grid  %.2f%%\n", s->share);
}

int statscommand(int argc, char** argv, MapWork* w) {
    bool json = false;
    const char* in = nullptr;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) {
            statshelp(stdout);
            return 0;
        } else if (strcmp(a, "--json") == 0) {
            json = true;
        } else if (a[0] == '-' && a[1] != '\0') {
            return usageerror("stats ", "unknown option '%s'", a);
        } else if (in == nullptr) {
            in = a;
        } else {
            return usageerror("stats ", "one input file only, not '%s'", a);
        }
    }
    if (in == nullptr) {
        return usageerror("stats ", "%s", "stats needs IN.dat");
    }
    int loaded = map_tool_load(in, &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    map_stats(&w->maze, &w->stats);
    if (json) {
        std::string text = map_stats_json(&w->stats);
        fwrite(text.data(), 1, text.size(), stdout);
    } else {
        printstats(&w->stats);
    }
    return 0;
}

int routecommand(int argc, char** argv, MapWork* w) {
    const char* words[3] = {nullptr, nullptr, nullptr};
    int16_t count = 0;
    for (int i = 0; i < argc; i++) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0) {
            routehelp(stdout);
            return 0;
        } else if (a[0] == '-' && a[1] != '\0' && !(a[1] >= '0' && a[1] <= '9')) {
            return usageerror("route ", "unknown option '%s'", a);
        } else if (count < 3) {
            words[count++] = a;
        } else {
            return usageerror("route ", "one input file and two cells only, not '%s'", a);
        }
    }
    if (count < 3) {
        return usageerror("route ", "%s", "route needs IN.dat X1,Y1 X2,Y2");
    }
    MapCell from;
    MapCell to;
    for (int16_t k = 1; k <= 2; k++) {
        if (!parsecell(words[k], k == 1 ? &from : &to)) {
            return usageerror("route ", "bad cell '%s' (X,Y with columns 0..59 and rows 0..44)",
                              words[k]);
        }
    }
    int loaded = map_tool_load(words[0], &w->maze);
    if (loaded != 0) {
        return loaded;
    }
    if (!map_route(&w->maze, from, to, &w->route)) {
        const char* why = "";
        if (!map_listed(&w->maze, from.x, from.y)) {
            why = " (the first cell is not listed)";
        } else if (!map_listed(&w->maze, to.x, to.y)) {
            why = " (the second cell is not listed)";
        }
        fprintf(stderr, "corrix-map: %s: no route from %d,%d to %d,%d%s\n", words[0], from.x,
                from.y, to.x, to.y, why);
        return EXIT_BAD_INPUT;
    }
    for (int16_t k = 0; k <= w->route.length; k++) {
        printf("%d,%d\n", w->route.cells[k].x, w->route.cells[k].y);
    }
    printf("length %d\n", w->route.length);
    return 0;
}

} // namespace

int map_tool_load(const char* name, MapMaze* maze) {
    // The program's reader reports a file it cannot open on the text screen, which this
    // tool has not got: the file is tried here first, so that the message names the reason.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "corrix-map: cannot open %s: %s\n", name, strerror(errno));
        return EXIT_BAD_INPUT;
    }
    struct stat status;
    bool directory = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    close(fd);
    if (directory) {
        fprintf(stderr, "corrix-map: cannot open %s: it is a directory\n", name);
        return EXIT_BAD_INPUT;
    }
    maze_reset();
    if (!readnodes(name)) {
        fprintf(stderr, "corrix-map: cannot open %s\n", name);
        return EXIT_BAD_INPUT;
    }
    map_take(maze);
    if (maze->count == 0) {
        fprintf(stderr, "corrix-map: %s holds no listed cell\n", name);
        return EXIT_BAD_INPUT;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        mainhelp(stderr);
        return EXIT_USAGE;
    }
    const char* command = argv[1];
    if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0 ||
        strcmp(command, "help") == 0) {
        mainhelp(stdout);
        return 0;
    }
    if (strcmp(command, "--version") == 0) {
        printf("corrix-map %s\n", CORRIX_VERSION);
        return 0;
    }
    std::unique_ptr<MapWork> work(new MapWork);
    if (strcmp(command, "export") == 0) {
        return exportcommand(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "stats") == 0) {
        return statscommand(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "route") == 0) {
        return routecommand(argc - 2, argv + 2, work.get());
    }
    if (strcmp(command, "carve") == 0) {
        return map_carve_command(argc - 2, argv + 2);
    }
    fprintf(stderr, "corrix-map: unknown command '%s' (see corrix-map --help)\n", command);
    return EXIT_USAGE;
}
