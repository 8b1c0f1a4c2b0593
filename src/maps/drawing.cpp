// The primitives of both picture styles. The screen style repeats drawplan's painting on a
// picture of its own, with the plan view's tables and colours: the dark grey field, the
// yellow floors, then every side of every listed cell in list order, later drawings over
// earlier ones; what lies off the 640 x 480 screen stays black, as on the screen.
#include "maps/drawing.h"

#include "display/planview.h"
#include "platform/pc/palette.h"
#include "platform/pc/vga.h"

#include <algorithm>

namespace {

// The print style, in cells.
constexpr uint32_t PAPER = 0xFFFFFF;
constexpr uint32_t INK = 0x000000;
constexpr uint32_t GRID_INK = 0xD0D0D0;
constexpr uint32_t ROUTE_INK = 0xD02020;
constexpr double WALL_WIDTH = 0.12;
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

// The screen style: the route in light green over the plan's colours.
constexpr int16_t SCREEN_ROUTE_COLOR = 10;
constexpr double SCREEN_ROUTE_WIDTH = 0.2;
constexpr int16_t SCREEN_BACKGROUND = COLOR_BLACK; // what the mode switch leaves

uint32_t palette_colour(int16_t index) {
    const uint8_t* rgb = EGA_PALETTE[index & 0x0F];
    return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

void add(MapDrawing* d, uint8_t shape, uint8_t cap, uint32_t colour, double x1, double y1,
         double x2, double y2, double width) {
    if (d->count >= MAP_MAX_PRIMITIVES) {
        return;
    }
    d->items[d->count++] = MapPrimitive{shape, cap, colour, x1, y1, x2, y2, width};
}

// The screen style works in screen pixels; runs of pixels of one colour that the plan view
// sets one after another become one rectangle.
struct PixelPainter {
    MapDrawing* drawing;
    const MapFrame* frame;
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
    add(p->drawing, SHAPE_RECT, CAP_BUTT, palette_colour(static_cast<int16_t>(p->colour)), left,
        top, right, bottom, 0.0);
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
    PixelPainter p{d, frame, -1, 0, 0, 0, 0};
    // Everything first black, as the mode switch leaves the screen (and beyond its edges),
    // then the field.
    add(d, SHAPE_RECT, CAP_BUTT, palette_colour(SCREEN_BACKGROUND), 0.0, 0.0, frame->columns,
        frame->rows, 0.0);
    paint(&p, COLOR_DARK_GREY, PLAN_LEFT, PLAN_FIELD_TOP, SCREEN_WIDTH - 1, PLAN_FIELD_BOTTOM);
    flush(&p);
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
                line(&p, COLOR_LIGHT_GREY, x0, y0, SIDE_LINES[side]);
                flush(&p);
            }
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
MapEdge horizontal_edge(const MapMaze* maze, int16_t x, int16_t y) {
    return map_edge(maze, x, y, NORTH);
}

MapEdge vertical_edge(const MapMaze* maze, int16_t x, int16_t y) {
    return map_edge(maze, x, y, WEST);
}

// A straight piece along a boundary line, in frame cells: `along` runs from a to b on the
// line at `at`; horizontal lines have y = at.
void piece(MapDrawing* d, bool horizontal, double at, double a, double b, uint8_t cap,
           uint32_t colour, double width) {
    if (horizontal) {
        add(d, SHAPE_LINE, cap, colour, a, at, b, at, width);
    } else {
        add(d, SHAPE_LINE, cap, colour, at, a, at, b, width);
    }
}

// Runs of boundaries along every line that `wanted` accepts, each run one line.
template <typename Wanted>
void runs(const MapMaze* maze, const MapFrame* f, MapDrawing* d, Wanted wanted, uint32_t colour,
          double width, uint8_t cap) {
    for (int16_t y = 0; y <= GRID_ROWS; y++) {
        int16_t start = -1;
        for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
            bool on = x < GRID_COLUMNS && wanted(horizontal_edge(maze, x, y));
            if (on && start < 0) {
                start = x;
            } else if (!on && start >= 0) {
                piece(d, true, y - f->top, start - f->left, x - f->left, cap, colour, width);
                start = -1;
            }
        }
    }
    for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
        int16_t start = -1;
        for (int16_t y = 0; y <= GRID_ROWS; y++) {
            bool on = y < GRID_ROWS && wanted(vertical_edge(maze, x, y));
            if (on && start < 0) {
                start = y;
            } else if (!on && start >= 0) {
                piece(d, false, x - f->left, start - f->top, y - f->top, cap, colour, width);
                start = -1;
            }
        }
    }
}

