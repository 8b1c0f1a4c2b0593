// End to end: bad input on every channel — options, maze files, typed names and angles, key
// scripts — and saves onto disks that fail. Every run must end normally, say what was wrong,
// keep the maze in memory (saved afterwards and compared) and leave every file it was given
// as it was, with no stray file beside them.
#include "run_corrix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The maze every run starts from: in column order with every side set, so that loading it
// and saving it again gives the same bytes.
const std::string MAZE = " 0  4  1  1  3  1\r\n"
                         "31 28  1  4  1  1\r\n"
                         "32 27  2  1  4  3\r\n"
                         "32 28  4  1  1  2\r\n"
                         "59  0  1  1  1  4\r\n";
// S asks for a name, after.dat answers it, and Escape then Y ends the run. The saved file shows
// what the maze in memory was at the end. With a working -o file S asks for no name, so those rows
// use "S<esc>Y" instead.
const std::string SAVE = "Safter.dat<enter><esc>Y";

// The harness's own files in the run's directory.
bool harnessfile(const std::string& name) {
    // These appear or change between the two snapshots that runrow compares, so without this
    // filter each run would report unexpected files. Names are relative to the root: only files at
    // the top level match, and a "sub/t.txt" would still be counted.
    return name == "keys.txt" || name == "t.txt" || name == ".stdout" || name == ".stderr";
}

// Every file and folder under root (folders marked), with the files' contents.
std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Relative names let the keys match the plain names in Row::files and Row::created,
        // wherever the temporary directory lies.
        std::string name = std::filesystem::relative(entry.path(), root).string();
        if (harnessfile(name)) {
            continue;
        }
        // A folder has no bytes to read, but its marker still shows when it vanishes, appears or
        // is replaced by a file.
        files[name] =
            entry.is_directory() ? std::string("<folder>") : read_file(entry.path().string());
    }
    return files;
}

// One run and what it must leave behind. The tables fill the fields by position, so a new field
// belongs at the end with a default. A row that needs a late field spells out those before it, as
// "-n empty" passes -1, -1 to reach warning.
struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string script;
    std::vector<std::pair<std::string, std::string>> files; // written before the run
    // Also chooses where runrow looks for the message: in the transcript for 0, on standard error
    // otherwise.
    int exit_code;
    // Shown in the transcript (exit code 0) or as the one line on standard error (2); "" for
    // none, and then no failure message may appear at all.
    std::string message;
    // The files the run makes, with their contents (nullopt: any content).
    std::map<std::string, std::optional<std::string>> created;
    // At -1 the check is skipped, while 0 would demand that the message never appears.
    int message_count = -1; // how often the message appears, when it matters
    // Goes with a nullopt content in created: a carved maze is not spelled out here, but "-n12abc"
    // must still save 12 records. At -1 the check is skipped.
    int saved_lines = -1;   // lines of after.dat, when only their number is known
    std::string warning;    // standard error of a run that ends with code 0
};

