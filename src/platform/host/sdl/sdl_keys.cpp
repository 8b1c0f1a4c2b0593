// The window's keys as the PC keyboard gives them: character codes, and 0 with a PC scan code
// for the extended keys.
#include "platform/host/sdl/sdl_keys.h"

#include "platform/host/keycodes.h"

#include <cstring>

namespace {

// Turns SDL key presses and text inputs into keystroke events that carry either a character code
// with scan 0, or code 0 with a scan code. translate_key takes the window's own keys and the keys
// that give no printable text; for other presses it returns false and leaves the character to
// translate_text. The two are joined by the caller's skip_text flag, which a press sets or clears
// and the text input after it reads, so both need the same flag and SDL's order of events.
void key_event(HostEvent* event, int16_t code, int16_t scan) {
    memset(event, 0, sizeof *event);
    event->type = HOST_KEY;
    event->code = code;
    event->scan = scan;
}

// The PC scan code of a navigation key; the keypad gives them with Num Lock off.
int16_t navigation_scan(SDL_Scancode key, bool num_lock) {
    switch (key) {
    case SDL_SCANCODE_UP:
        return SCAN_UP;
    case SDL_SCANCODE_DOWN:
        return SCAN_DOWN;
    case SDL_SCANCODE_LEFT:
        return SCAN_LEFT;
    case SDL_SCANCODE_RIGHT:
        return SCAN_RIGHT;
    case SDL_SCANCODE_HOME:
        return SCAN_HOME;
    case SDL_SCANCODE_END:
        return SCAN_END;
    case SDL_SCANCODE_PAGEUP:
        return SCAN_PGUP;
    case SDL_SCANCODE_PAGEDOWN:
        return SCAN_PGDN;
    case SDL_SCANCODE_INSERT:
        return SCAN_INS;
    case SDL_SCANCODE_DELETE:
        return SCAN_DEL;
    default:
        break;
    }
    // With Num Lock on, the keypad's digits and point come as text input; the separate navigation
    // keys have already returned above, whatever Num Lock says.
    if (num_lock) {
        return 0;
    }
    switch (key) {
    case SDL_SCANCODE_KP_8:
        return SCAN_UP;
    case SDL_SCANCODE_KP_2:
        return SCAN_DOWN;
    case SDL_SCANCODE_KP_4:
        return SCAN_LEFT;
    case SDL_SCANCODE_KP_6:
        return SCAN_RIGHT;
    case SDL_SCANCODE_KP_7:
        return SCAN_HOME;
    case SDL_SCANCODE_KP_1:
        return SCAN_END;
    case SDL_SCANCODE_KP_9:
        return SCAN_PGUP;
    case SDL_SCANCODE_KP_3:
        return SCAN_PGDN;
    case SDL_SCANCODE_KP_0:
        return SCAN_INS;
    case SDL_SCANCODE_KP_PERIOD:
        return SCAN_DEL;
    default:
        return 0;
    }
}

} // namespace

bool translate_key(const SDL_KeyboardEvent& key, HostEvent* event, bool* skip_text,
                   WindowKey* window_key) {
    SDL_Keycode sym = key.keysym.sym;
    uint16_t mod = key.keysym.mod;
    // KMOD_MODE is AltGr: while it is held Alt does not count, so AltGr+Enter is a plain Enter.
    bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
    bool ctrl = (mod & KMOD_CTRL) != 0;
    *skip_text = false;
    // Tested before the switch below, which would turn Alt+Enter into KEY_ENTER.
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
        *skip_text = true;
        if (key.repeat == 0) {
            *window_key = WINDOW_KEY_FULLSCREEN;
        }
        return false;
    }
    // The PC's keyboard service never gave F11 to the program.
    if (sym == SDLK_F11) {
        if (key.repeat == 0) {
            *window_key = WINDOW_KEY_SCALING;
        }
        return false;
    }
    int16_t scan = navigation_scan(key.keysym.scancode, (mod & KMOD_NUM) != 0);
    if (scan != 0) {
        *skip_text = true; // a keypad key gives no digit as well
        key_event(event, 0, scan);
        return true;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        // Relies on both runs of codes being consecutive: F3 gives SCAN_F1 + 2.
        key_event(event, 0, static_cast<int16_t>(SCAN_F1 + (sym - SDLK_F1)));
        return true;
    }
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        key_event(event, KEY_ENTER, 0);
        return true;
    case SDLK_BACKSPACE:
        key_event(event, KEY_BACKSPACE, 0);
        return true;
    case SDLK_TAB:
        key_event(event, KEY_TAB, 0);
        return true;
    case SDLK_ESCAPE:
        key_event(event, KEY_ESC, 0);
        return true;
    default:
        break;
    }
    // Exactly one of Alt and Ctrl must be down; with both or neither, the letter is left to the
    // text input.
    if (sym >= SDLK_a && sym <= SDLK_z && alt != ctrl) {
        int letter = sym - SDLK_a;
        *skip_text = true;
        if (alt) {
            key_event(event, 0, LETTER_SCANS[letter]);
        } else {
            // Ctrl+A gives 1 and Ctrl+Z gives 26.
            key_event(event, static_cast<int16_t>(letter + 1), 0);
        }
        return true;
    }
    return false;
}

bool translate_text(const SDL_TextInputEvent& text, HostEvent* event, bool* skip_text) {
    unsigned char ch = static_cast<unsigned char>(text.text[0]);
    // Only a single byte from 32 to 126 passes: empty text fails as 0, and a UTF-8 é fails because
    // its first byte is 195. Each refusal also clears the flag, so one command key drops one text
    // input at most.
    if (*skip_text || ch < 32 || ch > 126 || text.text[1] != '\0') {
        *skip_text = false;
        return false;
    }
    key_event(event, ch, 0);
    return true;
}
