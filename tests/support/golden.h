// Test support: pictures and byte streams compared with the checked-in golden files of
// tests/golden. A picture that differs is written beside the build's output as
// NAME-ACTUAL.png (a stream as NAME-ACTUAL.prn), and the message names that file.
#pragma once
#include <string>

// The screen now against tests/golden/NAME.png, pixel for pixel; empty when they match, else
// what differs.
std::string compare_screen_with_golden(const std::string& name);
// A PNG file (such as a screenshot of a run) against tests/golden/NAME.png.
std::string compare_png_with_golden(const std::string& png_path, const std::string& name);
// Bytes against tests/golden/NAME.prn.
std::string compare_bytes_with_golden(const std::string& bytes, const std::string& name);
