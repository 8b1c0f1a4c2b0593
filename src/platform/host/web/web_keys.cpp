// The page's key presses as PC keystrokes: the same keystrokes the desktop window gives for the
// same keys, from the names the browser gives them.
#include "platform/host/web/web_keys.h"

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
    {"Enter", 13, 0},   {"Backspace", 8, 0},  {"Tab", 9, 0},        {"Escape", 27, 0},
    {"ArrowUp", 0, 72}, {"ArrowDown", 0, 80}, {"ArrowLeft", 0, 75}, {"ArrowRight", 0, 77},
    {"Home", 0, 71},    {"End", 0, 79},       {"PageUp", 0, 73},    {"PageDown", 0, 81},
    {"Insert", 0, 82},  {"Delete", 0, 83},    {"F1", 0, 59},        {"F2", 0, 60},
    {"F3", 0, 61},      {"F4", 0, 62},        {"F5", 0, 63},        {"F6", 0, 64},
    {"F7", 0, 65},      {"F8", 0, 66},        {"F9", 0, 67},        {"F10", 0, 68},
};

// PC scan codes of the letters a to z, for Alt+letter.
constexpr int16_t LETTER_SCANS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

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
