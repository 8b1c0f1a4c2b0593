// Puzzle sheets on PDF pages with cairo: the words set at sizes for paper, the map fitted to
// what is left of the page.
#include "maps/cairo/mappuzzle.h"

#include "maps/cairo/mappaint.h"
#include "maps/sheets.h"

#include <cairo-pdf.h>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

struct MapPuzzlePdf {
    cairo_surface_t* surface;
    cairo_t* cr;
    double paper_width;
    double paper_height;
    int16_t places_used; // of the page of quarters now open
};

namespace {

constexpr double TITLE_SIZE = 20.0; // points
constexpr double NUMBER_SIZE = 16.0;
constexpr double SMALL_SIZE = 8.0;
constexpr double LINE_GAP = 6.0;
constexpr double MAP_GAP = 14.0; // between the words and the map
constexpr double LABEL_SIZE = 12.0;

// Sets text centred on x with its top at y, shrunk to `widest`; the height it took.
double centred(cairo_t* cr, const char* text, double x, double y, double size, double widest,
               bool bold) {
    if (text == nullptr || text[0] == '\0') {
        return 0.0;
    }
    cairo_text_extents_t extents;
    size = map_fit_font(cr, text, size, widest, bold, &extents);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x - extents.x_advance / 2, y + size * 0.8);
    cairo_show_text(cr, text);
    return size;
}

// The drawing as large as it fits in the area at (x, y), w x h points, centred across it
// and set at its top.
void fit(cairo_t* cr, const MapDrawing* d, double x, double y, double w, double h) {
    double scale = std::fmin(w / d->width, h / d->height);
    cairo_save(cr);
    cairo_translate(cr, x + (w - d->width * scale) / 2, y);
    map_paint(cr, d, scale);
    cairo_restore(cr);
}

// The height the words above a sheet's map take.
double words_height(const char* title, const char* number, const char* small) {
    double h = 0.0;
    for (auto [text, size] : {std::pair{title, TITLE_SIZE}, std::pair{number, NUMBER_SIZE},
                              std::pair{small, SMALL_SIZE}}) {
        if (text != nullptr && text[0] != '\0') {
            h += (h > 0 ? LINE_GAP : 0.0) + size;
        }
    }
    return h;
}

} // namespace