// Prepares a fresh directory, takes a snapshot, runs the program and compares. It returns void
// because the ASSERT macros leave it with a plain return. A failed ASSERT therefore ends this row
// only, and the caller's loop goes on to the next.
void runrow(const Row& row) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    dir.write("m.dat", MAZE);
    // Present in every run, so that rows can give "sub" to -i, -o or --keys where a file is
    // wanted.
    std::filesystem::create_directory(dir.file("sub"));
    for (const auto& [name, content] : row.files) {
        dir.write(name, content);
    }
    // Taken after the row's own files are written, so the bad input files are guarded against
    // change just as m.dat is.
    std::map<std::string, std::string> before = snapshot(dir.path());

    std::vector<std::string> args = row.args;
    // Runs that should be refused are judged by standard error alone and get no transcript.
    if (row.exit_code == 0) {
        args.insert(args.begin(), "--transcript=t.txt");
    }
    CorrixRun run = run_corrix(dir, args, row.script);
    EXPECT_EQ(run.exit_code, row.exit_code) << run.err;

    if (row.exit_code == 0) {
        std::string transcript = dir.read("t.txt");
        if (row.message.empty()) {
            // "Could" covers both spellings of the failures, "Could not open" and "Could Not
            // Write". The bell is looked for as the two characters backslash and a, which is how
            // the transcript spells it.
            EXPECT_EQ(transcript.find("Could"), std::string::npos) << transcript;
            EXPECT_EQ(transcript.find("\\a"), std::string::npos);
        } else {
            EXPECT_NE(transcript.find(row.message), std::string::npos) << row.message;
        }
        if (row.message_count >= 0) {
            EXPECT_EQ(count_of(transcript, row.message), static_cast<size_t>(row.message_count));
        }
        // The whole of standard error is compared, so a row without a warning demands silence.
        EXPECT_EQ(run.err, row.warning);
    } else {
        // An exact match again: one line and its newline, with nothing before or after it.
        EXPECT_EQ(run.err, row.message + "\n");
    }

    // On disk: what was there is unchanged, and only the expected files are new.
    std::map<std::string, std::string> after = snapshot(dir.path());
    for (const auto& [name, content] : before) {
        // This must stop the row when the name is missing, because after[name] below would quietly
        // insert an empty entry and compare against that.
        ASSERT_EQ(after.count(name), 1u) << name << " is gone";
        EXPECT_EQ(after[name], content) << name << " changed";
    }
    for (const auto& [name, content] : after) {
        if (before.count(name) == 0) {
            // Catches stray files such as a temporary left beside a save, since a name that is
            // neither old nor listed in created fails here.
            EXPECT_EQ(row.created.count(name), 1u) << "unexpected file " << name;
        }
    }
    // In memory: the maze saved at the end.
    for (const auto& [name, content] : row.created) {
        ASSERT_EQ(after.count(name), 1u) << name << " was not made";
        // With nullopt it is enough that the file exists.
        if (content.has_value()) {
            EXPECT_EQ(after[name], *content) << name;
        }
    }
    if (row.saved_lines >= 0) {
        // Each record ends in one newline, so counting newlines counts cells.
        EXPECT_EQ(static_cast<int>(count_of(after["after.dat"], "\n")), row.saved_lines);
    }
}

std::string repeated(char c, size_t n) {
    // Parentheses are needed here: braces would be taken as a list of two characters.
    return std::string(n, c);
}

