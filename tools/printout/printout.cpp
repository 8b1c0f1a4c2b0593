// corrix-printout: shows what a 9-pin Epson printer would make of a printer file (such as the
// one corrix's print command writes): OUT.pdf gets every page as a 612 x 792 point PDF page,
// OUT.png one 360 dots-per-inch PNG per page. Black round dots on white paper.
#include "platform/disk/outfile.h"
#include "printer/paper.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* PROGRAM = "corrix-printout";
constexpr size_t INPUT_LIMIT = 64u * 1024u * 1024u;
constexpr size_t NAME_SIZE = 4096;

PaperDots paper; // the printed sheets, some 3 MB: the one paper the program renders onto

// PNG pages at 360 dots per inch: 5 pixels a point. A dot column is 6 pixels wide and a dot row
// 5 pixels high; a dot is a 5-pixel disc in the left 5 pixels of its column, so its centre lies
// 2.5 pixels from the column's left edge and the top of its row, as in the PDF (0.5 point).
constexpr int32_t PNG_SCALE = 5;
constexpr int32_t PNG_WIDTH = PAPER_WIDTH_POINTS * PNG_SCALE;   // 3060
constexpr int32_t PNG_HEIGHT = PAPER_HEIGHT_POINTS * PNG_SCALE; // 3960
constexpr int32_t PNG_LEFT = PAPER_LEFT_MARGIN_POINTS * PNG_SCALE;
constexpr int32_t PNG_COLUMN_PIXELS = 6;
constexpr int32_t PNG_ROW_BYTES = (PNG_WIDTH + 7) / 8;
constexpr png_uint_32 PNG_PIXELS_PER_METRE = 14173; // 360 per inch

// The disc: for each of its 5 pixel rows, the first and last pixel it covers.
constexpr int32_t DISC_SPANS[PNG_SCALE][2] = {{1, 3}, {0, 4}, {0, 4}, {0, 4}, {1, 3}};

uint8_t input[INPUT_LIMIT + 1];

void usage(FILE* to) {
    fprintf(to,
            "usage: %s [--continuous] IN.prn OUT.pdf|OUT.png\n"
            "Renders the byte stream of a 9-pin Epson printer onto 8.5 x 11 inch pages.\n"
            "OUT.pdf: one PDF with every page. OUT.png: one PNG per page at 360 dots per\n"
            "inch; with more than one page, the page number goes before \".png\"\n"
            "(OUT-1.png, OUT-2.png, ...). Each print starts on a new sheet.\n"
            "  --continuous  print on the fanfold paper as one stream, each print\n"
            "                right below the one before\n"
            "  --help, -h    show this text\n"
            "  --version     show the program's name and version\n"
            "See corrix-printout(1).\n",
            PROGRAM);
}

// Reads the whole file into input; false with a message on stderr.
bool read_input(const char* path, size_t* length) {
    FILE* in = input_open(path); // a FIFO nobody writes to reads as empty, not for ever
    if (in == nullptr) {
        fprintf(stderr, "%s: cannot open %s: %s\n", PROGRAM, path, strerror(errno));
        return false;
    }
    size_t total = 0;
    while (total < sizeof input) {
        size_t got = fread(input + total, 1, sizeof input - total, in);
        if (got == 0) {
            break;
        }
        total += got;
    }
    bool failed = ferror(in) != 0;
    int error = errno;
    fclose(in);
    if (failed) {
        fprintf(stderr, "%s: cannot read %s: %s\n", PROGRAM, path, strerror(error));
        return false;
    }
    if (total > INPUT_LIMIT) {
        fprintf(stderr, "%s: %s is larger than %zu MiB\n", PROGRAM, path,
                INPUT_LIMIT / (1024u * 1024u));
        return false;
    }
    *length = total;
    return true;
}

