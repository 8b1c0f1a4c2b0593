// The primitives of both picture styles. The screen style repeats drawplan's painting on a
// picture of its own, with the plan view's tables and colours: the dark grey field, the
// yellow floors, then every side of every listed cell in list order, later drawings over
// earlier ones; what lies off the 640 x 480 screen stays black, as on the screen. Over either
// style: the route, its end markers, the labels, and the legend beside the map.
#include "maps/drawing.h"

#include "display/planview.h"
#include "platform/pc/palette.h"
#include "platform/pc/vga.h"

#include "maps/vtt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The print style, in cells.
constexpr uint32_t PAPER = 0xFFFFFF;
constexpr uint32_t INK = 0x000000;
constexpr uint32_t GRID_INK = 0xD0D0D0;
constexpr uint32_t ROUTE_INK = 0xD02020;
constexpr double WALL_WIDTH = 2 * MAP_WALL_REACH;
constexpr double GRID_WIDTH = 0.02;
constexpr double DOOR_FROM = 0.25; // along the side
constexpr double DOOR_TO = 0.75;
constexpr double DOOR_DEPTH = 0.12; // each way across the side
constexpr double DOOR_LINE = 0.05;
constexpr double ARCH_FROM = 0.15;
constexpr double ARCH_TO = 0.85;
constexpr double JAMB_DEPTH = 0.18;
constexpr double JAMB_WIDTH = 0.06;
constexpr double ROUTE_WIDTH = 0.15;
constexpr uint32_t MARKER_INK = 0x107A3C;
constexpr double MARKER_RADIUS = 0.28;
constexpr double RING_WIDTH = 0.08;
// Labels: at most this high, and this wide (of the cell's width of 1).
constexpr double LABEL_HEIGHT = 0.42;
constexpr double LABEL_WIDTH = 0.86;
// In a cell that holds words beside its marker or the route, the words are set at most
// CROWDED_HEIGHT high in the room below them (or above), their middle that far from the
// cell's: a text's em reaches from 0.76 of its height above its baseline to 0.24 below, and
// the baseline lies TEXT_BASELINE below the middle, so the em keeps clear of the route's line
// across the middle and of the cell's edge. The marker there is smaller (its outer radius) and
// moved toward the other side, clear of the em.
constexpr double CROWDED_HEIGHT = 0.34;
constexpr double CROWDED_BELOW = 0.24;
constexpr double CROWDED_ABOVE = 0.29;
constexpr double CROWDED_MARKER = 0.18;
constexpr double CROWDED_MARKER_SHIFT = 0.12;
constexpr double CROWDED_GAP = 0.02; // around a patch under the words
// The room key: at least this many rows a column, more where the map is higher.
constexpr int16_t KEY_ROWS = 12;
// The legend, in cells: its distance from the map, its inner margin, a row, its words.
constexpr double LEGEND_GAP = 0.5;
constexpr double LEGEND_PAD = 0.3;
constexpr double LEGEND_ROW = 0.7;
constexpr double LEGEND_TEXT = 0.36;
constexpr double LEGEND_LINE = 0.03;
constexpr double SCALE_WIDTH = 0.05;
constexpr double SCALE_TICK = 0.1;

// The screen style: the route in light green over the plan's colours.
constexpr int16_t SCREEN_ROUTE_COLOR = 10;
constexpr double SCREEN_ROUTE_WIDTH = 0.2;
constexpr int16_t SCREEN_MARKER_COLOR = 13;        // light magenta
constexpr int16_t SCREEN_BACKGROUND = COLOR_BLACK; // what the mode switch leaves

