// The SVG of a map picture, written from the drawing's primitives without a graphics
// library, so that corrix-map and the browser page make the same bytes for the same maze.
//
// User units are grid cells: the viewBox is the picture's frame in cells of the grid, cell
// (x, y) spanning x..x+1 and y..y+1. The primitives go in groups by what they show, classes
// "floor", "grid", "wall", "door", "arch", "route", "start", "exit", "label" and "legend" (the
// legend holding groups of its samples' kinds), styled by one <style> block: whatever all the
// shapes of a kind share is said there once, and only what differs stays on a shape. Each
// straight run of wall is one path.
#pragma once
#include "maps/drawing.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The whole document, `pixels_per_cell` pixels a cell wide and high as it opens.
std::string map_svg(const MapDrawing* drawing, int32_t pixels_per_cell);
// The same written to a stream. False when the stream failed.
bool map_write_svg(const MapDrawing* drawing, int32_t pixels_per_cell, FILE* stream);
