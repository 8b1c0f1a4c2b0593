// The painter of the map primitives on a cairo context, that the PNG pictures (mappng.cpp)
// and the PDF (mappdf.cpp) use.
#include "maps/cairo/mappaint.h"

#include <algorithm>
#include <cmath>

namespace {

// The colour is packed as 0xRRGGBB, with the bits above the low 24 ignored: 0xFF8000 gives red
// 1.0, green 128 / 255 (about 0.502) and blue 0.
void set_colour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

cairo_line_cap_t cap(uint8_t c) {
    switch (c) {
    case CAP_SQUARE:
        return CAIRO_LINE_CAP_SQUARE;
    case CAP_ROUND:
        return CAIRO_LINE_CAP_ROUND;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

// The area the context may still paint, widened by `margin`.
struct Paintable {
    double x1;
    double y1;
    double x2;
    double y2;
    // In the context's own units, like the four edges, so that both can be compared with scaled
    // coordinates.
    double margin;
};

// Whether a rectangle, line or frame lies wholly outside the paintable area, with room for its
// width, its caps and joins. Other shapes are always painted.
bool outside(const MapPrimitive& p, double scale, const Paintable& a) {
    // A disc or ring keeps its radius in x2 and a text its greatest width, so the corner test
    // below would misjudge them.
    if (p.shape != SHAPE_RECT && p.shape != SHAPE_LINE && p.shape != SHAPE_FRAME) {
        return false;
    }
    // The whole line width is allowed on each side, though a stroke covers half of it: a square
    // cap on a slanting line reaches up to about 0.71 of the width from its end along an axis.
    double room = (p.shape == SHAPE_RECT ? 0.0 : p.width * scale) + a.margin;
    // The ends may come in either order, hence the larger and smaller of each pair.
    return std::fmax(p.x1, p.x2) * scale + room < a.x1 ||
           std::fmin(p.x1, p.x2) * scale - room > a.x2 ||
           std::fmax(p.y1, p.y2) * scale + room < a.y1 ||
           std::fmin(p.y1, p.y2) * scale - room > a.y2;
}

} // namespace

namespace {

// One primitive; text is its words when it is a text.
void paint_primitive(cairo_t* cr, const MapPrimitive& p, double scale, const char* text) {
    set_colour(cr, p.colour);
    double x1 = p.x1 * scale;
    double y1 = p.y1 * scale;
    double x2 = p.x2 * scale;
    double y2 = p.y2 * scale;
    // For discs and rings (x1, y1) is the centre and the scaled x2 the radius; y2 goes unused
    // there and for texts.
    switch (p.shape) {
    case SHAPE_RECT:
        cairo_rectangle(cr, std::fmin(x1, x2), std::fmin(y1, y2), std::fabs(x2 - x1),
                        std::fabs(y2 - y1));
        cairo_fill(cr);
        break;
    case SHAPE_FRAME:
        cairo_set_line_width(cr, p.width * scale);
        cairo_rectangle(cr, std::fmin(x1, x2), std::fmin(y1, y2), std::fabs(x2 - x1),
                        std::fabs(y2 - y1));
        cairo_stroke(cr);
        break;
    case SHAPE_DISC:
        // Without a new sub-path, cairo_arc would draw a line from any current point to the start
        // of the circle.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1, y1, x2, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case SHAPE_RING:
        cairo_set_line_width(cr, p.width * scale);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1, y1, x2, 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
    case SHAPE_TEXT: {
        // Set at its height, shrunk where the font sets it wider than it may be.
        cairo_text_extents_t extents;
        double size = map_fit_font(cr, text, p.width * scale, x2, false, &extents);
        // Texts other than TEXT_LEFT are centred on x1: at x1 = 100 with an advance of 30, the
        // words start at 85.
        double left = p.cap == TEXT_LEFT ? x1 : x1 - extents.x_advance / 2;
        // The offset uses the size after shrinking, so the baseline moves with the height actually
        // set.
        cairo_move_to(cr, left, y1 + TEXT_BASELINE * size);
        cairo_show_text(cr, text);
        // cairo_show_text leaves a current point behind the last glyph; it is dropped so that the
        // next primitive starts with an empty path.
        cairo_new_path(cr);
        break;
    }
    default:
        cairo_set_line_width(cr, p.width * scale);
        cairo_set_line_cap(cr, cap(p.cap));
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
        break;
    }
}

// The primitives first .. count - 1 of the drawing (and the texts among them).
void paint_items(cairo_t* cr, const MapDrawing* drawing, double scale, int32_t first,
                 int32_t count) {
    // Here count is an end index, not a number of primitives; it is cut to the drawing's end
    // because a caller may ask for more key entries than remain.
    count = std::min(count, drawing->count);
    cairo_save(cr);
    if (drawing->crisp) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // A band of a picture paints only what reaches into it (the margin: two pixels of
    // smoothing).
    Paintable area{0, 0, 0, 0, 2.0};
    cairo_clip_extents(cr, &area.x1, &area.y1, &area.x2, &area.y2);
    double dy = 2.0;
    // Turns two device pixels into the context's units: under a scale of 4 the margin becomes 0.5.
    // The results can be negative in a flipped or rotated context, so the larger magnitude is
    // kept.
    cairo_device_to_user_distance(cr, &area.margin, &dy);
    area.margin = std::fmax(std::fabs(area.margin), std::fabs(dy));
    // The words lie in a separate array in the order of their text primitives, so those before
    // first must be counted: after three of them, painting starts with texts[3].
    int32_t next_text = 0;
    for (int32_t i = 0; i < first; i++) {
        next_text += drawing->items[i].shape == SHAPE_TEXT ? 1 : 0;
    }
    for (int32_t i = first; i < count; i++) {
        const MapPrimitive& p = drawing->items[i];
        const char* text = "";
        if (p.shape == SHAPE_TEXT) {
            text = next_text < drawing->text_count ? drawing->texts[next_text].text : "";
            next_text++;
        }
        if (!outside(p, scale, area)) {
            paint_primitive(cr, p, scale, text);
        }
    }
    cairo_restore(cr);
}

} // namespace

void map_paint(cairo_t* cr, const MapDrawing* drawing, double scale) {
    paint_items(cr, drawing, scale, 0, drawing->count);
}

// The items lie in three consecutive runs, split at map_count and key_first: map, legend, key.
// Each partial painter passes its run's bounds.
void map_paint_map(cairo_t* cr, const MapDrawing* drawing, double scale) {
    paint_items(cr, drawing, scale, 0, drawing->map_count);
}

void map_paint_legend(cairo_t* cr, const MapDrawing* drawing, double scale) {
    paint_items(cr, drawing, scale, drawing->map_count, drawing->key_first);
}

void map_paint_key(cairo_t* cr, const MapDrawing* drawing, double scale) {
    paint_items(cr, drawing, scale, drawing->key_first, drawing->count);
}

// A short write puts the cairo surface into an error state that lasts, so the caller can check the
// surface's status once, after finishing it.
cairo_status_t map_cairo_write_stream(void* closure, const unsigned char* data,
                                      unsigned int length) {
    FILE* stream = static_cast<FILE*>(closure);
    return fwrite(data, 1, length, stream) == length ? CAIRO_STATUS_SUCCESS
                                                     : CAIRO_STATUS_WRITE_ERROR;
}

double map_fit_font(cairo_t* cr, const char* text, double size, double widest, bool bold,
                    cairo_text_extents_t* extents) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text, extents);
    // Size 12 with an advance of 60 and a widest of 40 becomes size 8. The second test keeps a
    // zero advance out of the division.
    if (extents->x_advance > widest && extents->x_advance > 0) {
        size *= widest / extents->x_advance;
        cairo_set_font_size(cr, size);
        // Measured again so that the caller's extents belong to the size now set on the context.
        cairo_text_extents(cr, text, extents);
    }
    return size;
}