uint32_t palette_colour(int16_t index) {
    const uint8_t* rgb = EGA_PALETTE[index & 0x0F];
    return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

void add(MapDrawing* d, uint8_t kind, uint8_t shape, uint8_t cap, uint32_t colour, double x1,
         double y1, double x2, double y2, double width) {
    if (d->count >= MAP_MAX_PRIMITIVES) {
        return;
    }
    d->items[d->count++] = MapPrimitive{shape, cap, kind, 0, colour, x1, y1, x2, y2, width};
}

// The screen style works in screen pixels; runs of pixels of one colour that the plan view
// sets one after another become one rectangle.
struct PixelPainter {
    MapDrawing* drawing;
    const MapFrame* frame;
    uint8_t kind; // of what is painted now
    // The open run, inclusive pixel bounds on the screen; none when colour < 0.
    int32_t colour;
    int32_t x1, y1, x2, y2;
};

void flush(PixelPainter* p) {
    if (p->colour < 0) {
        return;
    }
    // Screen pixel (x, y) is grid pixel (x - PLAN_LEFT, y - PLAN_TOP), a tenth of a cell.
    double left = (p->x1 - PLAN_LEFT) / static_cast<double>(CELL_SIZE) - p->frame->left;
    double top = (p->y1 - PLAN_TOP) / static_cast<double>(CELL_SIZE) - p->frame->top;
    double right = (p->x2 + 1 - PLAN_LEFT) / static_cast<double>(CELL_SIZE) - p->frame->left;
    double bottom = (p->y2 + 1 - PLAN_TOP) / static_cast<double>(CELL_SIZE) - p->frame->top;
    add(p->drawing, p->kind, SHAPE_RECT, CAP_BUTT, palette_colour(static_cast<int16_t>(p->colour)),
        left, top, right, bottom, 0.0);
    p->colour = -1;
}

// Paints the screen pixels x1..x2, y1..y2 (inclusive), clipped to the screen and the frame.
void paint(PixelPainter* p, int16_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t frame_x1 = PLAN_LEFT + CELL_SIZE * p->frame->left;
    int32_t frame_y1 = PLAN_TOP + CELL_SIZE * p->frame->top;
    int32_t frame_x2 = frame_x1 + CELL_SIZE * p->frame->columns - 1;
    int32_t frame_y2 = frame_y1 + CELL_SIZE * p->frame->rows - 1;
    x1 = std::max({x1, frame_x1, int32_t{0}});
    y1 = std::max({y1, frame_y1, int32_t{0}});
    x2 = std::min({x2, frame_x2, int32_t{SCREEN_WIDTH - 1}});
    y2 = std::min({y2, frame_y2, int32_t{SCREEN_HEIGHT - 1}});
    if (x1 > x2 || y1 > y2) {
        return;
    }
    if (p->colour == colour) {
        bool along_row = p->y1 == y1 && p->y2 == y2 && p->x2 + 1 == x1;
        bool along_column = p->x1 == x1 && p->x2 == x2 && p->y2 + 1 == y1;
        if (along_row) {
            p->x2 = x2;
            return;
        }
        if (along_column) {
            p->y2 = y2;
            return;
        }
    }
    flush(p);
    p->colour = colour;
    p->x1 = x1;
    p->y1 = y1;
    p->x2 = x2;
    p->y2 = y2;
}

void line(PixelPainter* p, int16_t colour, int32_t x, int32_t y, const PixelOffset* ends) {
    int32_t ax = x + ends[0].dx;
    int32_t ay = y + ends[0].dy;
    int32_t bx = x + ends[1].dx;
    int32_t by = y + ends[1].dy;
    paint(p, colour, ax < bx ? ax : bx, ay < by ? ay : by, ax < bx ? bx : ax, ay < by ? by : ay);
}

void draw_screen(const MapMaze* maze, const MapFrame* frame, MapDrawing* d) {
    PixelPainter p{d, frame, KIND_BACKGROUND, -1, 0, 0, 0, 0};
    // Everything first black, as the mode switch leaves the screen (and beyond its edges),
    // then the field.
    add(d, KIND_BACKGROUND, SHAPE_RECT, CAP_BUTT, palette_colour(SCREEN_BACKGROUND), 0.0, 0.0,
        d->width, d->height, 0.0);
    paint(&p, COLOR_DARK_GREY, PLAN_LEFT, PLAN_FIELD_TOP, SCREEN_WIDTH - 1, PLAN_FIELD_BOTTOM);
    flush(&p);
    p.kind = KIND_FLOOR;
    for (int16_t i = 0; i < maze->count; i++) {
        int32_t x0 = PLAN_LEFT + CELL_SIZE * maze->order[i].x;
        int32_t y0 = PLAN_TOP + CELL_SIZE * maze->order[i].y;
        paint(&p, COLOR_YELLOW, x0, y0, x0 + FLOOR_WIDTH - 1, y0 + FLOOR_HEIGHT - 1);
        flush(&p);
    }
    for (int16_t i = 0; i < maze->count; i++) {
        MapCell c = maze->order[i];
        int32_t x0 = PLAN_LEFT + CELL_SIZE * c.x;
        int32_t y0 = PLAN_TOP + CELL_SIZE * c.y;
        for (int16_t side = NORTH; side <= WEST; side++) {
            uint8_t code = maze->sides[c.x][c.y][side];
            if (code == SIDE_UNSET || code == SIDE_WALL || code == SIDE_DOOR || code == SIDE_ARCH) {
                p.kind = KIND_WALL;
                line(&p, COLOR_LIGHT_GREY, x0, y0, SIDE_LINES[side]);
                flush(&p);
            }
            p.kind = code == SIDE_DOOR ? KIND_DOOR : KIND_ARCH;
            if (code == SIDE_DOOR) {
                for (const PixelOffset& o : DoorPixels[side]) {
                    paint(&p, COLOR_LIGHT_BLUE, x0 + o.dx, y0 + o.dy, x0 + o.dx, y0 + o.dy);
                }
                flush(&p);
            } else if (code == SIDE_ARCH) {
                for (const PixelOffset& o : ArchPixels[side]) {
                    paint(&p, COLOR_RED, x0 + o.dx, y0 + o.dy, x0 + o.dx, y0 + o.dy);
                }
                flush(&p);
            }
        }
    }
}

// The grid's boundary lines: horizontal line y (0..45) at column x (0..59) lies between rows
// y - 1 and y; vertical line x (0..60) at row y (0..44) between columns x - 1 and x.
MapEdge boundary(const MapMaze* maze, bool horizontal, int16_t line, int16_t at) {
    return horizontal ? map_edge(maze, at, line, NORTH) : map_edge(maze, line, at, WEST);
}

// The kind a print picture draws a boundary as: the picture's own reading, or (sight) with
// every wall that a Universal VTT file has, the outline included.
int16_t drawn(MapEdge e, int16_t sight) {
    if (sight && map_vtt_kind(e) == EDGE_WALL) {
        return EDGE_WALL;
    }
    return e.kind;
}

// A straight piece along a boundary line, in frame cells: from a to b along the line at
// `at`; horizontal lines have y = at.
void piece(MapDrawing* d, uint8_t kind, bool horizontal, double at, double a, double b, uint8_t cap,
           uint32_t colour, double width) {
    if (horizontal) {
        add(d, kind, SHAPE_LINE, cap, colour, a, at, b, at, width);
    } else {
        add(d, kind, SHAPE_LINE, cap, colour, at, a, at, b, width);
    }
}

// The stretches of wall on one boundary of kind `kind`, from its start along the line: a
// whole wall, or the stubs beside a door or an arch. Returns how many (0..2).
int16_t wall_pieces(int16_t kind, double pieces[2][2]) {
    switch (kind) {
    case EDGE_WALL:
        pieces[0][0] = 0.0;
        pieces[0][1] = 1.0;
        return 1;
    case EDGE_DOOR:
        pieces[0][0] = 0.0;
        pieces[0][1] = DOOR_FROM;
        pieces[1][0] = DOOR_TO;
        pieces[1][1] = 1.0;
        return 2;
    case EDGE_ARCH:
        pieces[0][0] = 0.0;
        pieces[0][1] = ARCH_FROM;
        pieces[1][0] = ARCH_TO;
        pieces[1][1] = 1.0;
        return 2;
    default:
        return 0;
    }
}

// One stretch of wall from a to b (in frame cells along the line). Its square caps reach half
// the wall's width past each end, which closes the corners where walls meet; at the edge of
// an opening (an end between corners) the line stops short so that the cap ends there.
void wall_stretch(MapDrawing* d, bool horizontal, double at, double a, double b) {
    double from = a == std::floor(a) ? a : a + WALL_WIDTH / 2;
    double to = b == std::floor(b) ? b : b - WALL_WIDTH / 2;
    piece(d, KIND_WALL, horizontal, at, from, to, CAP_SQUARE, INK, WALL_WIDTH);
}

// The walls along one boundary line, each straight stretch one line: runs of walls and the
// stubs of the doors and arches between them, joined where they touch.
void wall_line(const MapMaze* maze, const MapFrame* f, MapDrawing* d, bool horizontal, int16_t line,
               int16_t sight) {
    int16_t length = horizontal ? GRID_COLUMNS : GRID_ROWS;
    double offset = horizontal ? f->left : f->top;
    double at = line - (horizontal ? f->top : f->left);
    double open_from = -1.0; // the start of the stretch being gathered; < 0: none
    double open_to = -1.0;
    for (int16_t k = 0; k < length; k++) {
        double pieces[2][2];
        int16_t count = wall_pieces(drawn(boundary(maze, horizontal, line, k), sight), pieces);
        for (int16_t n = 0; n < count; n++) {
            double a = k + pieces[n][0] - offset;
            double b = k + pieces[n][1] - offset;
            if (open_from >= -0.5 && open_to == a) {
                open_to = b;
                continue;
            }
            if (open_from >= -0.5) {
                wall_stretch(d, horizontal, at, open_from, open_to);
            }
            open_from = a;
            open_to = b;
        }
    }
    if (open_from >= -0.5) {
        wall_stretch(d, horizontal, at, open_from, open_to);
    }
}

// The faint cell grid: every boundary beside a listed cell, runs along each line as one line.
void grid_line(const MapMaze* maze, const MapFrame* f, MapDrawing* d, bool horizontal,
               int16_t line) {
    int16_t length = horizontal ? GRID_COLUMNS : GRID_ROWS;
    double offset = horizontal ? f->left : f->top;
    double at = line - (horizontal ? f->top : f->left);
    int16_t start = -1;
    for (int16_t k = 0; k <= length; k++) {
        bool on = k < length && boundary(maze, horizontal, line, k).kind != EDGE_NONE;
        if (on && start < 0) {
            start = k;
        } else if (!on && start >= 0) {
            piece(d, KIND_GRID, horizontal, at, start - offset, k - offset, CAP_BUTT, GRID_INK,
                  GRID_WIDTH);
            start = -1;
        }
    }
}

// The symbol of a door (a box across the boundary) or an arch (two jamb ticks) on the
// boundary that starts at `from` along the line at `at`; the wall stubs beside it are walls.
void symbol(MapDrawing* d, bool horizontal, double at, double from, int16_t kind) {
    if (kind == EDGE_DOOR) {
        double a = from + DOOR_FROM;
        double b = from + DOOR_TO;
        double c = at - DOOR_DEPTH;
        double e = at + DOOR_DEPTH;
        if (horizontal) {
            add(d, KIND_DOOR, SHAPE_RECT, CAP_BUTT, PAPER, a, c, b, e, 0.0);
            add(d, KIND_DOOR, SHAPE_FRAME, CAP_BUTT, INK, a, c, b, e, DOOR_LINE);
        } else {
            add(d, KIND_DOOR, SHAPE_RECT, CAP_BUTT, PAPER, c, a, e, b, 0.0);
            add(d, KIND_DOOR, SHAPE_FRAME, CAP_BUTT, INK, c, a, e, b, DOOR_LINE);
        }
        return;
    }
    for (double jamb : {from + ARCH_FROM, from + ARCH_TO}) {
        if (horizontal) {
            add(d, KIND_ARCH, SHAPE_LINE, CAP_BUTT, INK, jamb, at - JAMB_DEPTH, jamb,
                at + JAMB_DEPTH, JAMB_WIDTH);
        } else {
            add(d, KIND_ARCH, SHAPE_LINE, CAP_BUTT, INK, at - JAMB_DEPTH, jamb, at + JAMB_DEPTH,
                jamb, JAMB_WIDTH);
        }
    }
}

// Every door symbol of the map, then every arch symbol.
void symbols(const MapMaze* maze, const MapFrame* f, MapDrawing* d, int16_t kind, int16_t sight) {
    for (int16_t y = 0; y <= GRID_ROWS; y++) {
        for (int16_t x = 0; x < GRID_COLUMNS; x++) {
            if (drawn(boundary(maze, true, y, x), sight) == kind) {
                symbol(d, true, y - f->top, x - f->left, kind);
            }
        }
    }
    for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            if (drawn(boundary(maze, false, x, y), sight) == kind) {
                symbol(d, false, x - f->left, y - f->top, kind);
            }
        }
    }
}