TEST(BadInput, CommandLineOptions) {
    // The limit is 39 characters with the extension: 35 + 4 is the longest name accepted, 36 + 4
    // the first one refused, and 41 + 4 lies well past it.
    const std::string name39 = repeated('o', 35) + ".dat";
    const std::string name40 = repeated('o', 36) + ".dat";
    const std::string name45 = repeated('o', 41) + ".dat";
    std::string binary;
    for (int k = 0; k < 4096; k++) {
        // 37 is odd, so the values step through all 256 bytes before repeating, and 4096 bytes
        // make 16 rounds. The file starts 11, 48, 85, 122 and includes zero bytes, line ends and
        // digits.
        binary += static_cast<char>((k * 37 + 11) % 256);
    }
    // The first number has 1048576 digits and the line has no end of line, so a reader with a
    // fixed line or number buffer would be overrun.
    const std::string huge_line = repeated('7', 1 << 20) + "  0  1  1  1  1";
    // The -n rows expect huge numbers to stop at the ends of a signed 16-bit range, 32767 and
    // -32768, and a target of zero or less to save an empty file. Where a row gives -i twice,
    // after.dat must equal m.dat alone: the bad file may neither add a cell nor keep the good one
    // from loading. The rows with code 2 have no script, because the run should end before it
    // needs a key.
    const Row rows[] = {
        {"-n huge",
         {"--seed=1", "-n99999999999"},
         "<after 300>z" + SAVE,
         {},
         0,
         "Max Nodes: 32767\\n",
         {{"after.dat", std::nullopt}}},
        {"-n huge and negative",
         {"--seed=1", "-n-99999999999"},
         SAVE,
         {},
         0,
         "Max Nodes: -32768\\n",
         {{"after.dat", ""}}},
        {"-n negative", {"--seed=1", "-n-5"}, SAVE, {}, 0, "Max Nodes: -5\\n", {{"after.dat", ""}}},
        {"-n empty",
         {"--seed=1", "-n"},
         SAVE,
         {},
         0,
         "Max Nodes: 0\\n",
         {{"after.dat", ""}},
         -1,
         -1,
         "corrix: option '-n' has no number: the node target is 0\n"},
        {"-n junk after the digits",
         {"--seed=1", "-n12abc"},
         SAVE,
         {},
         0,
         "Max Nodes: 12\\n",
         {{"after.dat", std::nullopt}},
         -1,
         12},
        {"-o 39 characters", {"-im.dat", "-o" + name39}, "S<esc>Y", {}, 0, "", {{name39, MAZE}}},
        {"-o 40 characters",
         {"-im.dat", "-o" + name40},
         SAVE,
         {},
         0,
         "Output file name too long (at most 39 characters): '" + name40 + "'",
         {{"after.dat", MAZE}}},
        {"-o 45 characters",
         {"-im.dat", "-o" + name45},
         SAVE,
         {},
         0,
         "Output file name too long (at most 39 characters): '" + name45 + "'",
         {{"after.dat", MAZE}}},
        {"-o a directory",
         {"-im.dat", "-osub"},
         SAVE,
         {},
         0,
         "Could not open output file 'sub'...",
         {{"after.dat", MAZE}}},
        {"-o an unwritable path",
         {"-im.dat", "-om.dat/x.dat"},
         SAVE,
         {},
         0,
         "Could not open output file 'm.dat/x.dat'...",
         {{"after.dat", MAZE}}},
        {"-o a name of format directives",
         {"-im.dat", "-o%n%s%x.dat"},
         "S<esc>Y",
         {},
         0,
         "",
         {{"%n%s%x.dat", MAZE}}},
        {"-o a name of format directives that fails",
         {"-im.dat", "-o%n%s%x/x.dat"},
         SAVE,
         {},
         0,
         "Could not open output file '%n%s%x/x.dat'...",
         {{"after.dat", MAZE}}},
        {"-i a directory",
         {"-isub", "-im.dat"},
         SAVE,
         {},
         0,
         "Could not open file 'sub'...",
         {{"after.dat", MAZE}}},
        {"-i /dev/null", {"-i/dev/null", "-im.dat"}, SAVE, {}, 0, "", {{"after.dat", MAZE}}},
        {"-i a binary file",
         {"-ibinary.bin", "-im.dat"},
         SAVE,
         {{"binary.bin", binary}},
         0,
         "",
         {{"after.dat", MAZE}}},
        {"-i a file of one huge line",
         {"-ihuge.dat", "-im.dat"},
         SAVE,
         {{"huge.dat", huge_line}},
         0,
         "",
         {{"after.dat", MAZE}}},
        {"-i a name with spaces",
         {"-imy maze.dat"},
         SAVE,
         {{"my maze.dat", MAZE}},
         0,
         "",
         {{"after.dat", MAZE}}},
        {"-i a missing name with spaces and directives",
         {"-ino such %s.dat", "-im.dat"},
         SAVE,
         {},
         0,
         "Could not open file 'no such %s.dat'...",
         {{"after.dat", MAZE}}},
        {"unknown platform word",
         {"--frobnicate", "-im.dat"},
         "",
         {},
         2,
         "corrix: unknown option '--frobnicate' (see --help)",
         {}},
        {"a bare --", {"--", "-im.dat"}, "", {}, 2, "corrix: unknown option '--' (see --help)", {}},
        {"a value for a flag",
         {"--headless=yes"},
         "",
         {},
         2,
         "corrix: option '--headless' takes no value",
         {}},
        {"a word without its value",
         {"--seed"},
         "",
         {},
         2,
         "corrix: option '--seed' needs a value: --seed=N",
         {}},
        {"a value out of range",
         {"--scale=0"},
         "",
         {},
         2,
         "corrix: bad value '0' for --scale (a number 1 to 8)",
         {}},
    };
    for (const Row& row : rows) {
        runrow(row);
    }
}

