// The platform's "--" options: taken out of the arguments wherever they stand, the rest kept
// in order for the program's own options; each bad option named in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/harness/platformopts.h"

namespace {

// Holds an argument vector as the process would get it, ending in a null pointer.
struct Arguments {
    // The pointers lead into the strings held by text, so text must not be resized or reassigned
    // after this. A copied Arguments would still point into the strings of the first one.
    explicit Arguments(std::vector<std::string> words) : text(std::move(words)) {
        for (std::string& word : text) {
            pointers.push_back(word.data());
        }
        // The null pointer is not counted in argc: pointers has one entry more than text, and
        // pointers[argc] is null as in main.
        pointers.push_back(nullptr);
        argc = static_cast<int>(text.size());
    }
    // platformopts_parse lowers argc and moves the pointers in place, so a second call would see
    // only the words left by the first. The buffer is copied on success too, which needs it to
    // hold a terminated string in both cases.
    bool parse(std::string* message = nullptr) {
        char buffer[256];
        bool ok = platformopts_parse(&argc, pointers.data(), buffer, sizeof buffer);
        if (message != nullptr) {
            *message = buffer;
        }
        return ok;
    }
    // After parse, argc counts only the words that were kept, so this gives what the program's own
    // option code would see.
    std::vector<std::string> rest() const {
        std::vector<std::string> words;
        for (int i = 0; i < argc; ++i) {
            words.emplace_back(pointers[static_cast<size_t>(i)]);
        }
        return words;
    }
    // Owns the characters. Parsing rearranges pointers, not these strings.
    std::vector<std::string> text;
    std::vector<char*> pointers;
    int argc;
};

class PlatformOptionsTest : public ::testing::Test {
  protected:
    // platform_options is one global, so without the reset an option set in one test would still
    // be set in the next.
    void SetUp() override { platformopts_reset(); }
};

TEST_F(PlatformOptionsTest, Defaults) {
    EXPECT_FALSE(platform_options.headless);
    EXPECT_FALSE(platform_options.no_mouse);
    EXPECT_FALSE(platform_options.help);
    // 0 is a valid seed, so this flag, not the number, tells whether one was given.
    EXPECT_FALSE(platform_options.seed_given);
    EXPECT_EQ(platform_options.scale, 0); // the largest whose window fits the display
    EXPECT_EQ(platform_options.scaling, 0);
    // An empty string means the option was not given. The printer differs in having a file name
    // from the start.
    EXPECT_STREQ(platform_options.keys, "");
    EXPECT_STREQ(platform_options.screenshot, "");
    EXPECT_STREQ(platform_options.printer, "corrix.prn");
    EXPECT_STREQ(platform_options.transcript, "");
    EXPECT_STREQ(platform_options.dir, "");
    EXPECT_FALSE(platform_options.version);
}

TEST_F(PlatformOptionsTest, PlatformWordsAreTakenOutAndTheRestKeepTheirOrder) {
    // Of these 16 words the ten with two dashes go and six stay. A lone "-" and words starting
    // with one dash or a slash belong to the program.
    Arguments args({"corrix", "--headless", "-n500", "--keys=k.txt", "-m", "-", "/w0.5",
                    "--screenshot=out.png", "--seed=65535", "--printer=p.prn", "--transcript=t.txt",
                    "--no-mouse", "--scale=8", "--help", "--scaling=fit", "-x"});
    std::string message;
    ASSERT_TRUE(args.parse(&message)) << message;
    EXPECT_EQ(args.rest(), (std::vector<std::string>{"corrix", "-n500", "-m", "-", "/w0.5", "-x"}));
    // The closing null moves up with the kept words: argc is now 6, so pointers[6] must be null.
    EXPECT_EQ(args.pointers[6], nullptr);
    EXPECT_TRUE(platform_options.headless);
    EXPECT_TRUE(platform_options.no_mouse);
    EXPECT_TRUE(platform_options.help);
    EXPECT_TRUE(platform_options.seed_given);
    // The largest seed; it has to come back as 65535 and not as a negative 16-bit number.
    EXPECT_EQ(platform_options.seed, 65535);
    EXPECT_EQ(platform_options.scale, 8);
    EXPECT_EQ(platform_options.scaling, 1);
    EXPECT_STREQ(platform_options.keys, "k.txt");
    EXPECT_STREQ(platform_options.screenshot, "out.png");
    EXPECT_STREQ(platform_options.printer, "p.prn");
    EXPECT_STREQ(platform_options.transcript, "t.txt");
}

TEST_F(PlatformOptionsTest, ValuesAtTheirLimits) {
    Arguments args({"corrix", "--keys=-", "--seed=0", "--scale=1", "--dir=/", "--version",
                    "--scaling=fit", "--scaling=whole"});
    ASSERT_TRUE(args.parse());
    // Everything was a platform option, so just the program's name is left.
    EXPECT_EQ(args.argc, 1);
    EXPECT_STREQ(platform_options.keys, "-");
    EXPECT_TRUE(platform_options.seed_given);
    EXPECT_EQ(platform_options.seed, 0);
    EXPECT_EQ(platform_options.scale, 1);
    // Repeating an option is no error: fit sets 1, then whole sets it back to 0.
    EXPECT_EQ(platform_options.scaling, 0); // the last one given
    EXPECT_STREQ(platform_options.dir, "/");
    EXPECT_TRUE(platform_options.version);
}

TEST_F(PlatformOptionsTest, EachBadOptionIsNamed) {
    struct Case {
        std::string word;
        const char* message;
    };
    // Names and values are matched by exact case, and a bare "--" is no end mark but an unknown
    // option. A missing value and an empty one give the same message. Numbers must be digits
    // throughout, so a sign, a leading blank or a trailing letter is refused, as is a number too
    // long for any integer type.
    const Case cases[] = {
        {"--foo", "corrix: unknown option '--foo' (see --help)"},
        {"--", "corrix: unknown option '--' (see --help)"},
        {"--Headless", "corrix: unknown option '--Headless' (see --help)"},
        {"--keys", "corrix: option '--keys' needs a value: --keys=FILE"},
        {"--keys=", "corrix: option '--keys' needs a value: --keys=FILE"},
        {"--printer=", "corrix: option '--printer' needs a value: --printer=FILE"},
        {"--seed", "corrix: option '--seed' needs a value: --seed=N"},
        {"--seed=65536", "corrix: bad value '65536' for --seed (a number 0 to 65535)"},
        {"--seed=-1", "corrix: bad value '-1' for --seed (a number 0 to 65535)"},
        {"--seed=12a", "corrix: bad value '12a' for --seed (a number 0 to 65535)"},
        {"--seed=99999999999999999999", "corrix: bad value '99999999999999999999' for --seed "
                                        "(a number 0 to 65535)"},
        {"--scale=0", "corrix: bad value '0' for --scale (a number 1 to 8)"},
        {"--scale=9", "corrix: bad value '9' for --scale (a number 1 to 8)"},
        {"--scale= 2", "corrix: bad value ' 2' for --scale (a number 1 to 8)"},
        {"--scaling", "corrix: option '--scaling' needs a value: --scaling=whole|fit"},
        {"--scaling=Fit", "corrix: bad value 'Fit' for --scaling (whole or fit)"},
        {"--scaling=2", "corrix: bad value '2' for --scaling (whole or fit)"},
        {"--headless=1", "corrix: option '--headless' takes no value"},
        {"--version=2", "corrix: option '--version' takes no value"},
        {"--dir", "corrix: option '--dir' needs a value: --dir=DIR"},
        {"--dir=" + std::string(PLATFORM_PATH_SIZE, 'd'),
         "corrix: the file name for --dir is too long (at most 4095 characters)"},
        {"--screenshot=" + std::string(PLATFORM_PATH_SIZE, 'p'),
         "corrix: the file name for --screenshot is too long (at most 4095 characters)"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, because the words with overlong file names run to more than 4000.
        SCOPED_TRACE(c.word.substr(0, 40));
        platformopts_reset();
        // The program's own -n5 stands before the bad word, so the parser has to pass over it
        // without complaint to reach the error.
        Arguments args({"corrix", "-n5", c.word});
        std::string message;
        EXPECT_FALSE(args.parse(&message));
        EXPECT_EQ(message, c.message);
    }
    // One character less than the refused length is accepted: PLATFORM_PATH_SIZE counts the
    // closing null, which leaves 4095 for the name.
    Arguments longest({"corrix", "--printer=" + std::string(PLATFORM_PATH_SIZE - 1, 'p')});
    EXPECT_TRUE(longest.parse());
}

TEST_F(PlatformOptionsTest, HelpListsTheOptionsAndPointsToTheProgramsOwnAndTheManualPage) {
    std::string help = platformopts_help();
    for (const char* option : {"--headless", "--keys=FILE", "--screenshot=FILE", "--seed=N",
                               "--printer=FILE", "--transcript=FILE", "--no-mouse", "--scale=N",
                               "--scaling=whole|fit", "--dir=DIR", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // An ASSERT, since back() and the size() - 2 below need text to work on.
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
    // The search starts before the final line break and so finds the one that ends the line above.
    // In "ab\ncd\n" it starts at 4, finds 2, and the last line begins at 3.
    size_t last_start = help.rfind('\n', help.size() - 2) + 1;
    EXPECT_EQ(help.substr(last_start), "See corrix(6).\n");
    // Leaves out the line break as well, so the next rfind finds the start of the second last
    // line. If there is no earlier break, npos + 1 wraps to 0 and the whole text is taken.
    std::string before_last = help.substr(0, last_start - 1);
    std::string second_last = before_last.substr(before_last.rfind('\n') + 1);
    EXPECT_NE(second_last.find("corrix -?"), std::string::npos);
}

} // namespace