void draw_print(const MapMaze* maze, const MapFrame* f, const MapDrawOptions* o, MapDrawing* d) {
    add(d, KIND_BACKGROUND, SHAPE_RECT, CAP_BUTT, PAPER, 0.0, 0.0, d->width, d->height, 0.0);
    // The floor: the listed cells, runs along each row as one rectangle.
    for (int16_t y = 0; y < GRID_ROWS; y++) {
        int16_t start = -1;
        for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
            bool on = x < GRID_COLUMNS && map_listed(maze, x, y);
            if (on && start < 0) {
                start = x;
            } else if (!on && start >= 0) {
                add(d, KIND_FLOOR, SHAPE_RECT, CAP_BUTT, PAPER, start - f->left, y - f->top,
                    x - f->left, y + 1 - f->top, 0.0);
                start = -1;
            }
        }
    }
    if (o->grid) {
        for (int16_t y = 0; y <= GRID_ROWS; y++) {
            grid_line(maze, f, d, true, y);
        }
        for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
            grid_line(maze, f, d, false, x);
        }
    }
    for (int16_t y = 0; y <= GRID_ROWS; y++) {
        wall_line(maze, f, d, true, y, o->sight_walls);
    }
    for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
        wall_line(maze, f, d, false, x, o->sight_walls);
    }
    symbols(maze, f, d, EDGE_DOOR, o->sight_walls);
    symbols(maze, f, d, EDGE_ARCH, o->sight_walls);
}

