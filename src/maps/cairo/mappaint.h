// The map pictures drawn with cairo: the primitives of maps/drawing.h painted onto a cairo
// context, and the PNG files made from them (the PDF: mappdf.h). Linked only by corrix-map, so that
// the corrix program itself needs no cairo.
#pragma once
#include "maps/drawing.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <string>

// cairo's write function for a PDF surface on a stream (the closure is the FILE*).
cairo_status_t map_cairo_write_stream(void* closure, const unsigned char* data,
                                      unsigned int length);

// Selects the sans-serif face (bold or not) at `size`, shrunk to the size at which text is no
// wider than `widest`; the size set, with the text's extents at it.
double map_fit_font(cairo_t* cr, const char* text, double size, double widest, bool bold,
                    cairo_text_extents_t* extents);

// Paints the drawing with its top-left corner at the context's origin, `scale` units a cell.
void map_paint(cairo_t* cr, const MapDrawing* drawing, double scale);
// The same without the legend and the key: the map alone; the legend alone, and the room key
// alone, where the whole drawing has them.
void map_paint_map(cairo_t* cr, const MapDrawing* drawing, double scale);
void map_paint_legend(cairo_t* cr, const MapDrawing* drawing, double scale);
void map_paint_key(cairo_t* cr, const MapDrawing* drawing, double scale);
// Parts of the room key, where it is laid out anew (a tiled PDF's key sheets): the texts of
// its entries first .. first + count - 1 alone, where the drawing has them; and its frame
// with its top-left corner where the drawing has it, as large as holds `columns` columns of
// `rows` entries.
void map_paint_key_entries(cairo_t* cr, const MapDrawing* drawing, double scale, int32_t first,
                           int32_t count);
void map_paint_key_frame(cairo_t* cr, const MapDrawing* drawing, double scale, int16_t columns,
                         int16_t rows);

// The picture at ppg pixels a cell; with a cell length (points, > 0) the file says its
// resolution, so that it prints at that length a cell. False when cairo or the stream failed.
bool map_write_png(const MapDrawing* drawing, int32_t ppg, FILE* stream, double cell = 0.0);
// The PNG as base64 text, without line breaks; empty when it could not be made.
std::string map_png_base64(const MapDrawing* drawing, int32_t ppg);
