// The map's PDF pages drawn with cairo: one fitted sheet, or the assembly sheet and the
// printed sheets of a tiled map.
#include "maps/cairo/mappdf.h"

#include "maps/cairo/mappaint.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cmath>
#include <string>

namespace {

void crop_marks(cairo_t* cr, double x1, double y1, double x2, double y2) {
    constexpr double GAP = 4.0;
    constexpr double LENGTH = 18.0;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.5);
    for (double x : {x1, x2}) {
        for (double y : {y1, y2}) {
            double out_x = x == x1 ? -1.0 : 1.0;
            double out_y = y == y1 ? -1.0 : 1.0;
            cairo_move_to(cr, x + out_x * GAP, y);
            cairo_line_to(cr, x + out_x * (GAP + LENGTH), y);
            cairo_move_to(cr, x, y + out_y * GAP);
            cairo_line_to(cr, x, y + out_y * (GAP + LENGTH));
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void words(cairo_t* cr, double x, double y, double size, const std::string& text) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The room a sheet's heading takes above what the sheet shows, points.
constexpr double HEADING_ROOM = 18.0;

// Ends a sheet whose heading stands at its top left.
void end_headed_sheet(cairo_t* cr, const std::string& heading) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    words(cr, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN + 10.0, 10.0, heading);
    cairo_show_page(cr);
}

// The smallest scale (points a cell) at which the legend's words can be read on paper: 8
// points high.
constexpr double LEGEND_READABLE = 8.0 / 0.36;

// Where the map lies once placed: its top-left corner and points a cell.
struct Placed {
    double x0;
    double y0;
    double scale;
};

// The box (in cells) of what lies beside the map: the legend, whose frame is its first
// primitive, and (with_key) the room key. False when there is nothing beside the map.
bool side_box(const MapDrawing* d, bool with_key, double box[4]) {
    bool legend = d->map_count < d->key_first && d->items[d->map_count].kind == KIND_LEGEND;
    bool key = with_key && d->key_first < d->count;
    if (legend) {
        const MapPrimitive& frame = d->items[d->map_count];
        box[0] = std::fmin(frame.x1, frame.x2);
        box[1] = std::fmin(frame.y1, frame.y2);
        box[2] = std::fmax(frame.x1, frame.x2);
        box[3] = std::fmax(frame.y1, frame.y2);
    }
    if (key) {
        box[0] = legend ? std::fmin(box[0], d->key_x1) : d->key_x1;
        box[1] = legend ? std::fmin(box[1], d->key_y1) : d->key_y1;
        box[2] = legend ? std::fmax(box[2], d->key_x2) : d->key_x2;
        box[3] = legend ? std::fmax(box[3], d->key_y2) : d->key_y2;
    }
    return legend || key;
}

// What lies beside the map, painted with its top-left cell corner at the context's origin.
void paint_side(cairo_t* cr, const MapDrawing* d, double scale, bool with_key) {
    map_paint_legend(cr, d, scale);
    if (with_key) {
        map_paint_key(cr, d, scale);
    }
}

// Paints the drawing (the room key only when with_key) as large as it fits in the area at
// (ax, ay), aw x ah points. When that would make the words beside the map too small to read,
// they are painted at a readable size in the area's top right corner and the map fitted into
// the rest.
Placed place(cairo_t* cr, const MapDrawing* d, double ax, double ay, double aw, double ah,
             bool with_key) {
    double box[4] = {0, 0, 0, 0};
    bool side = side_box(d, with_key, box);
    // The picture ends on whole cells, half a cell of gap after what lies beside the map.
    double width = side ? std::ceil(box[2] + 0.5) : d->map_width;
    double height = side ? std::fmax(d->map_height, std::ceil(box[3] + 0.5)) : d->map_height;
    double scale = std::fmin(aw / width, ah / height);
    if (!side || scale >= LEGEND_READABLE) {
        Placed p{ax + (aw - width * scale) / 2, ay + (ah - height * scale) / 2, scale};
        cairo_save(cr);
        cairo_translate(cr, p.x0, p.y0);
        map_paint_map(cr, d, scale);
        paint_side(cr, d, scale, with_key);
        cairo_restore(cr);
        return p;
    }
    double lw = box[2] - box[0];
    double lh = box[3] - box[1];
    double gap = 0.5;
    double big = std::fmin(LEGEND_READABLE, std::fmin(ah / (lh + gap), aw / 2 / (lw + gap)));
    double legend_w = (lw + gap) * big;
    double map_scale = std::fmin((aw - legend_w) / d->map_width, ah / d->map_height);
    Placed p{ax + (aw - legend_w - d->map_width * map_scale) / 2,
             ay + (ah - d->map_height * map_scale) / 2, map_scale};
    cairo_save(cr);
    cairo_translate(cr, p.x0, p.y0);
    map_paint_map(cr, d, map_scale);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, ax + aw - lw * big - box[0] * big, ay - box[1] * big);
    paint_side(cr, d, big, with_key);
    cairo_restore(cr);
    return p;
}

// The room key's words on a tiled map's key sheets: 11 points reads well, and a key shrinks
// below that only to stay on one sheet. It never goes below 9 points, the smallest type
// printed for reading at arm's length (a timetable's, a map's own small print; the sheets'
// labels here): a longer key is laid out anew over as many sheets as it needs.
constexpr double KEY_READING = 11.0; // points
constexpr double KEY_SMALLEST = 9.0;

// The key's words' height, in cells: its entries' texts are the primitives after its frame.
double key_words(const MapDrawing* d) {
    return d->items[d->key_first + 1].width;
}

// A long key laid out on its sheets at `scale` points a cell: as many of the drawing's columns
// across as a sheet's printed area holds under its heading, each as many entries down as it
// holds, and the sheets that takes.
struct KeyFlow {
    double scale;
    int16_t columns;
    int16_t rows;
    int16_t sheets;
};

KeyFlow key_flow(const MapDrawing* d, const MapSheetPlan* p, double scale) {
    // Past the frame as the drawing has it, a column more for each key_column of room, a row
    // more for each key_row (the slack: a layout that fits exactly, computed a hair over).
    constexpr double SLACK = 1e-9;
    double room_w = p->printable_w / scale - (d->key_x2 - d->key_x1);
    double room_h = (p->printable_h - HEADING_ROOM) / scale - (d->key_y2 - d->key_y1);
    double columns = d->key_columns + std::floor(room_w / d->key_column + SLACK);
    double rows = d->key_rows + std::floor(room_h / d->key_row + SLACK);
    KeyFlow f{scale, 1, 1, 0};
    f.columns = static_cast<int16_t>(std::clamp(columns, 1.0, double(d->key_entries)));
    f.rows = static_cast<int16_t>(std::clamp(rows, 1.0, double(d->key_entries)));
    int32_t per_sheet = int32_t{f.columns} * f.rows;
    f.sheets = static_cast<int16_t>((d->key_entries + per_sheet - 1) / per_sheet);
    return f;
}

// The layout of a long key: at the largest size up to the reading size that takes no more
// sheets than the smallest size does. The smallest is KEY_SMALLEST; where a single entry would
// not fit a sheet at that (a label of 63 wide letters), it is the size the entry just fits at,
// and no size is larger.
KeyFlow long_key(const MapDrawing* d, const MapSheetPlan* p) {
    double em = key_words(d);
    double one_w = d->key_x2 - d->key_x1 - (d->key_columns - 1) * d->key_column;
    double one_h = d->key_y2 - d->key_y1 - (d->key_rows - 1) * d->key_row;
    double fits_one = std::fmin(p->printable_w / one_w, (p->printable_h - HEADING_ROOM) / one_h);
    KeyFlow low = key_flow(d, p, std::fmin(KEY_SMALLEST / em, fits_one));
    KeyFlow high = key_flow(d, p, std::fmin(KEY_READING / em, fits_one));
    int16_t sheets = low.sheets;
    if (high.sheets <= sheets) {
        return high;
    }
    // The sheets a size takes grow with it: halve the range between a size that takes no more
    // than the smallest's and one that takes more.
    for (int16_t step = 0; step < 40; step++) {
        KeyFlow middle = key_flow(d, p, (low.scale + high.scale) / 2);
        (middle.sheets <= sheets ? low : high) = middle;
    }
    return low;
}

// Sheet `sheet` of a long key: the entries it holds, in columns of `rows` (fewer on the last
// sheet, as many down each column as share its entries out evenly), each run of entries that
// stands together in one column of the drawing and of the sheet moved there at once.
void long_key_sheet(cairo_t* cr, const MapDrawing* d, const KeyFlow& f, int16_t sheet) {
    int32_t per_sheet = int32_t{f.columns} * f.rows;
    int32_t first = sheet * per_sheet;
    int32_t count = std::min(per_sheet, d->key_entries - first);
    auto columns = static_cast<int16_t>((count + f.rows - 1) / f.rows);
    auto rows = static_cast<int16_t>((count + columns - 1) / columns);
    double s = f.scale;
    cairo_save(cr);
    cairo_translate(cr, MAP_SHEET_MARGIN - d->key_x1 * s,
                    MAP_SHEET_MARGIN + HEADING_ROOM - d->key_y1 * s);
    map_paint_key_frame(cr, d, s, columns, rows);
    for (int32_t e = first; e < first + count;) {
        int32_t slot = e - first;
        int32_t end = std::min({first + count, first + (slot / rows + 1) * rows,
                                (e / d->key_rows + 1) * int32_t{d->key_rows}});
        double dx = (slot / rows - e / d->key_rows) * d->key_column;
        double dy = (slot % rows - e % d->key_rows) * d->key_row;
        cairo_save(cr);
        cairo_translate(cr, dx * s, dy * s);
        map_paint_key_entries(cr, d, s, e, end - e);
        cairo_restore(cr);
        e = end;
    }
    cairo_restore(cr);
}

// The sheets of a tiled map's room key, after the assembly sheet: the key alone on one sheet
// as the drawing lays it out, at a size its words read well at, or smaller where it would not
// fit; or, where they would have to be smaller than KEY_SMALLEST for that, the key's entries
// laid out anew over as many sheets as they need, split between entries, each sheet headed
// with its number ("Key, sheet 2 of 3").
void key_sheets(cairo_t* cr, const MapDrawing* d, const MapSheetPlan* p) {
    double em = key_words(d);
    double lw = d->key_x2 - d->key_x1;
    double lh = d->key_y2 - d->key_y1;
    double scale = std::fmin(KEY_READING / em,
                             std::fmin(p->printable_w / lw, (p->printable_h - HEADING_ROOM) / lh));
    if (scale >= KEY_SMALLEST / em) {
        cairo_save(cr);
        cairo_translate(cr, MAP_SHEET_MARGIN - d->key_x1 * scale,
                        MAP_SHEET_MARGIN + HEADING_ROOM - d->key_y1 * scale);
        map_paint_key(cr, d, scale);
        cairo_restore(cr);
        end_headed_sheet(cr, "Key");
        return;
    }
    KeyFlow f = long_key(d, p);
    for (int16_t sheet = 0; sheet < f.sheets; sheet++) {
        long_key_sheet(cr, d, f, sheet);
        end_headed_sheet(cr, f.sheets == 1 ? std::string("Key")
                                           : "Key, sheet " + std::to_string(sheet + 1) + " of " +
                                                 std::to_string(f.sheets));
    }
}

// The first page of a tiled map: the whole drawing (the legend too, not the key) fitted to the
// printed area, each sheet's share of the map outlined and named over it; the sheets left out
// filled pale, dashed and unnamed. The outlines stop at the map's edge.
void assembly_sheet(cairo_t* cr, const MapDrawing* d, const MapSheetPlan* p) {
    double pw = p->printable_w;
    double ph = p->printable_h - HEADING_ROOM;
    double top = MAP_SHEET_MARGIN + HEADING_ROOM;
    Placed placed = place(cr, d, MAP_SHEET_MARGIN, top, pw, ph, false);
    double scale = placed.scale;
    double x0 = placed.x0;
    double y0 = placed.y0;
    double map_w = d->map_width * scale;
    double map_h = d->map_height * scale;
    double to_page = scale / p->cell; // map points to assembly points
    for (int pass = 0; pass < 2; pass++) {
        for (int32_t b = 0; b < p->down; b++) {
            for (int32_t a = 0; a < p->across; a++) {
                bool kept = p->kept[static_cast<size_t>(b) * p->across + a] != 0;
                if (kept != (pass == 1)) {
                    continue;
                }
                double x1 = x0 + a * p->step_x * to_page;
                double y1 = y0 + b * p->step_y * to_page;
                double x2 = std::fmin(x1 + p->printable_w * to_page, x0 + map_w);
                double y2 = std::fmin(y1 + p->printable_h * to_page, y0 + map_h);
                cairo_save(cr);
                cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
                if (!kept) {
                    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
                    cairo_fill_preserve(cr);
                    const double dash[] = {3.0, 2.0};
                    cairo_set_dash(cr, dash, 2, 0.0);
                    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
                    cairo_set_line_width(cr, 0.6);
                    cairo_stroke(cr);
                } else {
                    cairo_set_source_rgb(cr, 0.12, 0.3, 0.62);
                    cairo_set_line_width(cr, 1.0);
                    cairo_stroke(cr);
                    double size = std::fmax(5.0, std::fmin(12.0, (x2 - x1) / 4));
                    words(cr, x1 + 2.5, y1 + 2.5 + size * 0.8, size, map_sheet_name(a, b));
                }
                cairo_restore(cr);
            }
        }
    }
    std::string heading = "Assembly sheet: " + std::to_string(p->kept_count) +
                          (p->kept_count == 1 ? " sheet printed, " : " sheets printed, ") +
                          std::to_string(p->across) + " \u00D7 " + std::to_string(p->down) +
                          " in all; neighbours overlap by half a cell";
    end_headed_sheet(cr, heading);
}

// A printed sheet: its share of the map (without the legend) at the plan's scale, clipped to
// the printed area, crop marks at its corners and its label below.
void printed_sheet(cairo_t* cr, const MapDrawing* d, const MapSheetPlan* p, int32_t a, int32_t b) {
    double pw = p->printable_w;
    double ph = p->printable_h;
    cairo_save(cr);
    cairo_rectangle(cr, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN, pw, ph);
    cairo_clip(cr);
    cairo_translate(cr, MAP_SHEET_MARGIN - a * p->step_x, MAP_SHEET_MARGIN - b * p->step_y);
    map_paint_map(cr, d, p->cell);
    cairo_restore(cr);
    crop_marks(cr, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN + pw,
               MAP_SHEET_MARGIN + ph);
    cairo_set_source_rgb(cr, 0, 0, 0);
    words(cr, MAP_SHEET_MARGIN + 26.0, p->page_height - MAP_SHEET_MARGIN / 2 + 3.0, 9.0,
          map_sheet_label(a, b, p->across, p->down));
    cairo_show_page(cr);
}

} // namespace

