// The first parallel printer behind interrupt 17h: every printed byte goes to the printer file,
// which the first byte of the run creates or empties and later dumps of the run extend.
// A file that cannot be created or written makes the printer report itself off-line.
#include "platform/pc/printerport.h"

#include "platform/disk/outfile.h"

#include <cstdio>
#include <cstring>

namespace {

struct PrinterPort {
    char name[PRINTER_NAME_SIZE];
    FILE* file;
    bool started; // the file was created or emptied in this run; later opens append
    bool failed;  // the file could not be created or written: off-line for the rest of the run
};

PrinterPort port;

constexpr uint8_t STATUS_READY = PRINTER_NOT_BUSY | PRINTER_SELECTED;
constexpr uint8_t STATUS_OFF_LINE = PRINTER_IO_ERROR | PRINTER_TIMEOUT;

uint8_t status() {
    return port.failed ? STATUS_OFF_LINE : STATUS_READY;
}

void print_byte(uint8_t byte) {
    if (port.failed) {
        return;
    }
    if (port.file == nullptr) {
        // A FIFO with no reader is a printer that is off-line, not one that hangs the program.
        port.file = output_open(port.name, port.started);
        port.started = true;
        if (port.file == nullptr) {
            port.failed = true;
            return;
        }
    }
    if (fputc(byte, port.file) == EOF) {
        port.failed = true;
        return;
    }
    // A printed line goes out to the file at its line feed, so that a file that cannot take
    // the bytes shows as off-line while the dump still runs, not after it has ended.
    if (byte == 10 && fflush(port.file) != 0) {
        port.failed = true;
    }
}

// Pushes what is buffered out to the file; a failed write takes the printer off-line.
void flush_file() {
    if (port.file != nullptr && fflush(port.file) != 0) {
        port.failed = true;
    }
}

} // namespace

void printerport_reset() {
    printerport_close();
    port.started = false;
    port.failed = false;
    printerport_set_file("corrix.prn");
}

const char* printerport_file() {
    return port.name;
}

void printerport_set_file(const char* name) {
    printerport_close();
    size_t length = strnlen(name, PRINTER_NAME_SIZE - 1);
    memcpy(port.name, name, length);
    port.name[length] = '\0';
    port.started = false;
}

uint8_t printerport_interrupt(int16_t function, uint8_t byte) {
    switch (function) {
    case 0:
        print_byte(byte);
        break;
    case 1:
        // Initialising the port sends nothing to the printer; it is where a dump begins and
        // ends, so the bytes of the dump so far reach the file here.
        flush_file();
        break;
    default:
        break;
    }
    return status();
}

void printerport_close() {
    if (port.file != nullptr) {
        flush_file();
        if (fclose(port.file) != 0) {
            port.failed = true;
        }
        port.file = nullptr;
    }
}
