// End to end: the command loop over the plan — save, load, grow, restart, help and exit —
// driven by key scripts as a user would type them.
#include "run_corrix.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The records of a maze file, sorted by column and then row.
std::vector<std::string> sorted_records(const std::string& text) {
    // getline removes the newline but keeps the carriage return, so comparing two results also
    // compares the line ends. Each line must be a whole record: on an empty or non-numeric one,
    // substr or stoi would throw.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        // The column is in characters 0 and 1 and the row in 3 and 4, so "32 28" gives 32 and 28.
        // stoi skips the padding, so " 4" gives 4.
        int ax = std::stoi(a.substr(0, 2)), ay = std::stoi(a.substr(3, 2));
        int bx = std::stoi(b.substr(0, 2)), by = std::stoi(b.substr(3, 2));
        return ax != bx ? ax < bx : ay < by;
    });
    return lines;
}

TEST(Commands, SavedMazeReadBackIsTheSameMazeSortedByColumn) {
    TempDir dir;
    // ASSERT, because the second run loads the file that this one saves.
    ASSERT_EQ(run_corrix(dir, {"--seed=3", "-n200"}, "Sm.dat<enter><esc>Y").exit_code, 0);
    std::string saved = dir.read("m.dat");
    ASSERT_EQ(count_lines(saved), 200);
    // Six fields of two characters and five spaces make 17 characters, so the line end starts at
    // 17.
    EXPECT_EQ(saved.substr(17, 2), "\r\n");
    ASSERT_EQ(run_corrix(dir, {"-im.dat"}, "Sn.dat<enter><esc>Y").exit_code, 0);
    std::string again = dir.read("n.dat");
    // The first save need not be in column order, so both are sorted to compare the cells alone.
    // The check on in_order below then looks at the order of the second file as it was written.
    EXPECT_EQ(sorted_records(saved), sorted_records(again));
    std::vector<std::string> in_order;
    std::istringstream stream(again);
    for (std::string line; std::getline(stream, line);) {
        in_order.push_back(line);
    }
    EXPECT_EQ(in_order, sorted_records(again));
}

TEST(Commands, GrowAddsTwentyCellsAndRestartCarvesAnew) {
    TempDir dir;
    // X raises 200 cells to 220, and R carves a new maze to that raised size, not to the 200 of
    // the command line.
    ASSERT_EQ(
        run_corrix(dir, {"--seed=4", "-n200"}, "Sa.dat<enter>XSb.dat<enter>RSc.dat<enter><esc>Y")
            .exit_code,
        0);
    EXPECT_EQ(count_lines(dir.read("a.dat")), 200);
    EXPECT_EQ(count_lines(dir.read("b.dat")), 220);
    std::string restarted = dir.read("c.dat");
    EXPECT_EQ(count_lines(restarted), 220);
    EXPECT_EQ(restarted.substr(0, 5), "32 28");
    // The counts alone would also fit a restart that did nothing, so the cells must differ too.
    EXPECT_NE(sorted_records(restarted), sorted_records(dir.read("b.dat")));
}

TEST(Commands, LowerAndUpperCaseRunTheSameCommand) {
    TempDir dir;
    // Each x adds 20 cells to 100, so the two saves hold 120 and 140. The final y checks that the
    // exit question takes lower case as well.
    ASSERT_EQ(
        run_corrix(dir, {"--seed=5", "-n100"}, "xsa.dat<enter>Xsb.dat<enter><esc>y").exit_code, 0);
    EXPECT_EQ(count_lines(dir.read("a.dat")), 120);
    EXPECT_EQ(count_lines(dir.read("b.dat")), 140);
}

TEST(Commands, ExitNeedsYesAndSavesNothing) {
    TempDir dir;
    // The question is asked three times: n refuses it, the extended key Down refuses it too, and Y
    // accepts.
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "--seed=1", "-n100", "-oout.dat"},
                               "<esc>n<esc><down><esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    // The file is there because -o names it, and it stays empty because S was never pressed.
    EXPECT_EQ(dir.read("out.dat"), "");
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    int prompts =
        static_cast<int>(std::count(lines.begin(), lines.end(), "print \"OK to EXIT? (Y/N): \""));
    EXPECT_EQ(prompts, 3);
    // Searching from the end finds the last such line, and its distance from rbegin is the number
    // of lines after it.
    auto last_command = std::find(lines.rbegin(), lines.rend(), "command \"mode co80\"");
    ASSERT_NE(last_command, lines.rend());
    EXPECT_LE(last_command - lines.rbegin(), 1); // at most the mode switch follows it
}