bool map_write_pdf(const MapDrawing* d, const MapPdfOptions* o, const MapSheetPlan* plan,
                   FILE* stream) {
    double page_w = o->paper_width;
    double page_h = o->paper_height;
    double pw = page_w - 2 * MAP_SHEET_MARGIN;
    double ph = page_h - 2 * MAP_SHEET_MARGIN;
    bool landscape = false;
    if (plan != nullptr) {
        page_w = plan->page_width;
        page_h = plan->page_height;
    } else {
        double portrait = std::fmin(pw / d->width, ph / d->height);
        double turned = std::fmin(ph / d->width, pw / d->height);
        landscape = turned > portrait;
        if (landscape) {
            std::swap(page_w, page_h);
            std::swap(pw, ph);
        }
    }
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(map_cairo_write_stream, stream, page_w, page_h);
    cairo_t* cr = cairo_create(surface);
    if (plan == nullptr) {
        place(cr, d, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN, pw, ph, true);
        cairo_show_page(cr);
    } else {
        if (plan->across * plan->down > 1) {
            assembly_sheet(cr, d, plan);
        }
        if (d->key_first < d->count) {
            key_sheets(cr, d, plan);
        }
        for (int32_t b = 0; b < plan->down; b++) {
            for (int32_t a = 0; a < plan->across; a++) {
                if (plan->kept[static_cast<size_t>(b) * plan->across + a]) {
                    printed_sheet(cr, d, plan, a, b);
                }
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
