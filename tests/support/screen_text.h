// Test support: the characters on the screen's text cells, read back as strings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// length characters of text row row from column column (both counted from 0).
std::string cell_text(int16_t row, int16_t column, size_t length);
// Text row row (from 0) without its trailing blanks.
std::string cell_row(int16_t row);
// The first columns characters of the top row, the status line.
std::string status_row(int columns);
