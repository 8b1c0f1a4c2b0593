// What a map picture shows, as a list of drawing primitives in cell units: rectangles and
// lines with their colours, in painting order. A painter only scales them (pixels or points
// per cell) and draws them: cairo for the files of corrix-map, a canvas in a browser.
//
// Two styles. The print style: white paper, black walls, doors and arches as map symbols, a
// faint cell grid. The screen style: the plan view's own colours and marks, taken from the
// plan view's tables, pixel for pixel at 10 pixels a cell.
#pragma once
#include "maps/analysis.h"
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
    SHAPE_RECT = 0, // filled: corners (x1, y1) and (x2, y2)
    SHAPE_LINE = 1, // stroked from (x1, y1) to (x2, y2), `width` wide
    SHAPE_FRAME = 2 // a rectangle's outline, stroked `width` wide along its edges
};

enum MapCap : uint8_t {
    CAP_BUTT = 0,
    CAP_SQUARE = 1, // the line goes on by half its width past each end
    CAP_ROUND = 2,
};

struct MapPrimitive {
    uint8_t shape;
    uint8_t cap;
    uint32_t colour; // 0xRRGGBB
    double x1;       // cell units, from the frame's top-left corner, y down
    double y1;
    double x2;
    double y2;
    double width;
};

// The pixels a cell of a map picture unless the user asks for another size.
constexpr int32_t MAP_DEFAULT_PPG = 100;

// The most any maze can need in either style (the screen style's marks are the most).
constexpr int32_t MAP_MAX_PRIMITIVES = 72000;

struct MapDrawing {
    double width;  // in cells: the frame's columns
    double height; // and rows
    int16_t crisp; // -1: whole pixels at 10 pixels a cell, to be drawn without smoothing
    int32_t count;
    MapPrimitive items[MAP_MAX_PRIMITIVES];
};

struct MapDrawOptions {
    int16_t style;
    int16_t grid;          // print style: -1 draws the faint cell grid
    const MapRoute* route; // null: no route
};

void map_draw(const MapMaze* maze, const MapFrame* frame, const MapDrawOptions* options,
              MapDrawing* drawing);
