// The window's layout of the picture, shared by the window backends.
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
