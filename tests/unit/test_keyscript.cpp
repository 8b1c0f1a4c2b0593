// The key script: every token and its keystroke, the errors with their line numbers, and the
// player's turns: shots and texts up to the next input event, <mouse> events, and <after N>
// counting key polls from the moment the keystroke before it has been read.
#include <gtest/gtest.h>

#include "files.h"
#include "program.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/glue/input.h"
#include "platform/harness/keyscript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

namespace {

// The text goes over by pointer and length, so a NUL byte inside it still reaches the parser. The
// buffer is copied whatever the result, so keyscript_parse has to leave a terminated string there
// on success too.
bool parse(const std::string& text, std::string* message = nullptr) {
    char buffer[256];
    bool ok = keyscript_parse(text.data(), text.size(), buffer, sizeof buffer);
    if (message != nullptr) {
        *message = buffer;
    }
    return ok;
}

// One code of a keystroke waiting in the buffer, read as read_key reads it.
int16_t read_code() {
    return input_read_key();
}

// A turn of the player, its event taken by the route every event takes.
bool turn() {
    // keyscript_turn only fills in the event; nothing reaches the keyboard buffer or the mouse
    // until input_take_event gets it. The event is read only when one was given, as it starts out
    // uninitialised.
    HostEvent event;
    bool given = keyscript_turn(&event);
    if (given) {
        input_take_event(event);
    }
    return given;
}

// A key poll of the player, a keystroke it presses taken by the same route.
bool key_poll() {
    HostEvent event;
    bool given = keyscript_on_key_poll(&event);
    if (given) {
        input_take_event(event);
    }
    return given;
}

class KeyScriptTest : public ::testing::Test {
  protected:
    void SetUp() override { start_program(); }
    // The parsed script is global state, so without this reset what is left of one test's script
    // would still be there for the next.
    void TearDown() override { keyscript_reset(); }
    // temp must stay declared before dir: members are initialised in declaration order, and dir
    // takes its value from temp. The fixture is built anew for each test, so no file of an earlier
    // test can satisfy a file_exists check.
    TempDir temp;
    std::string dir = temp.path();
};

TEST_F(KeyScriptTest, PlainCharactersTypeTheirCodesAndLineEndsAreSkipped) {
    // Twelve characters give eight items, because both halves of \r\n, the lone \n and the lone \r
    // are dropped. A '>' outside a token is an ordinary character. Byte 0xC8 has to come out as
    // 200, not as the -56 a signed char would give.
    ASSERT_TRUE(parse("ab\r\nc\nd\r> \t\xC8"));
    const int16_t expected[] = {'a', 'b', 'c', 'd', '>', ' ', '\t', 200};
    ASSERT_EQ(keyscript_item_count(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keyscript_item(i)->kind, SCRIPT_KEY);
        EXPECT_EQ(keyscript_item(i)->code, expected[i]);
        EXPECT_EQ(keyscript_item(i)->scan, 0);
    }
}

TEST_F(KeyScriptTest, EveryKeyTokenInAnyCase) {
    struct Case {
        const char* token;
        int16_t code;
        int16_t scan;
    };
    // A key without a character code has code 0 and its scan code; the others have their code and
    // scan 0. <lt> is needed because a bare '<' opens a token. Numbers are decimal, with extra
    // blanks and leading zeros allowed, so <code  007> gives 7.
    const Case cases[] = {
        {"<esc>", 27, 0},   {"<ENTER>", 13, 0},    {"<Bs>", 8, 0},       {"<tab>", 9, 0},
        {"<space>", 32, 0}, {"<lt>", '<', 0},      {"<up>", 0, 72},      {"<Down>", 0, 80},
        {"<left>", 0, 75},  {"<RIGHT>", 0, 77},    {"<home>", 0, 71},    {"<end>", 0, 79},
        {"<PgUp>", 0, 73},  {"<pgdn>", 0, 81},     {"<ins>", 0, 82},     {"<DEL>", 0, 83},
        {"<f1>", 0, 59},    {"<F2>", 0, 60},       {"<f3>", 0, 61},      {"<f4>", 0, 62},
        {"<f5>", 0, 63},    {"<f6>", 0, 64},       {"<f7>", 0, 65},      {"<f8>", 0, 66},
        {"<f9>", 0, 67},    {"<F10>", 0, 68},      {"<code 65>", 65, 0}, {"<CODE 255>", 255, 0},
        {"<code 0>", 0, 0}, {"<code  007>", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        std::string message;
        ASSERT_TRUE(parse(c.token, &message)) << message;
        ASSERT_EQ(keyscript_item_count(), 1);
        EXPECT_EQ(keyscript_item(0)->kind, SCRIPT_KEY);
        EXPECT_EQ(keyscript_item(0)->code, c.code);
        EXPECT_EQ(keyscript_item(0)->scan, c.scan);
    }
}

TEST_F(KeyScriptTest, MouseShotTextAndAfterTokens) {
    // Blanks around a file name are trimmed while the one inside it stays. The -3 is kept as
    // written, since clamping happens only when the event is delivered. The closing x is required,
    // because an <after> with no keystroke behind it is an error.
    ASSERT_TRUE(parse("<Mouse 654 -3 5><shot  my shot.png ><TEXT t.txt><after 2147483647>x"));
    ASSERT_EQ(keyscript_item_count(), 5);
    const KeyScriptItem* mouse = keyscript_item(0);
    EXPECT_EQ(mouse->kind, SCRIPT_MOUSE);
    EXPECT_EQ(mouse->x, 654);
    EXPECT_EQ(mouse->y, -3);
    EXPECT_EQ(mouse->buttons, 5);
    EXPECT_EQ(keyscript_item(1)->kind, SCRIPT_SHOT);
    EXPECT_STREQ(keyscript_name(keyscript_item(1)->name_index), "my shot.png");
    EXPECT_EQ(keyscript_item(2)->kind, SCRIPT_TEXT);
    EXPECT_STREQ(keyscript_name(keyscript_item(2)->name_index), "t.txt");
    EXPECT_EQ(keyscript_item(3)->kind, SCRIPT_AFTER);
    EXPECT_EQ(keyscript_item(3)->count, 2147483647);
    EXPECT_EQ(keyscript_item(4)->code, 'x');
}

TEST_F(KeyScriptTest, ErrorsNameTheLineAndLeaveTheScriptEmpty) {
    struct Case {
        const char* text;
        const char* message;
    };
    const std::string long_name = "<shot " + std::string(256, 'n') + ">";
    const Case cases[] = {
        {"ab\n\n<foo>", "key script line 3: unknown token <foo>"},
        {"<>", "key script line 1: unknown token <>"},
        {"x\r\n<esc", "key script line 2: '<' without its closing '>'"},
        {"<shot a\n.png>", "key script line 1: '<' without its closing '>'"},
        {"<esc 1>", "key script line 1: unexpected value in <esc 1>"},
        {"<code 256>", "key script line 1: bad number (0 to 255) in <code 256>"},
        {"<code>", "key script line 1: bad number (0 to 255) in <code>"},
        {"<code 1 2>", "key script line 1: bad number (0 to 255) in <code 1 2>"},
        {"<code -1>", "key script line 1: bad number (0 to 255) in <code -1>"},
        {"<code 6x>", "key script line 1: bad number (0 to 255) in <code 6x>"},
        {"<after 0>x", "key script line 1: bad count (1 to 2147483647) in <after 0>"},
        {"<after 2147483648>x",
         "key script line 1: bad count (1 to 2147483647) in <after 2147483648>"},
        {"<after 99999999999999999999999>x",
         "key script line 1: bad count (1 to 2147483647) in <after 99999999999999999999999>"},
        {"<mouse 1 2>", "key script line 1: bad values (X Y and buttons 0 to 7) in <mouse 1 2>"},
        {"<mouse 1 2 8>",
         "key script line 1: bad values (X Y and buttons 0 to 7) in <mouse 1 2 8>"},
        {"<mouse 40000 0 0>",
         "key script line 1: bad values (X Y and buttons 0 to 7) in <mouse 40000 0 0>"},
        {"<shot>", "key script line 1: missing file name in <shot>"},
        {"\n<text   >", "key script line 2: missing file name in <text   >"},
        {"a\n<after 5>\n", "key script line 2: <after N> must be followed by a keystroke"},
        {"<after 5><shot a.png>x", "key script line 1: <after N> must be followed by a keystroke"},
        {"<after 5><after 6>x", "key script line 1: <after N> must be followed by a keystroke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message;
        EXPECT_FALSE(parse(c.text, &message));
        EXPECT_EQ(message, c.message);
        // Items parsed before the error are dropped as well: in the first case a and b were
        // already good when <foo> failed.
        EXPECT_EQ(keyscript_item_count(), 0);
        EXPECT_FALSE(keyscript_active());
    }
    std::string message;
    EXPECT_FALSE(parse(long_name, &message));
    // rfind with position 0 can match only at the very start, so this tests a prefix. The message
    // quotes the token, and with a 256-character name it cannot fit whole into the 256-byte buffer
    // of parse.
    EXPECT_EQ(message.rfind("key script line 1: file name too long in <shot nnn", 0), 0u)
        << message;
    // The explicit length is needed: built from the bare literal, the string would end at the NUL
    // and hold only "<text a".
    EXPECT_FALSE(parse(std::string("<text a\0b>", 11), &message));
    EXPECT_EQ(message.rfind("key script line 1: NUL byte in the file name of <text", 0), 0u)
        << message;
}

TEST_F(KeyScriptTest, TheFixedTablesRefuseMore) {
    std::string message;
    EXPECT_TRUE(parse(std::string(KEYSCRIPT_MAX_ITEMS, 'a')));
    EXPECT_EQ(keyscript_item_count(), KEYSCRIPT_MAX_ITEMS);
    EXPECT_FALSE(parse(std::string(KEYSCRIPT_MAX_ITEMS, 'a') + "\nb", &message));
    EXPECT_EQ(message, "key script line 2: too many items (at most 65536)");

    std::string shots;
    // The <= makes one shot more than the table holds. All of them carry the same name, so a
    // repeated name takes a new entry each time instead of sharing one.
    for (int i = 0; i <= KEYSCRIPT_MAX_NAMES; ++i) {
        shots += "<shot s.png>";
    }
    EXPECT_FALSE(parse(shots, &message));
    EXPECT_EQ(message, "key script line 1: too many file names at <shot s.png>");
}

TEST_F(KeyScriptTest, ATurnPlaysShotsAndTextsUpToTheNextKeystroke) {
    ASSERT_TRUE(
        parse("<shot " + dir + "/s1.png><text " + dir + "/t1.txt>a<shot " + dir + "/s2.png>"));
    EXPECT_TRUE(keyscript_active());
    // This one turn writes s1.png and t1.txt, then stops at the a it delivers. The shot of s2.png
    // lies behind that keystroke, which keeps the script active even after a has been read.
    EXPECT_TRUE(turn());
    EXPECT_TRUE(file_exists(dir + "/s1.png"));
    EXPECT_TRUE(file_exists(dir + "/t1.txt"));
    EXPECT_FALSE(file_exists(dir + "/s2.png"));
    EXPECT_EQ(read_code(), 'a');
    EXPECT_TRUE(keyboard_empty());
    EXPECT_TRUE(keyscript_active());
    // The last turn plays the shot but delivers no input: the script has nothing left.
    EXPECT_FALSE(turn());
    EXPECT_TRUE(file_exists(dir + "/s2.png"));
    EXPECT_FALSE(keyscript_active());
    EXPECT_FALSE(turn());
}

TEST_F(KeyScriptTest, AMouseEventEndsATurnAndIsClampedToTheRanges) {
    // Mouse function 7 sets the horizontal range, here 30 to 100. The scripted x of 500 therefore
    // arrives as 100 and 0 as 30, while y keeps the range it had from the start, where -9 becomes
    // 0.
    MouseRegisters regs{7, 0, 30, 100};
    mousedrv_interrupt(&regs);
    ASSERT_TRUE(parse("<mouse 500 40 1><mouse 0 -9 0>q"));
    EXPECT_TRUE(turn());
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(mousedrv_x(), 100);
    EXPECT_EQ(mousedrv_y(), 40);
    EXPECT_EQ(mousedrv_buttons(), 1);
    EXPECT_TRUE(turn());
    EXPECT_EQ(mousedrv_x(), 30);
    EXPECT_EQ(mousedrv_y(), 0);
    EXPECT_EQ(mousedrv_buttons(), 0);
    EXPECT_TRUE(keyboard_empty());
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 'q');
}

TEST_F(KeyScriptTest, ExtendedKeysAndCodeZeroGiveZeroThenTheScanCode) {
    // Code 0 tells the reader that a scan code follows, so each of these keystrokes takes two
    // reads. <code 0> has scan code 0 and so gives 0 twice; a single read would leave the second 0
    // in the buffer.
    ASSERT_TRUE(parse("<F10><code 0>"));
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 0);
    EXPECT_EQ(read_code(), 68);
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 0);
    EXPECT_EQ(read_code(), 0);
    EXPECT_TRUE(keyboard_empty());
}

