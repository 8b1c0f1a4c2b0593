// The SDL2 window's keys as the program reads them: made-up SDL key and text events for every
// key the README names, turned into PC character codes and scan codes. The expected codes are
// the PC keyboard's, written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/sdl/sdl_keys.h"

namespace {

// Hands made-up SDL events straight to translate_key and translate_text, so no window or event
// queue takes part. The two calls share the caller's skip_text flag: a press handled as a command
// or a keypad move sets it, and the next text event is then dropped and clears it. Window commands
// come back through the separate WindowKey argument together with a false return, so a test has to
// look at the return value, the event and both outputs.
SDL_KeyboardEvent press(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE,
                        uint8_t repeat = 0) {
    SDL_KeyboardEvent key{};
    key.type = SDL_KEYDOWN;
    key.state = SDL_PRESSED;
    key.repeat = repeat;
    key.keysym.sym = sym;
    key.keysym.scancode = scancode;
    key.keysym.mod = mod;
    return key;
}

SDL_TextInputEvent typed(const char* text) {
    SDL_TextInputEvent input{};
    input.type = SDL_TEXTINPUT;
    // The event starts zeroed and the copy stops one byte short of the array, so the text stays
    // terminated even when it is cut.
    std::strncpy(input.text, text, sizeof input.text - 1);
    return input;
}

// The code is also the expected return value: -1 means translate_key must return false, and scan
// is then not compared. Keys without a character have code 0 and are told apart by scan, as Up is
// 0 and 72.
struct KeyCase {
    const char* name;
    SDL_KeyboardEvent key;
    int16_t code; // -1: no keystroke
    int16_t scan;
};

// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+Z is 26, while Alt with a
// letter gives code 0 and the key's scan code, so Alt+X is 0 and 45. A plain letter must give
// nothing here, since it arrives again as a text event and would count twice.
TEST(SdlKeys, KeysThatGiveNoTextBecomeTheirPcCodes) {
    const KeyCase cases[] = {
        {"Enter", press(SDLK_RETURN, SDL_SCANCODE_RETURN), 13, 0},
        {"keypad Enter", press(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), 13, 0},
        {"Backspace", press(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), 8, 0},
        {"Tab", press(SDLK_TAB, SDL_SCANCODE_TAB), 9, 0},
        {"ESC", press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), 27, 0},
        {"Up", press(SDLK_UP, SDL_SCANCODE_UP), 0, 72},
        {"Down", press(SDLK_DOWN, SDL_SCANCODE_DOWN), 0, 80},
        {"Left", press(SDLK_LEFT, SDL_SCANCODE_LEFT), 0, 75},
        {"Right", press(SDLK_RIGHT, SDL_SCANCODE_RIGHT), 0, 77},
        {"Home", press(SDLK_HOME, SDL_SCANCODE_HOME), 0, 71},
        {"End", press(SDLK_END, SDL_SCANCODE_END), 0, 79},
        {"PgUp", press(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), 0, 73},
        {"PgDn", press(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), 0, 81},
        {"Ins", press(SDLK_INSERT, SDL_SCANCODE_INSERT), 0, 82},
        {"Del", press(SDLK_DELETE, SDL_SCANCODE_DELETE), 0, 83},
        {"F1", press(SDLK_F1, SDL_SCANCODE_F1), 0, 59},
        {"F5", press(SDLK_F5, SDL_SCANCODE_F5), 0, 63},
        {"F10", press(SDLK_F10, SDL_SCANCODE_F10), 0, 68},
        {"F12 (no PC key)", press(SDLK_F12, SDL_SCANCODE_F12), -1, 0},
        {"Ctrl+Z", press(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL), 26, 0},
        {"Ctrl+Y", press(SDLK_y, SDL_SCANCODE_Y, KMOD_RCTRL), 25, 0},
        {"Ctrl+A", press(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), 1, 0},
        {"Alt+X", press(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), 0, 45},
        {"Alt+Q", press(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), 0, 16},
        {"AltGr+Q gives text instead", press(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE), -1, 0},
        {"Ctrl+Alt+Z gives nothing", press(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL | KMOD_LALT), -1, 0},
        {"a letter comes as text", press(SDLK_e, SDL_SCANCODE_E), -1, 0},
        {"a digit comes as text", press(SDLK_3, SDL_SCANCODE_3), -1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostEvent event{};
        bool skip_text = true;
        WindowKey fullscreen = WINDOW_KEY_NONE;
        bool taken = translate_key(c.key, &event, &skip_text, &fullscreen);
        // Code 0 counts as taken, because the arrows and function keys use it.
        EXPECT_EQ(taken, c.code >= 0);
        EXPECT_EQ(fullscreen, WINDOW_KEY_NONE);
        if (taken) {
            EXPECT_EQ(event.type, HOST_KEY);
            EXPECT_EQ(event.code, c.code);
            EXPECT_EQ(event.scan, c.scan);
        }
    }
}

// The key symbol is left unknown, so the result can come only from the scancode and the Num Lock
// bit. With Num Lock off, keypad 8 gives 0 and 72, the same as Up.
TEST(SdlKeys, TheKeypadMovesWithNumLockOffAndTypesDigitsWithItOn) {
    struct PadCase {
        SDL_Scancode key;
        int16_t scan;
    } cases[] = {
        {SDL_SCANCODE_KP_8, 72},      {SDL_SCANCODE_KP_2, 80}, {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_KP_6, 77},      {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_9, 73},      {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.key));
        HostEvent event{};
        bool skip_text = false;
        WindowKey fullscreen = WINDOW_KEY_NONE;
        ASSERT_TRUE(translate_key(press(SDLK_UNKNOWN, c.key), &event, &skip_text, &fullscreen));
        EXPECT_EQ(event.code, 0);
        EXPECT_EQ(event.scan, c.scan);
        EXPECT_TRUE(skip_text) << "the keypad's digit must not follow as text";
        // skip_text is still true from the call before, so this also shows that a press which will
        // give text clears it. Otherwise the digit would be lost.
        EXPECT_FALSE(
            translate_key(press(SDLK_UNKNOWN, c.key, KMOD_NUM), &event, &skip_text, &fullscreen));
        EXPECT_FALSE(skip_text);
    }
}