TEST(Commands, SaveToTheOutputFileAppendsOneDumpPerPress) {
    TempDir dir;
    ASSERT_EQ(run_corrix(dir, {"--seed=1", "-n50", "-oout.dat"}, "SS<esc>Y").exit_code, 0);
    std::string dumps = dir.read("out.dat");
    ASSERT_EQ(count_lines(dumps), 100);
    // Nothing changes the maze between the two presses, so both halves of 50 records must be the
    // same bytes.
    EXPECT_EQ(dumps.substr(0, dumps.size() / 2), dumps.substr(dumps.size() / 2));
}

TEST(Commands, HelpScreenClosingKeyIsNotRun) {
    TempDir dir;
    // <text> writes the current screen to a file, here before and after the key that closes the
    // help. The script has no exit keys, and the run must still end with code 0 when it runs out.
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "--seed=1", "-n50"},
                               "?<text help.txt>R<text plan.txt>");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(dir.read("help.txt").find("Commands Help Screen"), std::string::npos);
    EXPECT_NE(dir.read("help.txt").find("Exit Program (NO autosave!)."), std::string::npos);
    // R closed the help screen only: the plan is back, nothing was carved again.
    EXPECT_EQ(dir.read("plan.txt").substr(0, 30), "Commands: ?,E,S,L,3,C,X,R,ESC ");
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    // The carving at the start accounts for the one such line, and a second would mean that R had
    // been run.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "at 3 1"), 1);
}

TEST(Commands, ExtendedKeysOnlyRedraw) {
    // Down (80, P), Insert (82, R) and Delete (83, S) must not print, restart or save.
    TempDir dir;
    // -o is given so that a Delete mistaken for S would write to out.dat at once, without stopping
    // at a prompt.
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "--seed=1", "-n50", "-oout.dat"},
                               "<down><ins><del><f1><esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(dir.read("out.dat"), "");
    EXPECT_FALSE(dir.exists("corrix.prn"));
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "at 3 1"), 1);
}

TEST(Commands, LoadPromptListsMazeFilesAndLaysTheFileOverTheMaze) {
    TempDir dir;
    dir.write("one.dat", " 0  0  1  1  1  1\r\n");
    dir.write("TWO.DAT", " 1  0  1  1  1  1\n");
    dir.write("three.txt", "");
    // The screen is taken before <enter>, while the typed name and the listing are both still
    // shown. The second L gets an empty name, and b.dat shows what that left in memory.
    CorrixRun run = run_corrix(dir, {"--seed=1"},
                               "Lone.dat<text load.txt><enter>Sa.dat<enter>L<enter>Sb.dat<enter>"
                               "<esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    std::string listing = dir.read("load.txt");
    // The prompt takes 19 characters and the typed name 7, which makes the 26 compared.
    EXPECT_EQ(listing.substr(0, 26), "Filename to Load?: one.dat");
    EXPECT_NE(listing.find("one.dat"), std::string::npos);
    // The extension matches in either case, and the listing keeps the name as it is on disk.
    EXPECT_NE(listing.find("TWO.DAT"), std::string::npos);
    EXPECT_EQ(listing.find("three.txt"), std::string::npos);
    EXPECT_EQ(dir.read("a.dat"), " 0  0  1  1  1  1\r\n");
    // An empty name fails to open and leaves the maze as it was.
    EXPECT_EQ(dir.read("b.dat"), " 0  0  1  1  1  1\r\n");
}

TEST(Commands, FailedSaveKeepsTheOldFileAndSaysSo) {
    TempDir dir;
    // nodir does not exist, so the save fails at opening the file, and the keys after it must
    // still be obeyed.
    CorrixRun run =
        run_corrix(dir, {"--transcript=t.txt", "--seed=1", "-n30"}, "Snodir/x.dat<enter><esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(dir.read("t.txt").find("Could Not Open 'nodir/x.dat' For Write..."),
              std::string::npos);
}

} // namespace
