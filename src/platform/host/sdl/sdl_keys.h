// The SDL2 window's keys turned into the PC's keystrokes. Internal to the SDL backend (and its
// unit test, which feeds it made-up SDL events); nothing else includes SDL's headers.
#pragma once
#include <SDL.h>

#include "platform/host/host.h"

// A key press: the keys that give no text (Enter, Backspace, Tab, ESC, Ctrl and Alt with a
// letter, the extended keys, the keypad's navigation keys with Num Lock off). Printable
// characters come from the text input instead. True when event holds a keystroke. skip_text
// is set when the text input this press also gives must be dropped (a command key), cleared
// otherwise; fullscreen is set for the first press of Alt+Enter, which gives no keystroke.
bool translate_key(const SDL_KeyboardEvent& key, HostEvent* event, bool* skip_text,
                   bool* fullscreen);

// A text input: one printable character becomes its keystroke, unless skip_text says it is
// the text of a command key (skip_text is then cleared). True when event holds a keystroke.
bool translate_text(const SDL_TextInputEvent& text, HostEvent* event, bool* skip_text);