TEST(SdlKeys, PrintableTextIsOneKeystrokeUnlessACommandKeyGaveIt) {
    for (const char* text : {"?", "E", "e", "S", "L", "C", "3", "P", "X", "R", "Y",
                             "y", "N", "W", "D", "A", "O", "U", " ", "~", "9"}) {
        SCOPED_TRACE(text);
        HostEvent event{};
        bool skip_text = false;
        ASSERT_TRUE(translate_text(typed(text), &event, &skip_text));
        EXPECT_EQ(event.type, HOST_KEY);
        // The character's own byte is the code, so "?" gives 63, and the scan code stays 0.
        EXPECT_EQ(event.code, static_cast<unsigned char>(text[0]));
        EXPECT_EQ(event.scan, 0);
    }
    // Ctrl+Z, Alt+X and the keypad give text too on some systems: it is dropped once.
    HostEvent event{};
    bool skip_text = false;
    WindowKey fullscreen = WINDOW_KEY_NONE;
    ASSERT_TRUE(
        translate_key(press(SDLK_x, SDL_SCANCODE_X, KMOD_LALT), &event, &skip_text, &fullscreen));
    EXPECT_TRUE(skip_text);
    // The first "x" belongs to Alt+X and uses up the flag; the second is typed by itself and must
    // get through.
    EXPECT_FALSE(translate_text(typed("x"), &event, &skip_text));
    EXPECT_FALSE(skip_text);
    EXPECT_TRUE(translate_text(typed("x"), &event, &skip_text));
    // Text outside printable ASCII, or more than one character, is no keystroke.
    for (const char* text : {"\x7f", "\xc3\xa9", "ab", "\t"}) {
        // Cleared for each text, so that a refusal comes from the text itself and not from a flag
        // left set. The second text is one accented letter, but two bytes in UTF-8.
        skip_text = false;
        EXPECT_FALSE(translate_text(typed(text), &event, &skip_text)) << text;
    }
}

TEST(SdlKeys, AltEnterTogglesFullScreenOnceAndGivesNoKeystroke) {
    HostEvent event{};
    bool skip_text = false;
    WindowKey fullscreen = WINDOW_KEY_NONE;
    EXPECT_FALSE(translate_key(press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), &event,
                               &skip_text, &fullscreen));
    EXPECT_EQ(fullscreen, WINDOW_KEY_FULLSCREEN);
    // Set although no keystroke came out, so text that follows the toggle is dropped too.
    EXPECT_TRUE(skip_text);
    // Cleared by hand, since a repeat that leaves the output alone would otherwise still show the
    // first toggle.
    fullscreen = WINDOW_KEY_NONE;
    // Without Alt this key gives 13, so the false return shows that a held Alt+Enter does not turn
    // into a plain Enter.
    EXPECT_FALSE(translate_key(press(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, 1), &event,
                               &skip_text, &fullscreen));
    EXPECT_EQ(fullscreen, WINDOW_KEY_NONE) << "a held Alt+Enter toggles only once";
}

TEST(SdlKeys, F11SwitchesTheScalingOnceAndGivesNoKeystroke) {
    HostEvent event{};
    bool skip_text = false;
    WindowKey window_key = WINDOW_KEY_NONE;
    EXPECT_FALSE(translate_key(press(SDLK_F11, SDL_SCANCODE_F11), &event, &skip_text, &window_key));
    EXPECT_EQ(window_key, WINDOW_KEY_SCALING);
    window_key = WINDOW_KEY_NONE;
    // The 0 stands for no modifiers and is there only to reach the repeat argument.
    EXPECT_FALSE(
        translate_key(press(SDLK_F11, SDL_SCANCODE_F11, 0, 1), &event, &skip_text, &window_key));
    EXPECT_EQ(window_key, WINDOW_KEY_NONE) << "a held F11 switches only once";
    // F10 is still the PC's own key.
    EXPECT_TRUE(translate_key(press(SDLK_F10, SDL_SCANCODE_F10), &event, &skip_text, &window_key));
    // Function keys count up from F1 at 59, so F10 is 59 + 9 = 68.
    EXPECT_EQ(event.scan, 68);
}

} // namespace