// In the first case columns or rows of -1 are dropped, while "-0 -0" is the cell 0 0 and is kept.
// The side -1 becomes 255, its low 8 bits. The save is in column order, so 0 0 comes before 2 2.
// In the second case 4294967297 is 2^32 + 1 and leaves 1, and 259 leaves 3.
TEST(BadInput, MazeFiles) {
    // The grid case pins the last legal cell, column 59 and row 44. Text that is not a number ends
    // the reading: records completed before it stay, a half-read one is dropped, and later lines
    // are not reached. In "missing numbers" the second record borrows 3 3 from the next line, and
    // the four numbers left over make no record. The NUL case passes a length because a plain
    // literal would end at the zero byte.
    struct File {
        const char* what;
        std::string content;
        std::string read; // the maze as saved after loading it
    } files[] = {
        {"negative numbers",
         "-1  0  1  1  1  1\r\n 0 -1  1  1  1  1\r\n 2  2 -1  1  1  1\r\n-0 -0  1  2  3  4\r\n",
         " 0  0  1  2  3  4\r\n 2  2 255  1  1  1\r\n"},
        {"huge numbers",
         "2147483648  0  1  1  1  1\r\n9223372036854775808  1  1  1  1  1\r\n"
         "1000000000000000000000000000000  2  1  1  1  1\r\n 0 2147483648  1  1  1  1\r\n"
         " 3  3 4294967297 -4294967295 256 259\r\n",
         // side bytes are the low 8 bits; the 0 of 256 is unset, and the plan makes it a wall
         " 3  3  1  1  1  3\r\n"},
        {"numbers off the grid",
         "60  0  1  1  1  1\r\n 0 45  1  1  1  1\r\n99 99  1  1  1  1\r\n59 44  4  3  2  1\r\n",
         "59 44  4  3  2  1\r\n"},
        {"signs", "+5 +6 +1 +2 +3 +4\r\n- 8  8  1  1  1  1\r\n 9  9  1  1  1  1\r\n",
         " 5  6  1  2  3  4\r\n"},
        {"missing numbers", " 1  1  1  1  1  1\r\n 2  2  1  1\r\n 3  3  1  1  1  1\r\n",
         // six numbers make a record, whatever the lines
         " 1  1  1  1  1  1\r\n 2  2  1  1  3  3\r\n"},
        {"a NUL byte", std::string(" 1  1  1  1  1  1\r\n\0 2  2  1  1  1  1\r\n", 38),
         " 1  1  1  1  1  1\r\n"},
        {"CR alone", " 1  1  1  1  1  1\r 2  2  2  2  2  2\r",
         " 1  1  1  1  1  1\r\n 2  2  2  2  2  2\r\n"},
        {"a word glued to the last number", " 1  1  1  1  1  1x\r\n 2  2  1  1  1  1\r\n",
         " 1  1  1  1  1  1\r\n"},
        {"a word glued inside a record", " 3  3  1  1  1  1\r\n 4  4  2abc  1  1  1\r\n",
         " 3  3  1  1  1  1\r\n"},
    };
    for (const File& file : files) {
        // Only bad.dat is loaded, so after.dat holds just what was taken from it. The empty
        // message also demands that the damaged file is read without a failure message or a bell.
        runrow({file.what,
                {"-ibad.dat"},
                SAVE,
                {{"bad.dat", file.content}},
                0,
                "",
                {{"after.dat", file.read}}});
    }
}

TEST(BadInput, TypedNamesAndAngles) {
    // Far longer than any name that is expected to open. The row looks for only the first 1000
    // characters in the message, so it does not fix where a longer name may be cut.
    const std::string long_load = repeated('c', 5000);
    // An empty save name saves nothing, so the prompt appears twice, the second time for SAVE. Of
    // 45 typed characters 39 are kept, and the file of that name is itself the proof. For the
    // angles, nan, inf, 1e999 and the huge number are each asked again and -0 is accepted, which
    // makes five prompts. In the last row the cut leaves three spaces and "45.000", which is in
    // range. The z leaves the 3-D view so that SAVE reaches the plan.
    const Row rows[] = {
        {"an empty save name",
         {"-im.dat"},
         "S<enter>" + SAVE,
         {},
         0,
         "Filename to save to?: ",
         {{"after.dat", MAZE}},
         2},
        {"an over-long save name",
         {"-im.dat"},
         "S" + repeated('b', 45) + "<enter><esc>Y",
         {},
         0,
         "",
         {{repeated('b', 39), MAZE}}},
        {"an empty load name",
         {"-im.dat"},
         "L<enter>" + SAVE,
         {},
         0,
         "Could not open file ''...",
         {{"after.dat", MAZE}}},
        {"an over-long load name",
         {"-im.dat"},
         "L" + long_load + "<enter>" + SAVE,
         {},
         0,
         "Could not open file '" + repeated('c', 1000),
         {{"after.dat", MAZE}}},
        {"names that read as numbers",
         {"-im.dat"},
         "Snan<enter>S-0<enter>Linf<enter>L1e999<enter>" + SAVE,
         {},
         0,
         "Could not open file '1e999'...",
         {{"nan", MAZE}, {"-0", MAZE}, {"after.dat", MAZE}}},
        {"angles out of range are asked again",
         {"-im.dat"},
         "3nan<enter>inf<enter>1e999<enter>4500000000000<enter>-0<enter>z" + SAVE,
         {},
         0,
         "Angle?: (0-90) ",
         {{"after.dat", MAZE}},
         5},
        {"an empty angle is 0",
         {"-im.dat"},
         "3<enter>z" + SAVE,
         {},
         0,
         "Angle?: (0-90) ",
         {{"after.dat", MAZE}},
         1},
        {"an over-long angle is cut at 9 characters",
         {"-im.dat"},
         "3   45.000000000001<enter>z" + SAVE,
         {},
         0,
         "Angle?: (0-90) ",
         {{"after.dat", MAZE}},
         1},
    };
    for (const Row& row : rows) {
        runrow(row);
    }
}

