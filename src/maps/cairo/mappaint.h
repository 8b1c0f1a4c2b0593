// The map pictures drawn with cairo: the primitives of maps/drawing.h painted onto a cairo
// context, and the SVG, PDF and PNG files made from them. Linked only by corrix-map, so that
// the corrix program itself needs no cairo.
#pragma once
#include "maps/drawing.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <string>

// Paints the drawing with its top-left corner at the context's origin, `scale` units a cell.
void map_paint(cairo_t* cr, const MapDrawing* drawing, double scale);

// The picture at ppg pixels a cell. False when cairo or the stream failed.
bool map_write_png(const MapDrawing* drawing, int32_t ppg, FILE* stream);
bool map_write_svg(const MapDrawing* drawing, int32_t ppg, FILE* stream);
// The PNG as base64 text, without line breaks; empty when it could not be made.
std::string map_png_base64(const MapDrawing* drawing, int32_t ppg);

struct MapPdfOptions {
    double paper_width; // points, portrait
    double paper_height;
    double cell; // points a cell; 0 fits the map to one sheet
};

constexpr double MAP_PDF_MARGIN = 36.0; // half an inch for crop marks and labels

// Sheets the tiled map needs across and down (1 x 1 when fitted), and whether they lie in
// landscape. False when one cell does not fit a sheet.
struct MapSheets {
    int32_t across;
    int32_t down;
    bool landscape;
};
bool map_pdf_sheets(const MapDrawing* drawing, const MapPdfOptions* options, MapSheets* sheets);
bool map_write_pdf(const MapDrawing* drawing, const MapPdfOptions* options, FILE* stream);
// The label of the sheet in column `across` (0 is "A") and row `down` (0 is "1") of a
// columns x rows set, such as "B2 of 3 × 2".
std::string map_sheet_label(int32_t across, int32_t down, int32_t columns, int32_t rows);