// The colours of the route, the markers and the words, by style.
struct Inks {
    uint32_t route;
    double route_width;
    uint32_t marker;
    uint32_t words;
    uint32_t legend_words;
    double legend_line; // the legend's frame: a plan pixel wide on the screen style
};

Inks inks_of(int16_t style) {
    if (style == STYLE_SCREEN) {
        return Inks{palette_colour(SCREEN_ROUTE_COLOR),  SCREEN_ROUTE_WIDTH,
                    palette_colour(SCREEN_MARKER_COLOR), palette_colour(COLOR_BLACK),
                    palette_colour(COLOR_WHITE),         1.0 / CELL_SIZE};
    }
    return Inks{ROUTE_INK, ROUTE_WIDTH, MARKER_INK, INK, INK, LEGEND_LINE};
}

// The route's steps, each a line from the centre of one cell to the next (a dot for a route
// of no step).
void draw_route(const MapRoute* route, const MapFrame* f, const Inks& inks, MapDrawing* d) {
    if (route == nullptr || route->length < 0) {
        return;
    }
    for (int16_t k = 0; k < route->length; k++) {
        MapCell a = route->cells[k];
        MapCell b = route->cells[k + 1];
        add(d, KIND_ROUTE, SHAPE_LINE, CAP_ROUND, inks.route, a.x - f->left + 0.5,
            a.y - f->top + 0.5, b.x - f->left + 0.5, b.y - f->top + 0.5, inks.route_width);
    }
    if (route->length == 0) {
        MapCell a = route->cells[0];
        add(d, KIND_ROUTE, SHAPE_LINE, CAP_ROUND, inks.route, a.x - f->left + 0.5,
            a.y - f->top + 0.5, a.x - f->left + 0.5, a.y - f->top + 0.5, inks.route_width);
    }
}

void start_marker(MapDrawing* d, double cx, double cy, uint32_t colour, bool small = false) {
    add(d, KIND_START, SHAPE_DISC, CAP_BUTT, colour, cx, cy, small ? CROWDED_MARKER : MARKER_RADIUS,
        0.0, 0.0);
}

void exit_marker(MapDrawing* d, double cx, double cy, uint32_t colour, bool small = false) {
    double width = small ? RING_WIDTH / 2 : RING_WIDTH;
    add(d, KIND_EXIT, SHAPE_RING, CAP_BUTT, colour, cx, cy,
        small ? CROWDED_MARKER - width / 2 : MARKER_RADIUS, 0.0, width);
}

bool same_cell(MapCell a, MapCell b) {
    return a.x == b.x && a.y == b.y;
}

// The number --number gave a cell; 0 when none.
int16_t number_of(const MapKey* key, MapCell c) {
    for (int16_t k = 0; k < key->number_count; k++) {
        if (same_cell(key->numbers[k].cell, c)) {
            return key->numbers[k].number;
        }
    }
    return 0;
}

