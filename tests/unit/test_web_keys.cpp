// The page's key presses as PC keystrokes: the browser's key names (KeyboardEvent.key and
// .code) against the codes and scan codes a PC keyboard gives, written out by hand.
#include <gtest/gtest.h>

#include "platform/host/web/web_keys.h"

namespace {

constexpr bool NO = false;
constexpr bool YES = true;

struct KeyRow {
    const char* key;
    const char* code;
    bool ctrl;
    bool alt;
    bool meta;
    WebKeyResult result;
    int16_t stroke_code; // for WEB_KEY_STROKE
    int16_t stroke_scan;
};

const KeyRow KEY_ROWS[] = {
    // Printable characters give their own code, shifted or not.
    {"a", "KeyA", NO, NO, NO, WEB_KEY_STROKE, 97, 0},
    {"A", "KeyA", NO, NO, NO, WEB_KEY_STROKE, 65, 0},
    {"?", "Slash", NO, NO, NO, WEB_KEY_STROKE, 63, 0},
    {" ", "Space", NO, NO, NO, WEB_KEY_STROKE, 32, 0},
    {"~", "Backquote", NO, NO, NO, WEB_KEY_STROKE, 126, 0},
    {"3", "Digit3", NO, NO, NO, WEB_KEY_STROKE, 51, 0},
    {"8", "Numpad8", NO, NO, NO, WEB_KEY_STROKE, 56, 0}, // the keypad with Num Lock on
    // The control keys.
    {"Enter", "Enter", NO, NO, NO, WEB_KEY_STROKE, 13, 0},
    {"Enter", "NumpadEnter", NO, NO, NO, WEB_KEY_STROKE, 13, 0},
    {"Backspace", "Backspace", NO, NO, NO, WEB_KEY_STROKE, 8, 0},
    {"Tab", "Tab", NO, NO, NO, WEB_KEY_STROKE, 9, 0},
    {"Escape", "Escape", NO, NO, NO, WEB_KEY_STROKE, 27, 0},
    // Extended keys: 0 and the PC scan code; the keypad's with Num Lock off are named alike.
    {"ArrowUp", "ArrowUp", NO, NO, NO, WEB_KEY_STROKE, 0, 72},
    {"ArrowUp", "Numpad8", NO, NO, NO, WEB_KEY_STROKE, 0, 72},
    {"ArrowDown", "ArrowDown", NO, NO, NO, WEB_KEY_STROKE, 0, 80},
    {"ArrowLeft", "ArrowLeft", NO, NO, NO, WEB_KEY_STROKE, 0, 75},
    {"ArrowRight", "ArrowRight", NO, NO, NO, WEB_KEY_STROKE, 0, 77},
    {"Home", "Home", NO, NO, NO, WEB_KEY_STROKE, 0, 71},
    {"End", "Numpad1", NO, NO, NO, WEB_KEY_STROKE, 0, 79},
    {"PageUp", "PageUp", NO, NO, NO, WEB_KEY_STROKE, 0, 73},
    {"PageDown", "PageDown", NO, NO, NO, WEB_KEY_STROKE, 0, 81},
    {"Insert", "Insert", NO, NO, NO, WEB_KEY_STROKE, 0, 82},
    {"Delete", "NumpadDecimal", NO, NO, NO, WEB_KEY_STROKE, 0, 83},
    {"F1", "F1", NO, NO, NO, WEB_KEY_STROKE, 0, 59},
    {"F5", "F5", NO, NO, NO, WEB_KEY_STROKE, 0, 63},
    {"F10", "F10", NO, NO, NO, WEB_KEY_STROKE, 0, 68},
    // Ctrl with a letter gives 1..26 (Ctrl+Z 26, undo); Alt with a letter 0 and its scan code.
    {"z", "KeyZ", YES, NO, NO, WEB_KEY_STROKE, 26, 0},
    {"A", "KeyA", YES, NO, NO, WEB_KEY_STROKE, 1, 0},
    {"y", "KeyY", YES, NO, NO, WEB_KEY_STROKE, 25, 0},
    {"x", "KeyX", NO, YES, NO, WEB_KEY_STROKE, 0, 45},
    {"q", "KeyQ", NO, YES, NO, WEB_KEY_STROKE, 0, 16},
    {"m", "KeyM", NO, YES, NO, WEB_KEY_STROKE, 0, 50},
    // A layout whose Alt changes the letter's text still gives the physical letter.
    {"\xc3\xa5", "KeyA", NO, YES, NO, WEB_KEY_STROKE, 0, 30},
    // Ctrl and Alt together (AltGr) type the character they give.
    {"@", "KeyQ", YES, YES, NO, WEB_KEY_STROKE, 64, 0},
    // Alt+Enter toggles full screen and gives no keystroke.
    {"Enter", "Enter", NO, YES, NO, WEB_KEY_FULLSCREEN, 0, 0},
    // Keys that are not the program's stay the browser's.
    {"c", "KeyC", NO, NO, YES, WEB_KEY_IGNORED, 0, 0}, // Meta shortcuts
    {"1", "Digit1", YES, NO, NO, WEB_KEY_IGNORED, 0, 0},
    {"Shift", "ShiftLeft", NO, NO, NO, WEB_KEY_IGNORED, 0, 0},
    {"Control", "ControlLeft", YES, NO, NO, WEB_KEY_IGNORED, 0, 0},
    {"Dead", "Quote", NO, NO, NO, WEB_KEY_IGNORED, 0, 0},
    {"\xc3\xa9", "Digit2", NO, NO, NO, WEB_KEY_IGNORED, 0, 0}, // not a PC character
    {"F11", "F11", NO, NO, NO, WEB_KEY_IGNORED, 0, 0},
    {"Unidentified", "", NO, NO, NO, WEB_KEY_IGNORED, 0, 0},
};

TEST(WebKeys, PressesGiveThePcKeystrokes) {
    for (const KeyRow& row : KEY_ROWS) {
        SCOPED_TRACE(std::string("key '") + row.key + "' code '" + row.code + "'" +
                     (row.ctrl ? " ctrl" : "") + (row.alt ? " alt" : "") +
                     (row.meta ? " meta" : ""));
        HostEvent event{};
        event.type = HOST_MOUSE; // not left over as a keystroke by chance
        WebKeyResult result =
            web_translate_key(WebKeyPress{row.key, row.code, row.ctrl, row.alt, row.meta}, &event);
        EXPECT_EQ(result, row.result);
        if (row.result == WEB_KEY_STROKE) {
            EXPECT_EQ(event.type, HOST_KEY);
            EXPECT_EQ(event.code, row.stroke_code);
            EXPECT_EQ(event.scan, row.stroke_scan);
        }
    }
}

} // namespace
