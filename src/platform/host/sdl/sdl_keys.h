// The SDL2 window's keys turned into the PC's keystrokes. Internal to the SDL backend (and its
// unit test, which feeds it made-up SDL events); nothing else includes SDL's headers.
#pragma once
#include <SDL.h>

#include "platform/host/host.h"

// The keys of the window's frame, which give the program no keystroke.
enum WindowKey : int16_t {
    WINDOW_KEY_NONE = 0,
    WINDOW_KEY_FULLSCREEN = 1, // Alt+Enter: full screen on or off
    WINDOW_KEY_SCALING = 2,    // F11: whole zooms or any zoom that keeps the shape
};

// A key press: the keys that give no text (Enter, Backspace, Tab, ESC, Ctrl and Alt with a
// letter, the extended keys, the keypad's navigation keys with Num Lock off). Printable
// characters come from the text input instead. True when event holds a keystroke. skip_text
// is set when the text input this press also gives must be dropped (a command key), cleared
// otherwise; window_key is set for the first press of a key of the frame (held, it repeats
// nothing), else left alone.
bool translate_key(const SDL_KeyboardEvent& key, HostEvent* event, bool* skip_text,
                   WindowKey* window_key);

// A text input: one printable character becomes its keystroke, unless skip_text says it is
// the text of a command key (skip_text is then cleared). True when event holds a keystroke.
bool translate_text(const SDL_TextInputEvent& text, HostEvent* event, bool* skip_text);
