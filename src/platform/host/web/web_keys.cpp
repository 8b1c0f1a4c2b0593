// The page's key presses as PC keystrokes: the same keystrokes the desktop window gives for the
// same keys, from the names the browser gives them.
#include "platform/host/web/web_keys.h"

#include "platform/host/keycodes.h"

#include <cstring>

namespace {

struct NamedKey {
    const char* key;
    int16_t code;
    int16_t scan; // 0 for a character key
};

// Keys the browser names by word. With Num Lock off the keypad's keys arrive under these names
// too (its 8 as "ArrowUp"), with Num Lock on as their digits.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", KEY_ENTER, 0},     {"Backspace", KEY_BACKSPACE, 0}, {"Tab", KEY_TAB, 0},
    {"Escape", KEY_ESC, 0},      {"ArrowUp", 0, SCAN_UP},         {"ArrowDown", 0, SCAN_DOWN},
    {"ArrowLeft", 0, SCAN_LEFT}, {"ArrowRight", 0, SCAN_RIGHT},   {"Home", 0, SCAN_HOME},
    {"End", 0, SCAN_END},        {"PageUp", 0, SCAN_PGUP},        {"PageDown", 0, SCAN_PGDN},
    {"Insert", 0, SCAN_INS},     {"Delete", 0, SCAN_DEL},
};

// The function keys F1 to F10, whose scan codes follow each other.
int16_t function_scan(const char* key) {
    if (key[0] != 'F' || key[1] < '1' || key[1] > '9') {
        return 0;
    }
    int number = key[1] - '0';
    if (key[2] == '0' && key[3] == '\0' && number == 1) {
        number = 10;
    } else if (key[2] != '\0') {
        return 0;
    }
    return static_cast<int16_t>(SCAN_F1 + number - 1);
}

void stroke(HostEvent* event, int16_t code, int16_t scan) {
    *event = HostEvent{};
    event->type = HOST_KEY;
    event->code = code;
    event->scan = scan;
}

// The letter a key press stands for (0..25), or -1: from its text, else from the physical key
// (Alt on some layouts changes the text into another character).
int letter_of(const WebKeyPress& press) {
    const char* key = press.key;
    if (key[0] != '\0' && key[1] == '\0') {
        if (key[0] >= 'a' && key[0] <= 'z') {
            return key[0] - 'a';
        }
        if (key[0] >= 'A' && key[0] <= 'Z') {
            return key[0] - 'A';
        }
    }
    const char* code = press.code;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
        return code[3] - 'A';
    }
    return -1;
}

} // namespace

WebKeyResult web_translate_key(const WebKeyPress& press, HostEvent* event) {
    if (press.meta || press.key == nullptr || press.code == nullptr) {
        return WEB_KEY_IGNORED;
    }
    if (press.alt && !press.ctrl && std::strcmp(press.key, "Enter") == 0) {
        return WEB_KEY_FULLSCREEN;
    }
    int16_t function = function_scan(press.key);
    if (function != 0) {
        stroke(event, 0, function);
        return WEB_KEY_STROKE;
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (std::strcmp(press.key, named.key) == 0) {
            stroke(event, named.code, named.scan);
            return WEB_KEY_STROKE;
        }
    }
    // Ctrl or Alt with a letter; both together (AltGr on many layouts) type the character.
    if (press.ctrl != press.alt) {
        int letter = letter_of(press);
        if (letter < 0) {
            return WEB_KEY_IGNORED;
        }
        if (press.alt) {
            stroke(event, 0, LETTER_SCANS[letter]);
        } else {
            stroke(event, static_cast<int16_t>(letter + 1), 0);
        }
        return WEB_KEY_STROKE;
    }
    const char* key = press.key;
    if (key[0] >= 32 && key[0] <= 126 && key[1] == '\0') {
        stroke(event, static_cast<int16_t>(key[0]), 0);
        return WEB_KEY_STROKE;
    }
    return WEB_KEY_IGNORED;
}
