// The map as a PDF: fitted to one sheet, or tiled over sheets at a length a cell, each with
// crop marks and its label, after an assembly sheet that shows the whole map small with the
// sheet grid over it (the sheets left out, which hold nothing of the maze that another sheet
// does not, shown empty) and the room key's sheets, when the map has one.
#pragma once
#include "maps/drawing.h"
#include "maps/sheets.h"

#include <cstdio>

struct MapPdfOptions {
    double paper_width; // points, portrait
    double paper_height;
    double cell; // points a cell; 0 fits the map to one sheet
};

// plan: the sheets of a tiled map (map_sheet_plan); null fits the map to one sheet. False
// when cairo or the stream failed.
bool map_write_pdf(const MapDrawing* drawing, const MapPdfOptions* options,
                   const MapSheetPlan* plan, FILE* stream);