// Whether a cell shows words: a label, or the number of one in the key, or its own number.
bool has_words(const MapKey* key, MapCell c) {
    if (key == nullptr) {
        return false;
    }
    for (int16_t k = 0; k < key->label_count; k++) {
        if (same_cell(key->labels[k].cell, c)) {
            return true;
        }
    }
    return number_of(key, c) > 0;
}

// The start disc in the route's first cell or the given start, the exit ring in the route's
// last cell or the given exit.
// Where the route leaves a cell toward its neighbour to the north and to the south.
void route_arms(const MapRoute* route, MapCell c, bool* north, bool* south) {
    *north = false;
    *south = false;
    if (route == nullptr || route->length < 0) {
        return;
    }
    for (int16_t k = 0; k <= route->length; k++) {
        if (!same_cell(route->cells[k], c)) {
            continue;
        }
        for (int16_t n : {static_cast<int16_t>(k - 1), static_cast<int16_t>(k + 1)}) {
            if (n >= 0 && n <= route->length && route->cells[n].x == c.x) {
                *north = *north || route->cells[n].y == c.y - 1;
                *south = *south || route->cells[n].y == c.y + 1;
            }
        }
    }
}

// Where a marker stands across its cell: in the middle, or, beside the cell's words, moved
// toward the side they leave free (a cell's height is 1).
double marker_y(const MapKey* key, const MapRoute* route, MapCell c) {
    if (!has_words(key, c)) {
        return 0.5;
    }
    bool north = false;
    bool south = false;
    route_arms(route, c, &north, &south);
    return south && !north ? 0.5 + CROWDED_MARKER_SHIFT : 0.5 - CROWDED_MARKER_SHIFT;
}

