// The page's keys turned into the PC's keystrokes, as the desktop window turns its own: the
// browser names each key press (KeyboardEvent.key and .code); this gives the keystroke.
// Free of the browser's headers, so that the desktop build's unit tests can check it.
#pragma once
#include "platform/host/host.h"

struct WebKeyPress {
    const char* key;  // KeyboardEvent.key: "a", "A", "?", "Enter", "ArrowUp", "F1", "Dead", ...
    const char* code; // KeyboardEvent.code: the physical key, "KeyA", "Numpad8", ...
    bool ctrl;
    bool alt;
    bool meta;
};

enum WebKeyResult : int16_t {
    WEB_KEY_IGNORED = 0,    // not the program's: the browser keeps it (shortcuts with Meta, ...)
    WEB_KEY_STROKE = 1,     // event holds a keystroke
    WEB_KEY_FULLSCREEN = 2, // Alt+Enter: the page toggles full screen; no keystroke
};

// Printable characters (32..126) give their code; Enter, Backspace, Tab and ESC their control
// codes; Ctrl with a letter 1..26; Alt with a letter 0 and the letter's scan code; the
// navigation and function keys (the keypad's too with Num Lock off) 0 and their scan code.
WebKeyResult web_translate_key(const WebKeyPress& press, HostEvent* event);
