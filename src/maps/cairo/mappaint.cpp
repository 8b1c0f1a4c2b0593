// cairo's SVG and PDF surfaces drawing the map primitives, and the painter that the PNG
// pictures (mappng.cpp) use too.
#include "maps/cairo/mappaint.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cmath>

namespace {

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

cairo_status_t write_stream(void* closure, const unsigned char* data, unsigned int length) {
    FILE* stream = static_cast<FILE*>(closure);
    return fwrite(data, 1, length, stream) == length ? CAIRO_STATUS_SUCCESS
                                                     : CAIRO_STATUS_WRITE_ERROR;
}

// The area the context may still paint, widened by `margin`.
struct Paintable {
    double x1;
    double y1;
    double x2;
    double y2;
    double margin;
};

// Whether a rectangle, line or frame lies wholly outside the paintable area, with room for its
// width, its caps and joins. Other shapes are always painted.
bool outside(const MapPrimitive& p, double scale, const Paintable& a) {
    if (p.shape != SHAPE_RECT && p.shape != SHAPE_LINE && p.shape != SHAPE_FRAME) {
        return false;
    }
    double room = (p.shape == SHAPE_RECT ? 0.0 : p.width * scale) + a.margin;
    return std::fmax(p.x1, p.x2) * scale + room < a.x1 ||
           std::fmin(p.x1, p.x2) * scale - room > a.x2 ||
           std::fmax(p.y1, p.y2) * scale + room < a.y1 ||
           std::fmin(p.y1, p.y2) * scale - room > a.y2;
}

// Sheets across one length of the map for a printable length, neighbours overlapping by
// half a cell.
int32_t tiles(double map, double printable, double cell) {
    if (map <= printable) {
        return 1;
    }
    double step = printable - cell / 2;
    return 1 + static_cast<int32_t>(std::ceil((map - printable) / step - 1e-9));
}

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

} // namespace

void map_paint(cairo_t* cr, const MapDrawing* drawing, double scale) {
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
    cairo_device_to_user_distance(cr, &area.margin, &dy);
    area.margin = std::fmax(std::fabs(area.margin), std::fabs(dy));
    for (int32_t i = 0; i < drawing->count; i++) {
        const MapPrimitive& p = drawing->items[i];
        if (outside(p, scale, area)) {
            continue;
        }
        set_colour(cr, p.colour);
        double x1 = p.x1 * scale;
        double y1 = p.y1 * scale;
        double x2 = p.x2 * scale;
        double y2 = p.y2 * scale;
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
        default:
            cairo_set_line_width(cr, p.width * scale);
            cairo_set_line_cap(cr, cap(p.cap));
            cairo_move_to(cr, x1, y1);
            cairo_line_to(cr, x2, y2);
            cairo_stroke(cr);
            break;
        }
    }
    cairo_restore(cr);
}

bool map_write_svg(const MapDrawing* drawing, int32_t ppg, FILE* stream) {
    double width = drawing->width * ppg;
    double height = drawing->height * ppg;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(write_stream, stream, width, height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    map_paint(cr, drawing, ppg);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

std::string map_sheet_label(int32_t across, int32_t down, int32_t columns, int32_t rows) {
    // Columns lettered A .. Z, then AA, AB, ...
    std::string letters;
    for (int32_t n = across + 1; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters + std::to_string(down + 1) + " of " + std::to_string(columns) + " \u00D7 " +
           std::to_string(rows);
}

bool map_pdf_sheets(const MapDrawing* drawing, const MapPdfOptions* o, MapSheets* sheets) {
    *sheets = MapSheets{1, 1, false};
    double pw = o->paper_width - 2 * MAP_PDF_MARGIN;
    double ph = o->paper_height - 2 * MAP_PDF_MARGIN;
    if (o->cell <= 0) {
        double portrait = std::fmin(pw / drawing->width, ph / drawing->height);
        double landscape = std::fmin(ph / drawing->width, pw / drawing->height);
        sheets->landscape = landscape > portrait;
        return true;
    }
    if (o->cell / 2 >= std::fmin(pw, ph) || o->cell > std::fmin(pw, ph)) {
        return false;
    }
    double mw = drawing->width * o->cell;
    double mh = drawing->height * o->cell;
    int32_t portrait_across = tiles(mw, pw, o->cell);
    int32_t portrait_down = tiles(mh, ph, o->cell);
    int32_t landscape_across = tiles(mw, ph, o->cell);
    int32_t landscape_down = tiles(mh, pw, o->cell);
    if (landscape_across * landscape_down < portrait_across * portrait_down) {
        *sheets = MapSheets{landscape_across, landscape_down, true};
    } else {
        *sheets = MapSheets{portrait_across, portrait_down, false};
    }
    return true;
}

bool map_write_pdf(const MapDrawing* drawing, const MapPdfOptions* o, FILE* stream) {
    MapSheets sheets;
    if (!map_pdf_sheets(drawing, o, &sheets)) {
        return false;
    }
    double page_w = sheets.landscape ? o->paper_height : o->paper_width;
    double page_h = sheets.landscape ? o->paper_width : o->paper_height;
    double pw = page_w - 2 * MAP_PDF_MARGIN;
    double ph = page_h - 2 * MAP_PDF_MARGIN;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_stream, stream, page_w, page_h);
    cairo_t* cr = cairo_create(surface);
    if (o->cell <= 0) {
        double scale = std::fmin(pw / drawing->width, ph / drawing->height);
        double x = MAP_PDF_MARGIN + (pw - drawing->width * scale) / 2;
        double y = MAP_PDF_MARGIN + (ph - drawing->height * scale) / 2;
        cairo_translate(cr, x, y);
        map_paint(cr, drawing, scale);
        cairo_show_page(cr);
    } else {
        double step_x = pw - o->cell / 2;
        double step_y = ph - o->cell / 2;
        for (int32_t down = 0; down < sheets.down; down++) {
            for (int32_t across = 0; across < sheets.across; across++) {
                cairo_save(cr);
                cairo_rectangle(cr, MAP_PDF_MARGIN, MAP_PDF_MARGIN, pw, ph);
                cairo_clip(cr);
                cairo_translate(cr, MAP_PDF_MARGIN - across * step_x,
                                MAP_PDF_MARGIN - down * step_y);
                map_paint(cr, drawing, o->cell);
                cairo_restore(cr);
                crop_marks(cr, MAP_PDF_MARGIN, MAP_PDF_MARGIN, MAP_PDF_MARGIN + pw,
                           MAP_PDF_MARGIN + ph);
                std::string label = map_sheet_label(across, down, sheets.across, sheets.down);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                       CAIRO_FONT_WEIGHT_NORMAL);
                cairo_set_font_size(cr, 9.0);
                cairo_move_to(cr, MAP_PDF_MARGIN + 26.0, page_h - MAP_PDF_MARGIN / 2 + 3.0);
                cairo_show_text(cr, label.c_str());
                cairo_show_page(cr);
            }
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