MapPuzzlePdf* map_puzzle_pdf_open(FILE* stream, double paper_width, double paper_height) {
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(map_cairo_write_stream, stream,
                                                                   paper_width, paper_height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return new MapPuzzlePdf{surface, cairo_create(surface), paper_width, paper_height, 0};
}

void map_puzzle_pdf_sheet(MapPuzzlePdf* pdf, const MapDrawing* d, const char* title,
                          const char* number, const char* small) {
    if (pdf->places_used > 0) {
        cairo_show_page(pdf->cr);
        pdf->places_used = 0;
    }
    double words = words_height(title, number, small);
    double above = words > 0 ? words + MAP_GAP : 0.0;
    // Upright or turned, whichever makes the map larger.
    double page_w = pdf->paper_width;
    double page_h = pdf->paper_height;
    auto scale = [&](double pw, double ph) {
        return std::fmin((pw - 2 * MAP_SHEET_MARGIN) / d->width,
                         (ph - 2 * MAP_SHEET_MARGIN - above) / d->height);
    };
    if (scale(page_h, page_w) > scale(page_w, page_h)) {
        std::swap(page_w, page_h);
    }
    cairo_pdf_surface_set_size(pdf->surface, page_w, page_h);
    cairo_t* cr = pdf->cr;
    double widest = page_w - 2 * MAP_SHEET_MARGIN;
    double y = MAP_SHEET_MARGIN;
    for (auto [text, size, bold] :
         {std::tuple{title, TITLE_SIZE, true}, std::tuple{number, NUMBER_SIZE, true},
          std::tuple{small, SMALL_SIZE, false}}) {
        double took = centred(cr, text, page_w / 2, y, size, widest, bold);
        if (took > 0) {
            y += size + LINE_GAP;
        }
    }
    fit(cr, d, MAP_SHEET_MARGIN, MAP_SHEET_MARGIN + above, widest,
        page_h - 2 * MAP_SHEET_MARGIN - above);
    cairo_show_page(cr);
}

void map_puzzle_pdf_quarter(MapPuzzlePdf* pdf, const MapDrawing* d, const char* heading,
                            const char* label) {
    cairo_t* cr = pdf->cr;
    double page_w = pdf->paper_width;
    double page_h = pdf->paper_height;
    double widest = page_w - 2 * MAP_SHEET_MARGIN;
    double top = MAP_SHEET_MARGIN;
    if (heading != nullptr && heading[0] != '\0') {
        top += TITLE_SIZE + MAP_GAP;
    }
    if (pdf->places_used == 0) {
        cairo_pdf_surface_set_size(pdf->surface, page_w, page_h);
        centred(cr, heading, page_w / 2, MAP_SHEET_MARGIN, TITLE_SIZE, widest, true);
    }
    double place_w = widest / 2;
    double place_h = (page_h - MAP_SHEET_MARGIN - top) / 2;
    double x = MAP_SHEET_MARGIN + (pdf->places_used % 2) * place_w;
    double y = top + (pdf->places_used / 2) * place_h;
    double gap = 8.0; // between neighbouring places
    centred(cr, label, x + place_w / 2, y, LABEL_SIZE, place_w - gap, true);
    double below = LABEL_SIZE + LINE_GAP;
    fit(cr, d, x + gap / 2, y + below, place_w - gap, place_h - below - gap);
    pdf->places_used++;
    if (pdf->places_used == 4) {
        cairo_show_page(cr);
        pdf->places_used = 0;
    }
}

bool map_puzzle_pdf_close(MapPuzzlePdf* pdf) {
    if (pdf->places_used > 0) {
        cairo_show_page(pdf->cr);
    }
    cairo_destroy(pdf->cr);
    cairo_surface_finish(pdf->surface);
    bool ok = cairo_surface_status(pdf->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf->surface);
    delete pdf;
    return ok;
}

bool map_puzzle_pdf(const MapMaze* maze, const MapPuzzle* puzzle, int16_t style, int16_t grid,
                    const char* title, int16_t solution, double paper_width, double paper_height,
                    FILE* stream) {
    MapPuzzlePdf* pdf = map_puzzle_pdf_open(stream, paper_width, paper_height);
    if (pdf == nullptr) {
        return false;
    }
    std::unique_ptr<MapDrawing> drawing(new MapDrawing);
    MapPuzzleDrawOptions options{style, grid, 0, nullptr};
    map_puzzle_draw(maze, puzzle, &options, drawing.get());
    map_puzzle_pdf_sheet(pdf, drawing.get(), title, nullptr, nullptr);
    if (solution) {
        options.solution = -1;
        map_puzzle_draw(maze, puzzle, &options, drawing.get());
        map_puzzle_pdf_sheet(pdf, drawing.get(), title, "Solution", nullptr);
    }
    return map_puzzle_pdf_close(pdf);
}

bool map_puzzle_book(int32_t count, const std::function<uint16_t(int32_t, MapMaze*)>& maze_of,
                     int16_t style, int16_t grid, const char* title, double paper_width,
                     double paper_height, FILE* stream, std::string* error) {
    std::unique_ptr<MapMaze> maze(new MapMaze);
    std::unique_ptr<MapPuzzle> puzzle(new MapPuzzle);
    std::unique_ptr<MapDrawing> drawing(new MapDrawing);
    MapPuzzlePdf* pdf = map_puzzle_pdf_open(stream, paper_width, paper_height);
    if (pdf == nullptr) {
        return false;
    }
    bool made = true;
    MapPuzzleDrawOptions options{style, grid, 0, nullptr};
    for (int16_t pass = 0; pass < 2 && made; pass++) {
        options.solution = pass == 0 ? 0 : -1;
        for (int32_t k = 0; k < count && made; k++) {
            uint16_t seed = maze_of(k, maze.get());
            std::string why;
            if (map_puzzle_make(maze.get(), nullptr, nullptr, puzzle.get(), &why) != PUZZLE_MADE) {
                *error = "seed " + std::to_string(seed) + ": " + why;
                made = false;
                break;
            }
            map_puzzle_draw(maze.get(), puzzle.get(), &options, drawing.get());
            std::string number = std::to_string(k + 1);
            if (pass == 0) {
                std::string small = "seed " + std::to_string(seed);
                map_puzzle_pdf_sheet(pdf, drawing.get(), title, number.c_str(), small.c_str());
            } else {
                map_puzzle_pdf_quarter(pdf, drawing.get(), "Solutions", number.c_str());
            }
        }
    }
    return map_puzzle_pdf_close(pdf) && made;
}
