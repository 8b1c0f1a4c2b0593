// The first parallel printer port, standing in for the PC's interrupt 17h service: every byte
// printed goes to the printer file, created or emptied at the first byte of the run.
// The file is written with the C library's streams, not through the door to the machine:
// files are not the door's (platform/host/host.h), as every machine the program runs on has
// the C library's files.
#pragma once
#include <cstdint>

constexpr int16_t PRINTER_NAME_SIZE = 4096;

// Status bits as the BIOS gives them.
constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_SELECTED = 0x10;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;
constexpr uint8_t PRINTER_TIMEOUT = 0x01;

void printerport_reset();
void printerport_set_file(const char* name); // default "corrix.prn"
const char* printerport_file();              // where the printer's bytes go

// One call: function 0 prints byte, 1 initialises the port, 2 reads the status.
// Returns the status byte: not busy and selected while the file takes bytes; a file that
// cannot be created or written reports the printer off-line (busy, I/O error).
uint8_t printerport_interrupt(int16_t function, uint8_t byte);

void printerport_close();
