// The bit-image printer dump: reads the plan area of the screen back, x 40 to 639 and y 16 to
// 465, and sends it to an Epson-compatible printer as 75 ESC K strips 8 screen columns wide,
// the picture turned a quarter turn clockwise on the paper.
#include "printer/dump.h"

#include <cstring>

#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "platform/glue/frame.h"
#include "platform/host/keycodes.h"
#include "platform/pc/palette.h"
#include "platform/pc/printerport.h"

int16_t line_count = 0;

namespace {

constexpr int16_t PRINTER_FUNCTION_PRINT = 0;
constexpr int16_t PRINTER_FUNCTION_INIT = 1;
constexpr int16_t PRINTER_FUNCTION_STATUS = 2;

constexpr uint64_t PRINTER_WAIT_MS = 2000; // how long a busy or off-line printer is waited for
constexpr int32_t PRINTER_POLL_MS = 10;

constexpr int16_t DUMP_LEFT = 40;
constexpr int16_t DUMP_LAST_STRIP = 632;
constexpr int16_t DUMP_BOTTOM = 465;

// -1 once the printer was given up on during the current dump: nothing more is sent.
int16_t printer_abandoned = 0;

// One byte to the printer, then the wait for it to be ready again.
void send_waited(uint8_t b) {
    if (printer_abandoned) {
        return;
    }
    sendbyte(b);
    if (!waitprinter()) {
        printer_abandoned = -1;
    }
}

} // namespace

void dump_reset() {
    line_count = 0;
    printer_abandoned = 0;
}

void dumpscreen() {
    printer_abandoned = 0;
    clearstatus();
    initprinter();
    if (!waitprinter()) {
        printer_abandoned = -1;
    }
    send_waited(27);
    send_waited(65);
    send_waited(8);

    uint8_t strip[STRIP_BYTES];
    for (int16_t x0 = DUMP_LEFT; x0 <= DUMP_LAST_STRIP && !printer_abandoned; x0 += 8) {
        std::memset(strip, 0, sizeof strip);
        for (int16_t i = 0; i < STRIP_BYTES; i++) {
            int16_t y = DUMP_BOTTOM - i;
            for (int16_t b = 0; b < 8; b++) {
                int16_t color = get_pixel(x0 + b, y);
                if (color != COLOR_YELLOW && color != COLOR_DARK_GREY) {
                    strip[i] |= static_cast<uint8_t>(1u << (7 - b));
                }
            }
        }
        printstrip(strip);
    }

    if (printer_abandoned) {
        clearstatus();
        print_failure("\aPrinter Not Ready: Dump Abandoned...\n");
        return;
    }
    initprinter();
    // Nothing on the screen says where the printer's bytes went; the window's title does.
    frame_note_print(printerport_file());
}

void printstrip(const uint8_t* strip) {
    clearstatus();
    print_text("Line Count: %3d\n", line_count);
    line_count++;

    int16_t e = STRIP_BYTES - 1;
    while (e >= 0 && strip[e] == 0) {
        e--;
    }
    if (e > 0 && e < 444) {
        e += 2;
    }
    if (e > 0) {
        sendgraphics(e + 1);
        for (int16_t i = 0; i <= e; i++) {
            send_waited(strip[i]);
        }
    }
    send_waited(10);
    send_waited(13);
}

void sendgraphics(int16_t n) {
    send_waited(27);
    send_waited(75);
    send_waited(static_cast<uint8_t>(n % 256));
    send_waited(static_cast<uint8_t>(n / 256));
}

uint8_t sendbyte(uint8_t b) {
    return printerbios(PRINTER_FUNCTION_PRINT, b);
}

void initprinter() {
    printerbios(PRINTER_FUNCTION_INIT, 0);
}

uint8_t printerstatus() {
    return printerbios(PRINTER_FUNCTION_STATUS, 0);
}

int16_t waitprinter() {
    if (printerstatus() & PRINTER_NOT_BUSY) {
        return -1;
    }
    uint64_t start = ticks_ms();
    for (;;) {
        if (key_waiting()) {
            int16_t key = read_key();
            if (key == KEY_ESC) {
                return 0;
            }
            if (key == 0) {
                read_key();
            }
        }
        if (ticks_ms() - start >= PRINTER_WAIT_MS) {
            return 0;
        }
        pause_ms(PRINTER_POLL_MS);
        if (printerstatus() & PRINTER_NOT_BUSY) {
            return -1;
        }
    }
}

uint8_t printerbios(int16_t function, uint8_t byte) {
    return printerport_interrupt(function, byte);
}
