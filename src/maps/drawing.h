// What a map picture shows, as a list of drawing primitives in cell units: rectangles and
// lines with their colours, in painting order. A painter only scales them (pixels or points
// per cell) and draws them: cairo for the files of corrix-map, a canvas in a browser.
//
// Two styles. The print style: white paper, black walls, doors and arches as map symbols, a
// faint cell grid. The screen style: the plan view's own colours and marks, taken from the
// plan view's tables, pixel for pixel at 10 pixels a cell.
#pragma once
#include "maps/analysis.h"
#include "maps/mapkey.h"
#include "maps/mapmaze.h"

#include <cstdint>

enum MapStyle : int16_t {
    STYLE_PRINT = 0,
    STYLE_SCREEN = 1,
};

// The cells a picture shows: columns left .. left + columns - 1, rows top .. top + rows - 1.
// left and top may be -1 (a margin beyond the grid's edge).
struct MapFrame {
    int16_t left;
    int16_t top;
    int16_t columns;
    int16_t rows;
};

// The listed cells plus one cell of margin, or (whole) the 60 x 45 grid. A maze with no
// listed cell gives the whole grid.
void map_frame(const MapMaze* maze, int16_t whole, MapFrame* frame);

enum MapShape : uint8_t {
    SHAPE_RECT = 0,  // filled: corners (x1, y1) and (x2, y2)
    SHAPE_LINE = 1,  // stroked from (x1, y1) to (x2, y2), `width` wide
    SHAPE_FRAME = 2, // a rectangle's outline, stroked `width` wide along its edges
    SHAPE_DISC = 3,  // filled circle: centre (x1, y1), radius x2
    SHAPE_RING = 4,  // a circle's outline: centre (x1, y1), radius x2, stroked `width` wide
    SHAPE_TEXT = 5,  // the drawing's next text (texts in painting order), centred on (x1, y1),
                     // `width` high, and at most x2 wide (a painter shrinks it to that)
};

// What a primitive shows, for painters that keep the kinds apart (the SVG's groups). The
// names are map_kind_name's.
enum MapKind : uint8_t {
    KIND_BACKGROUND = 0, // the paper, or the screen's black and dark grey
    KIND_FLOOR = 1,
    KIND_GRID = 2,
    KIND_WALL = 3,
    KIND_DOOR = 4,
    KIND_ARCH = 5,
    KIND_ROUTE = 6,
    KIND_START = 7,
    KIND_EXIT = 8,
    KIND_LABEL = 9,
    KIND_LEGEND = 10, // the legend's own frame and words; its samples have their own kinds
    KIND_KEY = 11,    // the room key beside the map: its frame and its numbered texts
    KIND_COUNT = 12,
};

// "floor", "grid", "wall", "door", "arch", "route", "start", "exit", "label", "legend", "key";
// "" for the background.
const char* map_kind_name(uint8_t kind);

enum MapCap : uint8_t {
    CAP_BUTT = 0,
    CAP_SQUARE = 1, // the line goes on by half its width past each end
    CAP_ROUND = 2,
};

// How far the print style's walls reach past the boundary they stand on, across it and past
// its ends (half a wall's width), in cells.
constexpr double MAP_WALL_REACH = 0.06;

// A text's `cap`: where (x1, y1) lies on it. Either way y1 is the middle of its height.
enum MapAnchor : uint8_t {
    TEXT_CENTRED = 0,
    TEXT_LEFT = 1, // its left end
};

// Text on a baseline at (y1 + TEXT_BASELINE * height), as every painter sets it.
constexpr double TEXT_BASELINE = 0.35;

// How wide UTF-8 text is at height 1 in the common sans-serif face, as the drawing measures
// its labels.
double map_text_width(const char* text);

struct MapPrimitive {
    uint8_t shape;
    uint8_t cap;
    uint8_t kind;
    int8_t in_legend; // -1: a sample in the legend beside the map
    uint32_t colour;  // 0xRRGGBB
    double x1;        // cell units, from the frame's top-left corner, y down
    double y1;
    double x2;
    double y2;
    double width;
};

// The pixels a cell of a map picture unless the user asks for another size.
constexpr int32_t MAP_DEFAULT_PPG = 100;

// The most any maze can need in either style (the screen style's marks are the most), with a
// label in every cell, each also in the key, and the legend.
constexpr int32_t MAP_MAX_PRIMITIVES = 75000 + 3 * MAXNODES;
// A label or number in every cell, every label in the key too, and the legend's words.
constexpr int32_t MAP_MAX_TEXTS = 2 * MAXNODES + 16;

// No word in a cell is set smaller than this, in cells: a label that would have to be goes
// to the key, its cell showing its number.
constexpr double MAP_SMALLEST_LABEL = 1.0 / 3;

// The height (in cells) the words of a cell are set at: as high as lets them fit the cell's
// width, at most the room there is: the cell, or (crowded) the part of it above or below its
// marker or the route.
double map_cell_text_height(const char* words, int16_t crowded);

struct MapText {
    char text[MAP_TEXT_SIZE + 8]; // UTF-8: a label and the number before it
};

struct MapDrawing {
    double width;  // in cells: the frame's columns (and the legend's beside them)
    double height; // and rows (or the legend's, when it is higher)
    int16_t crisp; // -1: whole pixels at 10 pixels a cell, to be drawn without smoothing
    int32_t count;
    MapPrimitive items[MAP_MAX_PRIMITIVES];
    // The map without the legend: the frame's columns and rows, and the primitives before the
    // legend's (which come last).
    double map_width;
    double map_height;
    int32_t map_count;
    // Where the drawing's (0, 0) lies on the grid: the frame's top-left cell.
    int16_t origin_x;
    int16_t origin_y;
    int32_t text_count;
    MapText texts[MAP_MAX_TEXTS];
    // The room key's primitives, which come after the legend's: key_first .. count - 1 (none
    // when key_first is count); its frame, in cells like the rest.
    int32_t key_first;
    double key_x1;
    double key_y1;
    double key_x2;
    double key_y2;
    // The key's entries, a line each in the key's order: its frame is its first primitive,
    // then each entry's text. Entry e stands in column e / key_rows, row e % key_rows, the
    // rows key_row apart and the columns key_column; the frame holds key_columns columns of
    // key_rows, and is key_column narrower for each column fewer, key_row lower for each
    // row fewer.
    int16_t key_entries;
    int16_t key_rows;
    int16_t key_columns;
    double key_row;
    double key_column;
};

struct MapDrawOptions {
    int16_t style;
    int16_t grid;                // print style: -1 draws the faint cell grid
    const MapRoute* route;       // null: no route
    const MapKey* key = nullptr; // markers, labels, numbers and the legend; null: none
    int16_t sight_walls = 0;     // print style: -1 draws the outline as a wall unless it is a
                                 // door, as a Universal VTT file's walls have it
    int16_t map_alone = 0;       // -1: nothing beside the map, neither legend nor room key
};

void map_draw(const MapMaze* maze, const MapFrame* frame, const MapDrawOptions* options,
              MapDrawing* drawing);

// Turns options (and the key they draw) into those of the picture a Universal VTT file
// embeds, wherever it is painted: always the print style, with every wall the file has, and
// the map alone without a legend or a room key (a keyed label's number stays in its cell), so
// that its pixels are the file's grid.
void map_vtt_picture(MapDrawOptions* options, MapKey* key);
