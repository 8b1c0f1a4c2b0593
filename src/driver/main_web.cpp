// corrix in a browser page: runs the program with the arguments the page took from its address
// and tells the page when the program has ended. Also lends the page's file panel the printout
// renderer, so that the panel can draw the paper a printer file would give, and the screen's
// text, by which the page's key legend follows the screen.
#include "driver/entry.h"
#include "platform/pc/vga.h"
#include "printer/paper.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

char screen_text[GRAPHICS_TEXT_ROWS * (TEXT_COLUMNS + 1) + 1];
constexpr size_t PRINTER_FILE_LIMIT = 4u * 1024u * 1024u;
uint8_t printer_bytes[PRINTER_FILE_LIMIT];

} // namespace

// Renders the printer file at path onto the paper; returns the number of pages, or -1 when the
// file cannot be read (or is longer than the renderer takes here).
extern "C" EMSCRIPTEN_KEEPALIVE int corrix_paper_render(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return -1;
    }
    size_t length = std::fread(printer_bytes, 1, PRINTER_FILE_LIMIT, in);
    bool failed = std::ferror(in) != 0 || (length == PRINTER_FILE_LIMIT && std::fgetc(in) != EOF);
    std::fclose(in);
    if (failed) {
        return -1;
    }
    paper_render(printer_bytes, length, &paper);
    return paper_page_count(&paper);
}

// The dots of one rendered page: PAPER_ROWS rows of PAPER_ROW_BYTES bytes, bit 7 the leftmost.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* corrix_paper_page(int page) {
    if (page < 0 || page >= paper_page_count(&paper)) {
        return nullptr;
    }
    return &paper.dots[page][0][0];
}

// The screen's characters, one line per text row: the page tells by them which keys the
// screen takes.
extern "C" EMSCRIPTEN_KEEPALIVE const char* corrix_screen_text() {
    vga_text_dump(screen_text, static_cast<int32_t>(sizeof screen_text));
    return screen_text;
}

int main(int argc, char** argv) {
    // The browser's file system starts with a mask that takes every permission from new
    // files; a desktop session's usual mask lets the program read back what it saves.
    umask(022);
    int code = corrix_run(argc, argv);
    EM_ASM({ Module.corrixPage.ended($0); }, code);
    return code;
}