void draw_markers(const MapRoute* route, const MapKey* key, const MapFrame* f, const Inks& inks,
                  MapDrawing* d) {
    bool routed = route != nullptr && route->length >= 0;
    bool start = routed || (key != nullptr && key->start_given);
    bool exit = routed || (key != nullptr && key->exit_given);
    if (start) {
        MapCell c = routed ? route->cells[0] : key->start;
        start_marker(d, c.x - f->left + 0.5, c.y - f->top + marker_y(key, route, c), inks.marker,
                     has_words(key, c));
    }
    if (exit) {
        MapCell c = routed ? route->cells[route->length] : key->exit;
        exit_marker(d, c.x - f->left + 0.5, c.y - f->top + marker_y(key, route, c), inks.marker,
                    has_words(key, c));
    }
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
int32_t characters(const char* text) {
    int32_t n = 0;
    for (const char* p = text; *p != '\0'; p++) {
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// How wide a text of n characters is at height 1, as a painter's sans-serif font sets it on
// average; a painter that measures the real width shrinks the text further where needed.
constexpr double CHARACTER_WIDTH = 0.6;

// How far the common sans-serif face (DejaVu Sans, the usual default) moves on after each
// printable ASCII character, from the space to the tilde, in thousandths of the text's height.
constexpr int16_t ASCII_ADVANCES[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};

// The advance of one character beyond ASCII: the ideographs, syllables and full-width forms
// of East Asian scripts a whole em, pictographs more, any other letter that of a wide Latin
// capital.
double wide_advance(uint32_t code) {
    if ((code >= 0x1F000 && code <= 0x1FAFF) || (code >= 0x2600 && code <= 0x27BF)) {
        return 1.25;
    }
    bool east_asian = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    return east_asian ? 1.0 : 0.8;
}

// How wide UTF-8 text is at height 1 in that face, so that an SVG viewer, which cannot be
// asked to shrink a text to a width, gets one that fits where it is set.
double text_width(const char* text) {
    double width = 0.0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != '\0') {
        if (*p < 0x80) {
            width += *p >= 0x20 && *p < 0x7F ? ASCII_ADVANCES[*p - 0x20] / 1000.0 : 0.0;
            p++;
            continue;
        }
        int32_t more = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        uint32_t code = *p & (0x3F >> more);
        p++;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--, p++) {
            code = (code << 6) | (*p & 0x3F);
        }
        width += wide_advance(code);
    }
    return width;
}

void text(MapDrawing* d, uint8_t kind, uint8_t anchor, uint32_t colour, double x, double y,
          double height, double widest, const char* words) {
    if (d->text_count >= MAP_MAX_TEXTS || d->count >= MAP_MAX_PRIMITIVES) {
        return;
    }
    MapText& t = d->texts[d->text_count++];
    snprintf(t.text, sizeof t.text, "%s", words);
    add(d, kind, SHAPE_TEXT, anchor, colour, x, y, widest, 0.0, height);
}

// The words of a cell as high as fits the cell's width, centred in it; or, where the cell
// holds a marker or the route, in the room below them (above, where the route goes on south
// but not north). Where the route crosses that room too, the words lie on a patch of the
// ground's colour, so that the route's line does not run through them.
void cell_text(MapDrawing* d, const MapFrame* f, MapCell c, const char* words, uint32_t colour,
               uint32_t ground, int16_t crowded, const MapRoute* route) {
    double height = map_cell_text_height(words, crowded);
    double x = c.x - f->left + 0.5;
    double y = c.y - f->top + 0.5;
    if (crowded) {
        bool north = false;
        bool south = false;
        route_arms(route, c, &north, &south);
        y += south && !north ? -CROWDED_ABOVE : CROWDED_BELOW;
        if (north && south) {
            double half = std::fmin(LABEL_WIDTH, text_width(words) * height) / 2 + CROWDED_GAP;
            double baseline = y + TEXT_BASELINE * height;
            add(d, KIND_LABEL, SHAPE_RECT, CAP_BUTT, ground, x - half, baseline - 0.76 * height,
                x + half, baseline + 0.24 * height, 0.0);
        }
    }
    text(d, KIND_LABEL, TEXT_CENTRED, colour, x, y, height, LABEL_WIDTH, words);
}

// The labels set in their cells in the file's order, a cell's number before its label; then
// the numbers of the cells without such a label, in number order; then the numbers of the
// labels in the key whose cells have none of their own.
void draw_labels(const MapKey* key, const MapRoute* route, const MapFrame* f, const Inks& inks,
                 uint32_t ground, MapDrawing* d) {
    if (key == nullptr) {
        return;
    }
    auto crowded = [key, route](MapCell c) { return map_key_crowded(key, route, c); };
    auto set_in_cell = [key](MapCell c) {
        for (int16_t j = 0; j < key->label_count; j++) {
            if (same_cell(key->labels[j].cell, c) && !key->labels[j].keyed) {
                return true;
            }
        }
        return false;
    };
    char words[sizeof(MapText::text)];
    for (int16_t k = 0; k < key->label_count; k++) {
        const MapLabel& l = key->labels[k];
        if (l.keyed) {
            continue;
        }
        int16_t number = number_of(key, l.cell);
        if (number > 0) {
            snprintf(words, sizeof words, "%d %s", number, l.text);
        } else {
            snprintf(words, sizeof words, "%s", l.text);
        }
        cell_text(d, f, l.cell, words, inks.words, ground, crowded(l.cell), route);
    }
    for (int16_t k = 0; k < key->number_count; k++) {
        const MapNumber& n = key->numbers[k];
        if (!set_in_cell(n.cell)) {
            snprintf(words, sizeof words, "%d", n.number);
            cell_text(d, f, n.cell, words, inks.words, ground, crowded(n.cell), route);
        }
    }
    for (int16_t k = 0; k < key->entry_count; k++) {
        const MapLabel& l = key->labels[key->entries[k]];
        if (number_of(key, l.cell) == 0) {
            snprintf(words, sizeof words, "%d", l.keyed);
            cell_text(d, f, l.cell, words, inks.words, ground, crowded(l.cell), route);
        }
    }
}

// The room key: the labels' numbers and texts, a row each, in columns of `rows`.
struct KeyLayout {
    int16_t rows;
    int16_t columns;
    double column_width;
    double width;
    double height;
};

KeyLayout key_layout(const MapKey* key, const MapFrame* f) {
    KeyLayout k{KEY_ROWS, 0, 0.0, 0.0, 0.0};
    if (key == nullptr || key->entry_count == 0) {
        return k;
    }
    auto fitting =
        static_cast<int16_t>(std::floor((f->rows - 2 * LEGEND_GAP - 2 * LEGEND_PAD) / LEGEND_ROW));
    k.rows = std::max(KEY_ROWS, fitting);
    k.columns = static_cast<int16_t>((key->entry_count + k.rows - 1) / k.rows);
    k.rows = static_cast<int16_t>((key->entry_count + k.columns - 1) / k.columns);
    char words[sizeof(MapText::text)];
    for (int16_t e = 0; e < key->entry_count; e++) {
        const MapLabel& l = key->labels[key->entries[e]];
        snprintf(words, sizeof words, "%d %s", l.keyed, l.text);
        k.column_width = std::fmax(k.column_width, text_width(words) * LEGEND_TEXT + LEGEND_PAD);
    }
    k.width = LEGEND_PAD + k.columns * k.column_width;
    k.height = LEGEND_PAD + k.rows * LEGEND_ROW + LEGEND_PAD;
    return k;
}

void draw_key(const MapKey* key, const KeyLayout& k, double left, const Inks& inks, MapDrawing* d) {
    double top = LEGEND_GAP;
    d->key_x1 = left;
    d->key_y1 = top;
    d->key_x2 = left + k.width;
    d->key_y2 = top + k.height;
    d->key_entries = key->entry_count;
    d->key_rows = k.rows;
    d->key_columns = k.columns;
    d->key_row = LEGEND_ROW;
    d->key_column = k.column_width;
    add(d, KIND_KEY, SHAPE_FRAME, CAP_BUTT, inks.legend_words, left, top, left + k.width,
        top + k.height, inks.legend_line);
    char words[sizeof(MapText::text)];
    for (int16_t e = 0; e < key->entry_count; e++) {
        const MapLabel& l = key->labels[key->entries[e]];
        snprintf(words, sizeof words, "%d %s", l.keyed, l.text);
        double x = left + LEGEND_PAD + (e / d->key_rows) * d->key_column;
        double y = top + LEGEND_PAD + (e % d->key_rows + 0.5) * d->key_row;
        text(d, KIND_KEY, TEXT_LEFT, inks.legend_words, x, y, LEGEND_TEXT,
             k.column_width - LEGEND_PAD / 2, words);
    }
}

// The legend: a column of samples beside the map, each with its word, and the scale bar.
const char* const LEGEND_WORDS[] = {"wall", "door", "arch", "open", "route", "start", "exit"};
constexpr int16_t LEGEND_ENTRIES = 7;

double legend_width(const MapKey* key) {
    int32_t widest = 5; // "route", "start"
    std::string scale = std::string("1 cell = ") + key->scale;
    double words = LEGEND_TEXT * CHARACTER_WIDTH * widest;
    if (key->scale[0] != '\0') {
        words = std::fmax(words, LEGEND_TEXT * CHARACTER_WIDTH * characters(scale.c_str()));
    }
    return LEGEND_PAD + 1.0 + LEGEND_PAD + words + LEGEND_PAD;
}

double legend_height(const MapKey* key) {
    int16_t rows = static_cast<int16_t>(LEGEND_ENTRIES + (key->scale[0] != '\0' ? 1 : 0));
    return LEGEND_PAD + rows * LEGEND_ROW + LEGEND_PAD;
}

// A sample of one side of the screen style: the floor of a cell's top half, and the side
// along its top edge as the plan view draws it, with its door or arch mark from the plan
// view's tables, a pixel a tenth of a cell.
void screen_sample(MapDrawing* d, double x, double y, int16_t code) {
    auto pixel = [d, x, y](uint8_t kind, int16_t colour, double dx, double dy, double w, double h) {
        add(d, kind, SHAPE_RECT, CAP_BUTT, palette_colour(colour), x + dx / CELL_SIZE,
            y + dy / CELL_SIZE, x + (dx + w) / CELL_SIZE, y + (dy + h) / CELL_SIZE, 0.0);
    };
    pixel(KIND_FLOOR, COLOR_YELLOW, 0, 0, CELL_SIZE, CELL_SIZE / 2);
    if (code == SIDE_OPEN) {
        return;
    }
    pixel(KIND_WALL, COLOR_LIGHT_GREY, 0, 0, CELL_SIZE + 1, 1);
    if (code == SIDE_DOOR) {
        for (const PixelOffset& o : DoorPixels[NORTH]) {
            pixel(KIND_DOOR, COLOR_LIGHT_BLUE, o.dx, o.dy, 1, 1);
        }
    } else if (code == SIDE_ARCH) {
        for (const PixelOffset& o : ArchPixels[NORTH]) {
            pixel(KIND_ARCH, COLOR_RED, o.dx, o.dy, 1, 1);
        }
    }
}

void draw_legend(const MapKey* key, const MapDrawOptions* o, const MapFrame* f, const Inks& inks,
                 MapDrawing* d) {
    double left = f->columns + LEGEND_GAP;
    double top = LEGEND_GAP;
    double width = legend_width(key);
    double height = legend_height(key);
    add(d, KIND_LEGEND, SHAPE_FRAME, CAP_BUTT, inks.legend_words, left, top, left + width,
        top + height, inks.legend_line);
    double x = left + LEGEND_PAD;
    double words_x = x + 1.0 + LEGEND_PAD;
    static const int16_t SCREEN_CODES[] = {SIDE_WALL, SIDE_DOOR, SIDE_ARCH, SIDE_OPEN};
    static const int16_t PRINT_KINDS[] = {EDGE_WALL, EDGE_DOOR, EDGE_ARCH, EDGE_GAP};
    for (int16_t k = 0; k < LEGEND_ENTRIES; k++) {
        double row_top = top + LEGEND_PAD + k * LEGEND_ROW;
        double middle = row_top + LEGEND_ROW / 2;
        if (k < 4 && o->style == STYLE_SCREEN) {
            screen_sample(d, x, middle - 0.15, SCREEN_CODES[k]);
        } else if (k < 4) {
            if (o->grid) {
                piece(d, KIND_GRID, true, middle, x, x + 1.0, CAP_BUTT, GRID_INK, GRID_WIDTH);
            }
            double pieces[2][2];
            int16_t count = wall_pieces(PRINT_KINDS[k], pieces);
            for (int16_t n = 0; n < count; n++) {
                wall_stretch(d, true, middle, x + pieces[n][0], x + pieces[n][1]);
            }
            if (PRINT_KINDS[k] == EDGE_DOOR || PRINT_KINDS[k] == EDGE_ARCH) {
                symbol(d, true, middle, x, PRINT_KINDS[k]);
            }
        } else if (k == 4) {
            add(d, KIND_ROUTE, SHAPE_LINE, CAP_ROUND, inks.route, x + 0.1, middle, x + 0.9, middle,
                inks.route_width);
        } else if (k == 5) {
            start_marker(d, x + 0.5, middle, inks.marker);
        } else {
            exit_marker(d, x + 0.5, middle, inks.marker);
        }
        text(d, KIND_LEGEND, TEXT_LEFT, inks.legend_words, words_x, middle, LEGEND_TEXT,
             width - (words_x - left) - LEGEND_PAD / 2, LEGEND_WORDS[k]);
    }
    if (key->scale[0] != '\0') {
        // A bar one cell long with a tick at each end, and its words beneath it.
        double row_top = top + LEGEND_PAD + LEGEND_ENTRIES * LEGEND_ROW;
        double bar = row_top + LEGEND_ROW * 0.3;
        add(d, KIND_LEGEND, SHAPE_LINE, CAP_BUTT, inks.legend_words, x, bar, x + 1.0, bar,
            SCALE_WIDTH);
        for (double end : {x, x + 1.0}) {
            add(d, KIND_LEGEND, SHAPE_LINE, CAP_BUTT, inks.legend_words, end, bar - SCALE_TICK, end,
                bar + SCALE_TICK, SCALE_WIDTH);
        }
        std::string words = std::string("1 cell = ") + key->scale;
        text(d, KIND_LEGEND, TEXT_LEFT, inks.legend_words, x, row_top + LEGEND_ROW * 0.72,
             LEGEND_TEXT, width - 2 * LEGEND_PAD, words.c_str());
    }
}

} // namespace

