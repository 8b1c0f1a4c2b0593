// Where a window backend puts the picture: as large as fits the window, centred on black, at a
// whole-number zoom or, with the fit scaling, at any zoom that keeps the picture's shape. A
// window keeps room beside the picture for the pointer's border; a full screen does not. And
// the painting of one window row of the picture at that zoom.
#pragma once
#include <cstdint>

#include "platform/host/host.h"

// The pointer may go a little past the screen's right and bottom edges, as the editor's
// ranges do, so a window holds this many screen pixels more on those sides.
constexpr int16_t WINDOW_POINTER_BORDER = 16;
constexpr int16_t WINDOW_AREA_WIDTH = HOST_PICTURE_WIDTH + WINDOW_POINTER_BORDER;
constexpr int16_t WINDOW_AREA_HEIGHT = HOST_PICTURE_HEIGHT + WINDOW_POINTER_BORDER;

struct WindowLayout {
    int32_t factor;        // the whole-number zoom, or 0 for a zoom of any size
    int32_t picture_width; // the 640 x 480 picture's size in window pixels
    int32_t picture_height;
    int32_t origin_x; // its top left in window pixels
    int32_t origin_y;
};

WindowLayout window_layout(int32_t width, int32_t height, bool fullscreen, int16_t scaling);

// The largest whole zoom whose window (the picture and the pointer's border) fits a room of
// that many pixels, at least 1.
int32_t window_fit_scale(int32_t room_width, int32_t room_height);

// Paints one window row of the picture, width window pixels, into line: at a whole zoom
// (factor 1 or more) window pixel dx shows screen pixel source[dx / factor], the last one cut
// where width ends; at a zoom of any size (factor 0) it shows source[column_source[dx]].
// colours holds the window's pixel value of each colour index (the low 4 bits of a pixel).
void window_paint_row(const uint8_t* source, int32_t width, int32_t factor,
                      const int16_t* column_source, const uint32_t* colours, uint32_t* line);