void map_paint_key_entries(cairo_t* cr, const MapDrawing* drawing, double scale, int32_t first,
                           int32_t count) {
    // The 1 steps over the key's frame, its first primitive: with key_first 50, entries 10 to 14
    // are items 61 to 65.
    int32_t from = drawing->key_first + 1 + first;
    paint_items(cr, drawing, scale, from, from + count);
}

void map_paint_key_frame(cairo_t* cr, const MapDrawing* drawing, double scale, int16_t columns,
                         int16_t rows) {
    if (drawing->key_first >= drawing->count) {
        return;
    }
    // A copy, so the drawing keeps its own frame. Only the right and bottom edges move, by whole
    // columns and rows: going from 4 columns to 2 with a key_column of 6 brings x2 in by 12, and
    // more columns than the drawing has push it out.
    MapPrimitive frame = drawing->items[drawing->key_first];
    frame.x2 = drawing->key_x2 - (drawing->key_columns - columns) * drawing->key_column;
    frame.y2 = drawing->key_y2 - (drawing->key_rows - rows) * drawing->key_row;
    // The frame bypasses paint_items, so the same smoothing and join settings are made here to
    // match the other primitives.
    cairo_save(cr);
    if (drawing->crisp) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    paint_primitive(cr, frame, scale, "");
    cairo_restore(cr);
}