// A door or an arch on one boundary: wall stubs from both corners, then the symbol.
void symbol(MapDrawing* d, bool horizontal, double at, double from, int16_t kind) {
    if (kind == EDGE_DOOR) {
        piece(d, horizontal, at, from, from + DOOR_FROM, CAP_BUTT, INK, WALL_WIDTH);
        piece(d, horizontal, at, from + DOOR_TO, from + 1.0, CAP_BUTT, INK, WALL_WIDTH);
        double a = from + DOOR_FROM;
        double b = from + DOOR_TO;
        double c = at - DOOR_DEPTH;
        double e = at + DOOR_DEPTH;
        if (horizontal) {
            add(d, SHAPE_RECT, CAP_BUTT, PAPER, a, c, b, e, 0.0);
            add(d, SHAPE_FRAME, CAP_BUTT, INK, a, c, b, e, DOOR_LINE);
        } else {
            add(d, SHAPE_RECT, CAP_BUTT, PAPER, c, a, e, b, 0.0);
            add(d, SHAPE_FRAME, CAP_BUTT, INK, c, a, e, b, DOOR_LINE);
        }
        return;
    }
    piece(d, horizontal, at, from, from + ARCH_FROM, CAP_BUTT, INK, WALL_WIDTH);
    piece(d, horizontal, at, from + ARCH_TO, from + 1.0, CAP_BUTT, INK, WALL_WIDTH);
    for (double jamb : {from + ARCH_FROM, from + ARCH_TO}) {
        if (horizontal) {
            add(d, SHAPE_LINE, CAP_BUTT, INK, jamb, at - JAMB_DEPTH, jamb, at + JAMB_DEPTH,
                JAMB_WIDTH);
        } else {
            add(d, SHAPE_LINE, CAP_BUTT, INK, at - JAMB_DEPTH, jamb, at + JAMB_DEPTH, jamb,
                JAMB_WIDTH);
        }
    }
}

void draw_print(const MapMaze* maze, const MapFrame* f, int16_t grid, MapDrawing* d) {
    add(d, SHAPE_RECT, CAP_BUTT, PAPER, 0.0, 0.0, f->columns, f->rows, 0.0);
    if (grid) {
        runs(
            maze, f, d, [](MapEdge e) { return e.kind != EDGE_NONE; }, GRID_INK, GRID_WIDTH,
            CAP_BUTT);
    }
    runs(
        maze, f, d, [](MapEdge e) { return e.kind == EDGE_WALL; }, INK, WALL_WIDTH, CAP_SQUARE);
    for (int16_t y = 0; y <= GRID_ROWS; y++) {
        for (int16_t x = 0; x < GRID_COLUMNS; x++) {
            MapEdge e = horizontal_edge(maze, x, y);
            if (e.kind == EDGE_DOOR || e.kind == EDGE_ARCH) {
                symbol(d, true, y - f->top, x - f->left, e.kind);
            }
        }
    }
    for (int16_t x = 0; x <= GRID_COLUMNS; x++) {
        for (int16_t y = 0; y < GRID_ROWS; y++) {
            MapEdge e = vertical_edge(maze, x, y);
            if (e.kind == EDGE_DOOR || e.kind == EDGE_ARCH) {
                symbol(d, false, x - f->left, y - f->top, e.kind);
            }
        }
    }
}

void draw_route(const MapRoute* route, const MapFrame* f, uint32_t colour, double width,
                MapDrawing* d) {
    if (route == nullptr || route->length < 0) {
        return;
    }
    for (int16_t k = 0; k < route->length; k++) {
        MapCell a = route->cells[k];
        MapCell b = route->cells[k + 1];
        add(d, SHAPE_LINE, CAP_ROUND, colour, a.x - f->left + 0.5, a.y - f->top + 0.5,
            b.x - f->left + 0.5, b.y - f->top + 0.5, width);
    }
    if (route->length == 0) {
        MapCell a = route->cells[0];
        add(d, SHAPE_LINE, CAP_ROUND, colour, a.x - f->left + 0.5, a.y - f->top + 0.5,
            a.x - f->left + 0.5, a.y - f->top + 0.5, width);
    }
}

} // namespace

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

void map_draw(const MapMaze* maze, const MapFrame* frame, const MapDrawOptions* options,
              MapDrawing* drawing) {
    drawing->width = frame->columns;
    drawing->height = frame->rows;
    drawing->count = 0;
    if (options->style == STYLE_SCREEN) {
        drawing->crisp = -1;
        draw_screen(maze, frame, drawing);
        draw_route(options->route, frame, palette_colour(SCREEN_ROUTE_COLOR), SCREEN_ROUTE_WIDTH,
                   drawing);
    } else {
        drawing->crisp = 0;
        draw_print(maze, frame, options->grid, drawing);
        draw_route(options->route, frame, ROUTE_INK, ROUTE_WIDTH, drawing);
    }
}
