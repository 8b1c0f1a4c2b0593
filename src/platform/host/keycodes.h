// The PC keyboard's codes, as the program reads them from the keyboard buffer: a character
// code, or 0 and then a scan code for a key that gives no character. The door's key events,
// the key script and the program's own key tests all speak them.
#pragma once
#include <cstdint>

constexpr int16_t KEY_BACKSPACE = 8;
constexpr int16_t KEY_TAB = 9;
constexpr int16_t KEY_ENTER = 13;
constexpr int16_t KEY_ESC = 27;
constexpr int16_t KEY_SPACE = 32;
// Ctrl with a letter gives the letter's place in the alphabet.
constexpr int16_t KEY_REDO = 25; // Ctrl+Y
constexpr int16_t KEY_UNDO = 26; // Ctrl+Z

constexpr int16_t SCAN_F1 = 59; // F1 to F10 are 59 to 68
constexpr int16_t SCAN_F10 = 68;
constexpr int16_t SCAN_HOME = 71;
constexpr int16_t SCAN_UP = 72;
constexpr int16_t SCAN_PGUP = 73;
constexpr int16_t SCAN_LEFT = 75;
constexpr int16_t SCAN_RIGHT = 77;
constexpr int16_t SCAN_END = 79;
constexpr int16_t SCAN_DOWN = 80;
constexpr int16_t SCAN_PGDN = 81;
constexpr int16_t SCAN_INS = 82;
constexpr int16_t SCAN_DEL = 83;

// The scan codes of the letter keys a to z, which Alt with a letter gives.
constexpr int16_t LETTER_SCANS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