TEST_F(KeyScriptTest, AfterAtTheStartCountsKeyPollsFromTheStart) {
    // No keystroke comes before this <after>, so it counts from the first poll: four polls give
    // nothing and the fifth presses x.
    ASSERT_TRUE(parse("<after 5>xy"));
    for (int poll = 1; poll < 5; ++poll) {
        SCOPED_TRACE(poll);
        EXPECT_FALSE(key_poll());
        EXPECT_TRUE(keyboard_empty());
    }
    EXPECT_TRUE(key_poll());
    EXPECT_EQ(read_code(), 'x');
    // Nothing more is pressed by polling; y waits for the program's next wait.
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(keyboard_empty());
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 'y');
}

TEST_F(KeyScriptTest, AfterArmsOnlyOnceTheKeystrokeBeforeItHasBeenReadInFull) {
    ASSERT_TRUE(parse("a<down><after 3>b"));
    EXPECT_TRUE(turn());
    EXPECT_FALSE(key_poll()); // 'a' not yet read: nothing counts
    EXPECT_EQ(read_code(), 'a');
    // Reading a does not start the count, because <down> still stands between a and the <after>.
    // Had this poll counted, b would come one poll too early further down.
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(turn());
    for (int poll = 0; poll < 10; ++poll) {
        EXPECT_FALSE(key_poll()); // <down> waits to be read
    }
    EXPECT_EQ(read_code(), 0);
    EXPECT_FALSE(key_poll()); // its scan code is still owed
    EXPECT_EQ(read_code(), 80);
    // The count starts here, with both codes of <down> read: two polls give nothing and the third
    // presses b.
    EXPECT_FALSE(key_poll());
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(key_poll());
    EXPECT_EQ(read_code(), 'b');
    // The poll itself used up the last item, so the script is spent without another turn.
    EXPECT_FALSE(keyscript_active());
}