TEST(BadInput, KeyScripts) {
    const Row rows[] = {
        {"an unclosed <",
         {"-im.dat"},
         "Safter.dat<enter\n<esc>Y",
         {},
         2,
         "corrix: keys.txt: key script line 1: '<' without its closing '>'",
         {}},
        {"an unknown token",
         {"-im.dat"},
         "S<frob>",
         {},
         2,
         "corrix: keys.txt: key script line 1: unknown token <frob>",
         {}},
        {"a huge key code",
         {},
         "\n<code 99999999999999999999>",
         {},
         2,
         "corrix: keys.txt: key script line 2: bad number (0 to 255) in <code "
         "99999999999999999999>",
         {}},
        {"a huge count",
         {},
         "<after 99999999999>x",
         {},
         2,
         "corrix: keys.txt: key script line 1: bad count (1 to 2147483647) in <after 99999999999>",
         {}},
        {"a huge mouse position",
         {},
         "<mouse 99999 0 0>",
         {},
         2,
         "corrix: keys.txt: key script line 1: bad values (X Y and buttons 0 to 7) in <mouse 99999 "
         "0 0>",
         {}},
        {"a missing file",
         {"--keys=missing.keys", "-im.dat"},
         "",
         {},
         2,
         "corrix: cannot read key script 'missing.keys': No such file or directory",
         {}},
        {"a directory",
         {"--keys=sub", "-im.dat"},
         "",
         {},
         2,
         "corrix: cannot read key script 'sub'",
         {}},
    };
    for (const Row& row : rows) {
        runrow(row);
    }
}