double map_text_width(const char* text) {
    return text_width(text);
}

const char* map_kind_name(uint8_t kind) {
    static const char* const NAMES[KIND_COUNT] = {"",     "floor", "grid",   "wall",
                                                  "door", "arch",  "route",  "start",
                                                  "exit", "label", "legend", "key"};
    return kind < KIND_COUNT ? NAMES[kind] : "";
}

void map_frame(const MapMaze* maze, int16_t whole, MapFrame* frame) {
    if (whole || maze->count == 0) {
        *frame = MapFrame{0, 0, GRID_COLUMNS, GRID_ROWS};
        return;
    }
    int16_t left = GRID_COLUMNS;
    int16_t top = GRID_ROWS;
    int16_t right = -1;
    int16_t bottom = -1;
    for (int16_t i = 0; i < maze->count; i++) {
        MapCell c = maze->order[i];
        left = c.x < left ? c.x : left;
        right = c.x > right ? c.x : right;
        top = c.y < top ? c.y : top;
        bottom = c.y > bottom ? c.y : bottom;
    }
    *frame =
        MapFrame{static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1),
                 static_cast<int16_t>(right - left + 3), static_cast<int16_t>(bottom - top + 3)};
}

double map_cell_text_height(const char* words, int16_t crowded) {
    double width = text_width(words);
    double height = crowded ? CROWDED_HEIGHT : LABEL_HEIGHT;
    if (width > 0 && LABEL_WIDTH / width < height) {
        height = LABEL_WIDTH / width;
    }
    return height;
}