TEST_F(KeyScriptTest, AWaitPressesAnAfterKeystrokeAtOnce) {
    ASSERT_TRUE(parse("a<after 1000>b<after 2>c"));
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 'a');
    EXPECT_FALSE(key_poll());
    // Only one of the 1000 polls has been made. A program that waits makes no polls meanwhile, so
    // the turn presses b at once instead of holding out for the rest of the count.
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 'b');
    // The next <after> counts afresh from the read of b.
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(key_poll());
    EXPECT_EQ(read_code(), 'c');
    EXPECT_FALSE(turn());
}

TEST_F(KeyScriptTest, AfterCountsFromTheKeystrokeBeforeItPastShotsBetweenThem) {
    ASSERT_TRUE(parse("x<shot " + dir + "/s.png><after 3>y<text " + dir + "/t.txt>"));
    EXPECT_TRUE(turn());
    EXPECT_EQ(read_code(), 'x');
    // The count runs from the read of x although the shot has not been played yet. The third poll
    // presses y ahead of it, so the player has to remember that y is done when it later comes
    // past.
    EXPECT_FALSE(key_poll());
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(key_poll());
    EXPECT_EQ(read_code(), 'y');
    EXPECT_FALSE(file_exists(dir + "/s.png")); // taken at the program's next wait
    // That wait plays the shot, passes the keystroke already pressed, and plays on.
    EXPECT_FALSE(turn());
    EXPECT_TRUE(file_exists(dir + "/s.png"));
    EXPECT_TRUE(file_exists(dir + "/t.txt"));
    EXPECT_TRUE(keyboard_empty());
}

TEST_F(KeyScriptTest, AfterFollowingAMouseEventCountsFromItsDelivery) {
    // A mouse event leaves nothing in the keyboard buffer to be read, so its delivery alone starts
    // the count and the second poll presses z.
    ASSERT_TRUE(parse("<mouse 5 5 0><after 2>z"));
    EXPECT_TRUE(turn());
    EXPECT_FALSE(key_poll());
    EXPECT_TRUE(key_poll());
    EXPECT_EQ(read_code(), 'z');
}

TEST_F(KeyScriptTest, AnEmptyScriptIsNotActive) {
    ASSERT_TRUE(parse(""));
    EXPECT_FALSE(keyscript_active());
    EXPECT_FALSE(turn());
    // Line ends make no items, so a text of nothing else parses without error into an empty
    // script.
    ASSERT_TRUE(parse("\r\n\n"));
    EXPECT_EQ(keyscript_item_count(), 0);
}

} // namespace
