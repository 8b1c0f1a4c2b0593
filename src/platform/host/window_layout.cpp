// The window's layout of the picture and the painting of its rows, shared by the window
// backends.
#include "platform/host/window_layout.h"

int32_t window_fit_scale(int32_t room_width, int32_t room_height) {
    int32_t factor = room_width / WINDOW_AREA_WIDTH;
    if (room_height / WINDOW_AREA_HEIGHT < factor) {
        factor = room_height / WINDOW_AREA_HEIGHT;
    }
    return factor < 1 ? 1 : factor;
}

WindowLayout window_layout(int32_t width, int32_t height, bool fullscreen, int16_t scaling) {
    const int64_t area_width = fullscreen ? HOST_PICTURE_WIDTH : WINDOW_AREA_WIDTH;
    const int64_t area_height = fullscreen ? HOST_PICTURE_HEIGHT : WINDOW_AREA_HEIGHT;
    int64_t factor = width / area_width;
    if (height / area_height < factor) {
        factor = height / area_height;
    }
    factor = factor < 1 ? 1 : factor;
    WindowLayout layout{};
    layout.factor = static_cast<int32_t>(factor);
    int64_t used_width = area_width * factor;
    int64_t used_height = area_height * factor;
    if (scaling == HOST_SCALING_FIT && width >= area_width && height >= area_height) {
        // The side that runs out first sets the zoom; the other follows in proportion.
        if (width * area_height <= height * area_width) {
            used_width = width;
            used_height = width * area_height / area_width;
        } else {
            used_height = height;
            used_width = height * area_width / area_height;
        }
        int64_t picture_width = used_width * HOST_PICTURE_WIDTH / area_width;
        int64_t picture_height = used_height * HOST_PICTURE_HEIGHT / area_height;
        bool whole = picture_width % HOST_PICTURE_WIDTH == 0 &&
                     picture_height == picture_width / HOST_PICTURE_WIDTH * HOST_PICTURE_HEIGHT;
        layout.factor = whole ? static_cast<int32_t>(picture_width / HOST_PICTURE_WIDTH) : 0;
        layout.picture_width = static_cast<int32_t>(picture_width);
        layout.picture_height = static_cast<int32_t>(picture_height);
    } else {
        layout.picture_width = static_cast<int32_t>(HOST_PICTURE_WIDTH * factor);
        layout.picture_height = static_cast<int32_t>(HOST_PICTURE_HEIGHT * factor);
    }
    int64_t origin_x = (width - used_width) / 2;
    int64_t origin_y = (height - used_height) / 2;
    layout.origin_x = static_cast<int32_t>(origin_x < 0 ? 0 : origin_x);
    layout.origin_y = static_cast<int32_t>(origin_y < 0 ? 0 : origin_y);
    return layout;
}

void window_paint_row(const uint8_t* source, int32_t width, int32_t factor,
                      const int16_t* column_source, const uint32_t* colours, uint32_t* line) {
    if (factor <= 0) {
        for (int32_t dx = 0; dx < width; ++dx) {
            line[dx] = colours[source[column_source[dx]] & 15];
        }
        return;
    }
    int32_t whole_pixels = width / factor; // screen pixels shown in full on this row
    if (factor == 1) {
        for (int32_t sx = 0; sx < whole_pixels; ++sx) {
            line[sx] = colours[source[sx] & 15];
        }
    } else if (factor == 2) {
        for (int32_t sx = 0; sx < whole_pixels; ++sx) {
            uint32_t colour = colours[source[sx] & 15];
            line[2 * sx] = colour;
            line[2 * sx + 1] = colour;
        }
    } else {
        for (int32_t sx = 0; sx < whole_pixels; ++sx) {
            uint32_t colour = colours[source[sx] & 15];
            for (int32_t k = 0; k < factor; ++k) {
                line[sx * factor + k] = colour;
            }
        }
    }
    for (int32_t dx = whole_pixels * factor; dx < width; ++dx) {
        line[dx] = colours[source[whole_pixels] & 15];
    }
}