// A tmpfs of 64 KiB mounted for one test, unmounted when it ends.
class SmallDisk {
  public:
    // Mounting needs privileges, so a failure is only recorded here. The tests ask mounted() and
    // skip, showing error() as the reason.
    explicit SmallDisk(const std::string& path) : path_(path) {
        mkdir(path_.c_str(), 0755);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
        // errno has to be read right after mount, before another call can overwrite it.
        error_ = mounted_ ? "" : strerror(errno);
    }
    // The tests declare the disk after their TempDir, so it is destroyed first and the mount is
    // gone before the directory is cleaned up. MNT_DETACH lets the unmount succeed even if
    // something still holds the disk open.
    ~SmallDisk() {
        if (mounted_) {
            umount2(path_.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same path a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    bool remountreadonly() {
        // MS_REMOUNT changes the existing mount in place, so the files already on it stay. On
        // failure errno is left for the caller to report.
        return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }
    // Fills the disk with one file until no byte more fits.
    void fill() {
        int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        char block[4096];
        memset(block, 'f', sizeof block);
        // A short write still counts as progress, so the loop ends only when a write stores
        // nothing. At most 16 of these blocks fit in 64 KiB.
        while (write(fd, block, sizeof block) > 0) {
        }
        // A whole block may be refused while a few bytes are still free, so single bytes use up
        // the rest. Otherwise a small maze might still fit.
        while (write(fd, block, 1) > 0) {
        }
        close(fd);
    }

  private:
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

// Differs from MAZE in length and content, so a save that replaced, cut or partly overwrote the
// old file would show.
const std::string OLD_MAZE = " 9  9  1  1  1  1\r\n";

TEST(SavesThatLoseNothing, OntoAFullDiskTheOldFileStaysWhole) {
    TempDir dir;
    dir.write("m.dat", MAZE);
    SmallDisk disk(dir.file("full"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "); run as root";
    }
    // Has to be written before fill(), while there is still room for it.
    dir.write("full/old.dat", OLD_MAZE);
    disk.fill();
    std::map<std::string, std::string> before = snapshot(dir.file("full"));

    // One save goes onto an existing file and one to a new name, since each could leave something
    // different behind. The last save goes to the ordinary directory and shows that the maze
    // outlived both failures.
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "-im.dat"},
                               "Sfull/old.dat<enter>Sfull/new.dat<enter>" + SAVE);
    EXPECT_EQ(run.exit_code, 0);
    std::string transcript = dir.read("t.txt");
    EXPECT_NE(transcript.find("\\aCould Not Write 'full/old.dat'...\\n"), std::string::npos);
    EXPECT_NE(transcript.find("\\aCould Not Write 'full/new.dat'...\\n"), std::string::npos);
    // The old file whole, no new file, no temporary.
    EXPECT_EQ(snapshot(dir.file("full")), before);
    EXPECT_EQ(dir.read("full/old.dat"), OLD_MAZE);
    EXPECT_EQ(dir.read("after.dat"), MAZE);
}

TEST(SavesThatLoseNothing, TheOutputFileOnAFullDiskSaysSo) {
    TempDir dir;
    dir.write("m.dat", MAZE);
    SmallDisk disk(dir.file("full"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "); run as root";
    }
    disk.fill();
    // With -o given, S writes to that file without asking for a name, so no name is typed.
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "-im.dat", "-ofull/out.dat"}, "S<esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(dir.read("t.txt").find("\\aCould Not Write 'full/out.dat'...\\n"), std::string::npos);
}

TEST(SavesThatLoseNothing, IntoAReadOnlyDirectoryNothingChanges) {
    TempDir dir;
    dir.write("m.dat", MAZE);
    SmallDisk disk(dir.file("ro"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "); run as root";
    }
    dir.write("ro/old.dat", OLD_MAZE);
    // Comes after old.dat is written, because nothing can be put on the disk from here on.
    ASSERT_TRUE(disk.remountreadonly()) << strerror(errno);
    // Tries a real write, since the test means nothing where the mount does not refuse one. If the
    // probe file can be made, it is removed and the test is skipped.
    int probe = open(dir.file("ro/probe").c_str(), O_WRONLY | O_CREAT, 0644);
    if (probe >= 0) {
        close(probe);
        unlink(dir.file("ro/probe").c_str());
        GTEST_SKIP() << "the read-only directory can still be written here";
    }
    std::map<std::string, std::string> before = snapshot(dir.file("ro"));

    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "-im.dat"},
                               "Sro/old.dat<enter>Sro/new.dat<enter>" + SAVE);
    EXPECT_EQ(run.exit_code, 0);
    std::string transcript = dir.read("t.txt");
    // Here the failure comes at opening the file, so the message differs from the "Could Not
    // Write" of a full disk.
    EXPECT_NE(transcript.find("\\aCould Not Open 'ro/old.dat' For Write...\\n"), std::string::npos);
    EXPECT_NE(transcript.find("\\aCould Not Open 'ro/new.dat' For Write...\\n"), std::string::npos);
    EXPECT_EQ(snapshot(dir.file("ro")), before);
    EXPECT_EQ(dir.read("after.dat"), MAZE);
}

TEST(SavesThatLoseNothing, APrinterOnAFullDiskAbandonsTheDump) {
    // /dev/full takes the printer's bytes and fails every write; the printer is only written
    // to, never replaced.
    struct stat device;
    // A plain file at this path would accept the bytes and the print would not fail.
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)) {
        GTEST_SKIP() << "no /dev/full here";
    }
    TempDir dir;
    // P stands between two saves of the same maze, so comparing before.dat with after.dat shows
    // whether the abandoned print disturbed it.
    CorrixRun run =
        run_corrix(dir, {"--transcript=t.txt", "--printer=/dev/full", "--seed=1", "-n5"},
                   "Sbefore.dat<enter>P" + SAVE);
    EXPECT_EQ(run.exit_code, 0);
    std::string transcript = dir.read("t.txt");
    EXPECT_NE(transcript.find("\\aPrinter Not Ready: Dump Abandoned...\\n"), std::string::npos);
    // Abandoned: the strips stop before the 75th.
    EXPECT_LT(count_of(transcript, "Line Count: "), 75u);
    EXPECT_EQ(dir.read("after.dat"), dir.read("before.dat"));
    // Even a dump small enough to sit in a write buffer is seen to fail while it runs.
    EXPECT_EQ(count_of(dir.read("after.dat"), "\n"), 5u);
    // Replacing the printer path by a renamed file would leave a regular file here instead of the
    // device.
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

} // namespace
