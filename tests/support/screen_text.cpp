// Test support: the characters on the screen's text cells.
#include "screen_text.h"

#include "platform/pc/vga.h"

// Copies characters straight from the screen's cells into strings; cell_row then trims trailing
// blanks, while status_row keeps them.
std::string cell_text(int16_t row, int16_t column, size_t length) {
    return std::string(reinterpret_cast<const char*>(&vga.cells[row][column]), length);
}

std::string cell_row(int16_t row) {
    std::string text = cell_text(row, 0, TEXT_COLUMNS);
    size_t end = text.find_last_not_of(' ');
    // A row of nothing but blanks gives an empty string.
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string status_row(int columns) {
    return cell_text(0, 0, static_cast<size_t>(columns));
}