void map_draw(const MapMaze* maze, const MapFrame* frame, const MapDrawOptions* options,
              MapDrawing* drawing) {
    const MapKey* key = options->key;
    // The players' copy shows no route (nor its ends).
    const MapRoute* route = key != nullptr && key->player ? nullptr : options->route;
    bool legend = key != nullptr && key->legend;
    KeyLayout room_key =
        options->map_alone ? KeyLayout{KEY_ROWS, 0, 0.0, 0.0, 0.0} : key_layout(key, frame);
    drawing->map_width = frame->columns;
    drawing->map_height = frame->rows;
    drawing->width = frame->columns;
    drawing->height = frame->rows;
    // Beside the map, the legend and then the room key; the picture ends on whole cells, so
    // that its pixels and the SVG's viewBox end on a cell.
    double key_left = frame->columns + LEGEND_GAP;
    if (legend) {
        key_left += legend_width(key) + LEGEND_GAP;
        drawing->height =
            std::fmax(drawing->height, std::ceil(LEGEND_GAP + legend_height(key) + LEGEND_GAP));
    }
    double right = key_left;
    if (room_key.columns > 0) {
        right += room_key.width + LEGEND_GAP;
        drawing->height =
            std::fmax(drawing->height, std::ceil(LEGEND_GAP + room_key.height + LEGEND_GAP));
    }
    if (legend || room_key.columns > 0) {
        drawing->width = std::ceil(right);
    }
    drawing->origin_x = frame->left;
    drawing->origin_y = frame->top;
    drawing->count = 0;
    drawing->text_count = 0;
    drawing->crisp = options->style == STYLE_SCREEN ? -1 : 0;
    Inks inks = inks_of(options->style);
    if (options->style == STYLE_SCREEN) {
        draw_screen(maze, frame, drawing);
    } else {
        draw_print(maze, frame, options, drawing);
    }
    uint32_t ground = options->style == STYLE_SCREEN ? palette_colour(COLOR_YELLOW) : PAPER;
    draw_route(route, frame, inks, drawing);
    draw_markers(route, key, frame, inks, drawing);
    draw_labels(key, route, frame, inks, ground, drawing);
    drawing->map_count = drawing->count;
    if (legend) {
        draw_legend(key, options, frame, inks, drawing);
        for (int32_t i = drawing->map_count; i < drawing->count; i++) {
            drawing->items[i].in_legend = -1;
        }
    }
    drawing->key_first = drawing->count;
    drawing->key_x1 = drawing->key_y1 = drawing->key_x2 = drawing->key_y2 = 0.0;
    drawing->key_entries = drawing->key_rows = drawing->key_columns = 0;
    drawing->key_row = drawing->key_column = 0.0;
    if (room_key.columns > 0) {
        draw_key(key, room_key, key_left, inks, drawing);
    }
}

void map_vtt_picture(MapDrawOptions* options, MapKey* key) {
    options->style = STYLE_PRINT;
    options->sight_walls = -1;
    options->map_alone = -1;
    if (key != nullptr) {
        key->legend = 0;
    }
    options->key = key;
}
