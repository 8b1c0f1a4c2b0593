// The command interpreter's stand-in: the three command lines the program runs and the
// message for any other line, in a scratch directory for the .dat listing.
#include <gtest/gtest.h>

#include "files.h"
#include "program.h"

#include "screen_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "display/screen.h"
#include "platform/harness/keyscript.h"
#include "platform/harness/transcript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

namespace {

// Pads a name with blanks to one 16-column slot of the wide listing. The resize would also cut a
// name longer than 16, so the long-name test spells its 32 columns out by hand. The last name of a
// line is compared without padding.
std::string pad(const char* name) {
    std::string text = name;
    text.resize(16, ' ');
    return text;
}

class ShellTest : public ::testing::Test {
  protected:
    // The old directory is read before the change of directory, because TearDown needs it to get
    // back.
    void SetUp() override {
        start_program();
        transcript_close();
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        ASSERT_EQ(chdir(scratch.c_str()), 0);
    }
    // The recorded names are relative to the scratch directory, so everything is removed before
    // the change back to the old one.
    void TearDown() override {
        for (const std::string& file : made_files) {
            std::remove(file.c_str());
        }
        for (const std::string& dir : made_dirs) {
            rmdir(dir.c_str());
        }
        EXPECT_EQ(chdir(saved_cwd), 0);
    }
    // A failed ASSERT here returns only from this helper, and the name is recorded only once the
    // file exists, so TearDown removes just what was made.
    void make_file(const char* name) {
        FILE* file = std::fopen(name, "w");
        ASSERT_NE(file, nullptr);
        std::fputs(" 1  2  1  1  1  1\n", file);
        std::fclose(file);
        made_files.push_back(name);
    }
    void make_dir(const char* name) {
        ASSERT_EQ(mkdir(name, 0700), 0);
        made_dirs.push_back(name);
    }
    char saved_cwd[4096];
    // Must stay declared before scratch: members are initialised in order of declaration, and
    // scratch takes its path from this one.
    TempDir temp;
    std::string scratch = temp.path();
    std::vector<std::string> made_files;
    std::vector<std::string> made_dirs;
};

// Seven of the twelve files match; bare ".dat", ".hidden.dat" and the directory sub.dat are left
// out. The order ignores case: "b2" comes before "big" because '2' sorts before 'i', and
// "maze.dat" before "Maze2.DAT" because '.' sorts before '2'.
TEST_F(ShellTest, DirListsTheDatFilesInAnyCaseSortedAndWide) {
    const char* names[] = {"maze.dat",  "A.DAT",     "b2.Dat",    "zz.dat", "c.dat", "big.dat",
                           "Maze2.DAT", "notes.txt", "x.dat.bak", "dat",    ".dat",  ".hidden.dat"};
    for (const char* name : names) {
        make_file(name);
    }
    make_dir("sub.dat");
    // text_at counts from 1 while cell_row and the cursor fields count from 0, so the listing
    // starts at cell row 4.
    text_at(5, 1);
    run_command("dir /w *.dat");
    EXPECT_EQ(cell_row(4),
              pad("A.DAT") + pad("b2.Dat") + pad("big.dat") + pad("c.dat") + "maze.dat");
    EXPECT_EQ(cell_row(5), pad("Maze2.DAT") + "zz.dat");
    // The count is right-aligned in nine columns: eight blanks and "7" here, six blanks and "600"
    // in the test with many files.
    EXPECT_EQ(cell_row(6), "        7 File(s)");
    EXPECT_EQ(vga.cursor_row, 7);
    EXPECT_EQ(vga.cursor_column, 0);
}

TEST_F(ShellTest, DirGivesLongNamesRoomAndSaysWhenNothingMatches) {
    text_at(5, 1);
    run_command("dir /w *.dat");
    EXPECT_EQ(cell_row(4), "File not found");

    make_file("a-rather-long-name.dat"); // 22 characters: two slots
    make_file("b.dat");
    make_file("c.dat");
    make_file("d.dat");
    make_file("e.dat");
    set_text_mode();
    run_command("dir /w *.dat");
    // 22 characters take two slots, 32 columns, which leaves 48 columns for three more names; the
    // fifth name goes to the next line.
    EXPECT_EQ(cell_row(0), std::string("a-rather-long-name.dat") + std::string(10, ' ') +
                               pad("b.dat") + pad("c.dat") + "d.dat");
    EXPECT_EQ(cell_row(1), "e.dat");
    EXPECT_EQ(cell_row(2), "        5 File(s)");
}

// More files than the list holds: the first 512 by name are listed, whatever order the
// folder gives them in, and the count is of them all.
TEST_F(ShellTest, DirWithMoreFilesThanItListsShowsTheFirstByName) {
    // Made in a scrambled order, so that neither the order of making nor its reverse is the
    // order of names.
    for (int k = 0; k < 600; k++) {
        char name[16];
        // 7 and 600 have no common factor, so k * 7 % 600 gives each number from 0 to 599 once: 0,
        // 7, 14 and so on to 595, then 2.
        std::snprintf(name, sizeof name, "f%03d.dat", k * 7 % 600);
        make_file(name);
    }
    run_command("dir /w *.dat");
    // The listing is longer than the screen and scrolls, so the row of the count is searched for
    // instead of being assumed.
    int total_row = -1;
    for (int row = 0; row < TEXT_MODE_ROWS; row++) {
        if (cell_row(row).find("File(s)") != std::string::npos) {
            total_row = row;
        }
    }
    // Keeps total_row - 2 below from going negative.
    ASSERT_GT(total_row, 1);
    EXPECT_EQ(cell_row(total_row), "      600 File(s)");
    // 512 names, five a line: the last line holds the 511th and 512th, f510 and f511.
    EXPECT_EQ(cell_row(total_row - 1), pad("f510.dat") + "f511.dat");
    EXPECT_EQ(cell_row(total_row - 2),
              pad("f505.dat") + pad("f506.dat") + pad("f507.dat") + pad("f508.dat") + "f509.dat");
}

TEST_F(ShellTest, ClsAndModeClearTheScreen) {
    print_text("some text\nmore");
    run_command("cls");
    EXPECT_EQ(vga.mode, VIDEO_TEXT);
    EXPECT_EQ(cell_row(0), "");
    EXPECT_EQ(cell_row(1), "");
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.cursor_column, 0);