// Outputs are written safely: to a temporary in the target's folder that takes the target's
// place only once it is whole on the disk, so a failure or a kill leaves the old file (or none)
// and a FIFO nobody reads fails at once instead of hanging. NULL when it cannot be opened.
FILE* begin_output(SafeFile* file, const char* path) {
    if (safefile_open(file, path) == 0) {
        fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path, output_failure(path, errno));
        return nullptr;
    }
    return file->stream;
}

// The PDF goes out through this program's own stream, so that every failed write and the
// closing flush are seen (cairo's own file stream does not check the close).
int pdf_errno;

cairo_status_t pdf_write(void* closure, const unsigned char* data, unsigned int length) {
    FILE* out = static_cast<FILE*>(closure);
    if (fwrite(data, 1, length, out) != length) {
        pdf_errno = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The dot as a PDF draws it: the one glyph of a font of this program's own, a disc 1 point
// across in the top left of its 1.2 x 1 point dot cell, the glyph's origin at the cell's top
// left corner. A page is its dots drawn as that glyph at their places, one run of glyphs per
// dot row: the PDF holds the disc's outline once (cairo writes the font as a Type 3 font) and
// each dot as one character of a text run, so a page is small and quick to write, and its dots
// stay round at any zoom.
constexpr unsigned long DOT_GLYPH = 1;
constexpr double DOT_COLUMN_POINTS = 72.0 / 60.0;
constexpr double PI = 3.14159265358979323846;

cairo_status_t dot_font_init(cairo_scaled_font_t*, cairo_t*, cairo_font_extents_t* extents) {
    extents->ascent = 0;
    extents->descent = 1;
    extents->height = 1;
    extents->max_x_advance = DOT_COLUMN_POINTS;
    extents->max_y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t dot_glyph(cairo_scaled_font_t*, unsigned long, cairo_t* cr,
                         cairo_text_extents_t* extents) {
    cairo_arc(cr, 0.5, 0.5, 0.5, 0, 2 * PI);
    cairo_fill(cr);
    extents->x_bearing = 0;
    extents->y_bearing = 0;
    extents->width = 1;
    extents->height = 1;
    extents->x_advance = DOT_COLUMN_POINTS;
    extents->y_advance = 0;
    return CAIRO_STATUS_SUCCESS;
}

// The dot font at 1 point to the unit, without hinting: the glyphs stand exactly where the dots
// are struck.
void set_dot_font(cairo_t* cr) {
    cairo_font_face_t* face = cairo_user_font_face_create();
    cairo_user_font_face_set_init_func(face, dot_font_init);
    cairo_user_font_face_set_render_glyph_func(face, dot_glyph);
    cairo_set_font_face(cr, face);
    cairo_font_face_destroy(face);
    cairo_set_font_size(cr, 1.0);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Every page on one PDF surface, each dot the dot glyph.
bool write_pdf(const char* path, const PaperDots* result) {
    static SafeFile file;
    FILE* out = begin_output(&file, path);
    if (out == nullptr) {
        return false;
    }
    pdf_errno = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        pdf_write, out, PAPER_WIDTH_POINTS, PAPER_HEIGHT_POINTS);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, PROGRAM);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    set_dot_font(cr);
    static cairo_glyph_t glyphs[PAPER_COLUMNS];
    for (int16_t page = 0; page < paper_page_count(result); page++) {
        for (int16_t row = 0; row < PAPER_ROWS; row++) {
            int count = 0;
            for (int16_t column = 0; column < PAPER_COLUMNS; column++) {
                if (paper_dot(result, page, row, column) != 0) {
                    glyphs[count].index = DOT_GLYPH;
                    glyphs[count].x = PAPER_LEFT_MARGIN_POINTS + column * DOT_COLUMN_POINTS;
                    glyphs[count].y = row;
                    count++;
                }
            }
            if (count > 0) {
                cairo_show_glyphs(cr, glyphs, count);
            }
        }
        cairo_show_page(cr);
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    int error = pdf_errno;
    if (status != CAIRO_STATUS_SUCCESS || error != 0) {
        safefile_abandon(&file);
    } else if (safefile_commit(&file) == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (status != CAIRO_STATUS_SUCCESS || error != 0) {
        fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path,
                error != 0 ? strerror(error) : cairo_status_to_string(status));
        return false;
    }
    return true;
}

// One pixel row of a PNG page, one bit a pixel, 1 white: the discs of the dot row it crosses.
void png_row(const PaperDots* result, int16_t page, int32_t y, png_byte* line) {
    memset(line, 0xFF, PNG_ROW_BYTES);
    int16_t row = static_cast<int16_t>(y / PNG_SCALE);
    const int32_t* span = DISC_SPANS[y % PNG_SCALE];
    for (int16_t column = 0; column < PAPER_COLUMNS; column++) {
        if (paper_dot(result, page, row, column) == 0) {
            continue;
        }
        int32_t left = PNG_LEFT + column * PNG_COLUMN_PIXELS;
        for (int32_t x = left + span[0]; x <= left + span[1]; x++) {
            line[x / 8] = static_cast<png_byte>(line[x / 8] & ~(0x80 >> (x % 8)));
        }
    }
}

// What went wrong inside libpng: its message, and errno as the failing write left it.
char png_failure[256];
int png_errno;

[[noreturn]] void png_failed(png_structp png, png_const_charp message) {
    png_errno = errno;
    snprintf(png_failure, sizeof png_failure, "%s", message);
    png_longjmp(png, 1);
}

void png_warning(png_structp, png_const_charp) {}

// Encodes one page as PNG onto out, a safe file's stream, and brings it to the disk, so that
// putting it in place cannot fail for want of room. False after the line that says why.
bool encode_png_page(FILE* out, const char* path, const PaperDots* result, int16_t page) {
    png_failure[0] = '\0';
    png_errno = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    static png_byte line[PNG_ROW_BYTES];
    // Set only after the last libpng call that can jump back here.
    volatile bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        png_set_IHDR(png, info, PNG_WIDTH, PNG_HEIGHT, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(png, info, PNG_PIXELS_PER_METRE, PNG_PIXELS_PER_METRE, PNG_RESOLUTION_METER);
        png_write_info(png, info);
        for (int32_t y = 0; y < PNG_HEIGHT; y++) {
            png_row(result, page, y, line);
            png_write_row(png, line);
        }
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    if (!written) {
        const char* why = png_errno != 0
                              ? strerror(png_errno)
                              : (png_failure[0] != '\0' ? png_failure : "PNG encoding failed");
        fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path, why);
        return false;
    }
    errno = 0;
    if (fflush(out) != 0 || ferror(out) != 0 || (fsync(fileno(out)) != 0 && errno != EINVAL)) {
        fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, path,
                strerror(errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}

// The name of page `page` (from 0) of a set of `pages`: a single page is OUT itself; several
// are OUT with "-N" before ".png", N from 1. False when the name would be too long.
bool page_name(char* name, size_t size, const char* path, int16_t pages, int16_t page) {
    if (pages == 1) {
        return snprintf(name, size, "%s", path) < static_cast<int>(size);
    }
    size_t stem = strlen(path) - 4;
    int n = snprintf(name, size, "%.*s-%d%s", static_cast<int>(stem), path, page + 1, path + stem);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Removes name when it is a PNG file (not a link, a folder or a file of another kind).
void remove_png(const char* name) {
    struct stat status;
    if (lstat(name, &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {};
    FILE* in = input_open(name);
    if (in == nullptr) {
        return;
    }
    bool png =
        fread(head, 1, sizeof head, in) == sizeof head && memcmp(head, SIGNATURE, sizeof head) == 0;
    fclose(in);
    if (png) {
        unlink(name);
    }
}

// A PNG page set replaces the earlier set whole. Every page is written to its temporary and
// brought to the disk first; only when all are whole do they take their places, so a failure
// (a full disk) leaves the earlier set as it was. Then the earlier set's pages that the new
// one has not go: OUT.png beside several pages, OUT-N.png past the new last page.
bool write_png(const char* path, const PaperDots* result) {
    static SafeFile files[PAPER_MAX_PAGES];
    static char names[PAPER_MAX_PAGES][NAME_SIZE];
    int16_t pages = paper_page_count(result);
    int16_t opened = 0;
    bool ready = true;
    for (int16_t page = 0; page < pages && ready; page++) {
        if (!page_name(names[page], NAME_SIZE, path, pages, page)) {
            fprintf(stderr, "%s: output name too long: %s\n", PROGRAM, path);
            ready = false;
            break;
        }
        FILE* out = begin_output(&files[page], names[page]);
        if (out == nullptr) {
            ready = false;
            break;
        }
        opened++;
        ready = encode_png_page(out, names[page], result, page);
    }
    int16_t placed = 0;
    while (ready && placed < pages) {
        if (safefile_commit(&files[placed]) == 0) {
            fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, names[placed],
                    strerror(errno != 0 ? errno : EIO));
            ready = false;
        }
        placed++;
    }
    for (int16_t page = placed; page < opened; page++) {
        safefile_abandon(&files[page]);
    }
    if (!ready) {
        return false;
    }
    char name[NAME_SIZE];
    if (pages > 1) {
        remove_png(path);
    }
    for (int16_t page = pages == 1 ? 0 : pages; page < PAPER_MAX_PAGES; page++) {
        if (page_name(name, sizeof name, path, PAPER_MAX_PAGES, page)) {
            remove_png(name);
        }
    }
    return true;
}

// The renderer's problems, one line each, after the input's name.
void report_problems(const char* path, const PaperDots* result) {
    const char* line = result->messages;
    while (*line != '\0') {
        const char* end = strchr(line, '\n');
        int n = end == nullptr ? static_cast<int>(strlen(line)) : static_cast<int>(end - line);
        fprintf(stderr, "%s: %s: %.*s\n", PROGRAM, path, n, line);
        if (end == nullptr) {
            break;
        }
        line = end + 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version answer wherever they stand.
    for (int k = 1; k < argc; k++) {
        if (strcmp(argv[k], "-h") == 0 || strcmp(argv[k], "--help") == 0) {
            usage(stdout);
            return 0;
        }
        if (strcmp(argv[k], "--version") == 0) {
            printf("%s %s\n", PROGRAM, CORRIX_VERSION);
            return 0;
        }
    }
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    // --continuous may stand anywhere; the two names keep their order.
    bool continuous = false;
    const char* names[2] = {nullptr, nullptr};
    int named = 0;
    for (int k = 1; k < argc; k++) {
        if (strcmp(argv[k], "--continuous") == 0) {
            continuous = true;
        } else if (argv[k][0] == '-' && argv[k][1] != '\0') {
            fprintf(stderr, "%s: unknown option '%s' (see %s --help)\n", PROGRAM, argv[k], PROGRAM);
            return 2;
        } else if (named < 2) {
            names[named++] = argv[k];
        } else {
            named = 3;
        }
    }
    if (named != 2 || names[0][0] == '\0') {
        fprintf(stderr, "usage: %s [--continuous] IN.prn OUT.pdf|OUT.png (see %s --help)\n",
                PROGRAM, PROGRAM);
        return 2;
    }
    const char* in_name = names[0];
    const char* out_name = names[1];
    bool pdf = ends_with(out_name, ".pdf");
    bool png = ends_with(out_name, ".png");
    if (!pdf && !png) {
        fprintf(stderr, "%s: %s: the output name must end in .pdf or .png (see %s --help)\n",
                PROGRAM, out_name, PROGRAM);
        return 2;
    }
    size_t length = 0;
    if (!read_input(in_name, &length)) {
        return 1;
    }
    paper_render_prints(input, length, &paper, continuous ? 0 : -1);
    report_problems(in_name, &paper);
    bool written = pdf ? write_pdf(out_name, &paper) : write_png(out_name, &paper);
    return written ? 0 : 1;
}
