// Screenshots: the screen as an 8-bit palette PNG whose pixel values are the colour indices and
// whose palette is the standard EGA/VGA one, so that a test reads exact colours back; and the
// screen's characters as a text file. The browser build has no libpng: its page makes its
// screenshots from the canvas, and the PNG routines here report failure.
#include "platform/harness/pngfile.h"

#if !defined(__EMSCRIPTEN__)
#include <png.h>

#include <csetjmp>
#endif
#include <cstdio>

#include "platform/disk/outfile.h"
#include "platform/pc/palette.h"
#include "platform/pc/vga.h"

namespace {

uint8_t render_buffer[SCREEN_HEIGHT * SCREEN_WIDTH];
char text_buffer[GRAPHICS_TEXT_ROWS * (TEXT_COLUMNS + 1) + 1];

#if defined(__EMSCRIPTEN__)
constexpr bool PNG_AVAILABLE = false;

bool write_png(FILE*, const uint8_t*, int16_t, int16_t) {
    return false;
}

bool read_png(FILE*, uint8_t*, int32_t, int16_t*, int16_t*) {
    return false;
}
#else
constexpr bool PNG_AVAILABLE = true;

// A file that cannot be written or read is reported by the result alone, so libpng's own
// messages are not printed.
void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void quiet_warning(png_structp, png_const_charp) {}

// libpng reports its errors by a long jump back to the setjmp of the routine that started it;
// these routines keep only plain values on the stack, so the jump skips no destructor.
bool write_png(FILE* file, const uint8_t* indices, int16_t width, int16_t height) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[PALETTE_SIZE];
    for (int16_t i = 0; i < PALETTE_SIZE; i++) {
        palette[i].red = EGA_PALETTE[i][0];
        palette[i].green = EGA_PALETTE[i][1];
        palette[i].blue = EGA_PALETTE[i][2];
    }
    png_set_PLTE(png, info, palette, PALETTE_SIZE);
    png_write_info(png, info);
    for (int16_t y = 0; y < height; y++) {
        png_write_row(png, indices + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool read_png(FILE* file, uint8_t* indices, int32_t max_bytes, int16_t* width, int16_t* height) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || w > 32767 || h > 32767 ||
        static_cast<uint64_t>(w) * h > static_cast<uint64_t>(max_bytes)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_packing(png); // smaller bit depths give one index per byte
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    for (int pass = 0; pass < passes; pass++) {
        for (png_uint_32 y = 0; y < h; y++) {
            png_read_row(png, indices + static_cast<size_t>(y) * w, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    *width = static_cast<int16_t>(w);
    *height = static_cast<int16_t>(h);
    return true;
}
#endif

} // namespace

bool png_write_indices(const char* path, const uint8_t* indices, int16_t width, int16_t height) {
    if (!PNG_AVAILABLE || width <= 0 || height <= 0) {
        return false;
    }
    // Written safely: a file that was there stays whole until the new picture is; a FIFO
    // with no reader is refused at once.
    SafeFile file;
    if (!safefile_open(&file, path)) {
        return false;
    }
    if (!write_png(file.stream, indices, width, height)) {
        safefile_abandon(&file);
        return false;
    }
    return safefile_commit(&file) != 0;
}

bool png_read_indices(const char* path, uint8_t* indices, int32_t max_bytes, int16_t* width,
                      int16_t* height) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool read = read_png(file, indices, max_bytes, width, height);
    std::fclose(file);
    return read;
}

bool screenshot_write(const char* path) {
    int16_t width = 0;
    int16_t height = 0;
    vga_render(render_buffer, &width, &height);
    return png_write_indices(path, render_buffer, width, height);
}

bool screentext_write(const char* path) {
    int32_t length = vga_text_dump(text_buffer, static_cast<int32_t>(sizeof text_buffer));
    return safefile_write(path, text_buffer, static_cast<size_t>(length)) != 0;
}