    set_graphics_mode();
    set_color(8);
    fill_rect(0, 0, 639, 479);
    text_at(28, 1);
    print_text("MX");
    run_command("mode co80");
    EXPECT_EQ(vga.mode, VIDEO_TEXT);
    EXPECT_EQ(vga_text_rows(), 25);
    // Row 27 exists only among the 30 rows of graphics mode; after the switch to 25 rows its cells
    // must be blank too.
    EXPECT_EQ(cell_row(27), "");
    EXPECT_EQ(vga.cursor_row, 0);
    EXPECT_EQ(vga.pixels[100][100], 0);
}

TEST_F(ShellTest, CommandsIgnoreCaseAndSurroundingBlanks) {
    make_file("one.dat");
    const char* lines[] = {"CLS", "  cls  ", "Mode CO80", "\tmode co80 "};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        set_graphics_mode();
        // Leaves something in row 0, so that an empty row afterwards proves the command ran.
        print_text("x");
        run_command(line);
        EXPECT_EQ(cell_row(0), "");
    }
    set_text_mode();
    run_command(" DIR /W *.DAT ");
    EXPECT_EQ(cell_row(0), "one.dat");
}

// Only blanks around a command are ignored: "dir  /w *.dat" fails for its second inner blank, and
// the empty line gets the message as well. The file must outlive the lines that name it.
TEST_F(ShellTest, AnyOtherLineOnlyPrintsTheMessage) {
    make_file("keep.dat");
    const char* lines[] = {"format c:", "dir", "dir /w",       "dir  /w *.dat",         "cls x",
                           "mode",      "",    "del keep.dat", "mode co80; rm keep.dat"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        set_text_mode();
        text_at(3, 1);
        print_text("before");
        text_at(5, 1);
        run_command(line);
        EXPECT_EQ(cell_row(2), "before");
        EXPECT_EQ(cell_row(4), "Bad command or file name");
        EXPECT_EQ(vga.cursor_row, 5);
        EXPECT_EQ(vga.cursor_column, 0);
        EXPECT_EQ(access("keep.dat", F_OK), 0);
    }
}

} // namespace
