// End to end: start-up, the carving progress lines, the usage screen, the options and the
// platform's own options, run as a user runs corrix.
#include "run_corrix.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> prints(const std::vector<std::string>& transcript) {
    std::vector<std::string> result;
    for (const auto& line : transcript) {
        if (line.rfind("print ", 0) == 0) {
            result.push_back(line.substr(6));
        }
    }
    return result;
}

TEST(Spine, UsageScreenIsPrintedLineByLineAndEndsWithCodeZero) {
    TempDir dir;
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "-?"});
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "command \"cls\"");
    std::vector<std::string> printed = prints(lines);
    ASSERT_EQ(printed.size(), 24u);
    EXPECT_EQ(printed[0], "\"\\n\\n\\n\"");
    EXPECT_EQ(printed[1], "\"Syntax:\\tcorrix [options]\\n\"");
    EXPECT_EQ(printed[12], "\"\\t\\t(0.0 < F < 1.0) (DEFAULT: 0.47 (a 53% chance of a wall)\\n\"");
    EXPECT_EQ(printed[16],
              "\"\\t\\tF(d) > F(a) and F(d) < 1.0 and F(a) < 1.0.  Any other values\\n\"");
    EXPECT_EQ(printed[17],
              "\"\\t\\twill screw up the logic that determines walls,doors,arches and \\n\"");
    EXPECT_EQ(printed[22], "\"\\t-?Hh\\tDisplay this screen.\\n\"");
    // The usage stays readable in the terminal after the run.
    EXPECT_NE(run.out.find("Syntax: corrix [options]"), std::string::npos);
}

TEST(Spine, UsageLettersAndTheOptionsAroundThem) {
    // An output file is only checked at start, never made: a name in a missing folder shows
    // whether -o was visited before the usage screen.
    struct Case {
        std::vector<std::string> args;
        bool output_visited;
    } cases[] = {
        {{"-H"}, false},
        {{"-h"}, false},
        {{"/?"}, false},
        {{"-?", "-onodir/out.dat"}, true},  // -o stands after: visited first
        {{"-onodir/out.dat", "-?"}, false}, // -o stands before: never applied
        {{"-?", "-oout.dat"}, true},        // checked, yet nothing is created
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        TempDir dir;
        std::vector<std::string> args = c.args;
        args.push_back("--transcript=t.txt");
        CorrixRun run = run_corrix(dir, args);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.out.find("Display this screen."), std::string::npos);
        bool refused = dir.read("t.txt").find("Could not open output file 'nodir/out.dat'") !=
                       std::string::npos;
        EXPECT_EQ(refused, c.output_visited && c.args.back() == "-onodir/out.dat");
        EXPECT_FALSE(dir.exists("out.dat"));
    }
}

TEST(Spine, ProgressLinesShowTargetCountAndRunningCount) {
    TempDir dir;
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "--seed=1", "-n500"});
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    auto at3 = std::find(lines.begin(), lines.end(), "at 3 1");
    ASSERT_NE(at3, lines.end());
    ASSERT_LT(at3 + 2, lines.end());
    EXPECT_EQ(at3[1], "print \"Max Nodes: 500\\n\"");
    EXPECT_EQ(at3[2], "print \"Nodecount: 0\\n\"");
    std::string last_progress;
    int progress_lines = 0;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (lines[i] == "at 1 1" && lines[i + 1].rfind("print \"# NODES:", 0) == 0) {
            last_progress = lines[i + 1];
            progress_lines++;
        }
    }
    EXPECT_EQ(last_progress, "print \"# NODES:  500\\n\"");
    EXPECT_GE(progress_lines, 499);
    // The plan follows the carving.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mode 18"), lines.end());
}

TEST(Spine, OneSeedGivesOneMaze) {
    auto carve = [](const char* seed) {
        TempDir dir;
        CorrixRun run = run_corrix(dir, {seed, "-n300"}, "Sa.dat<enter><esc>Y");
        EXPECT_EQ(run.exit_code, 0);
        return dir.read("a.dat");
    };
    std::string first = carve("--seed=7");
    EXPECT_EQ(count_lines(first), 300);
    EXPECT_EQ(first, carve("--seed=7"));
    EXPECT_NE(first, carve("--seed=8"));
}

TEST(Spine, AKeyStopsCarvingAfterTheCurrentStep) {
    TempDir dir;
    CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "--seed=2", "-n3000"}, "<after 700>x");
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> lines = read_lines(dir.file("t.txt"));
    int progress_lines = 0;
    for (const auto& line : lines) {
        if (line.rfind("print \"# NODES:", 0) == 0) {
            progress_lines++;
        }
    }
    EXPECT_EQ(progress_lines, 700);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "key 120"), lines.end());
}

// Headless, no key may ever come: a carve whose target cannot be reached gives up with one
// line on standard error, and whatever the script still holds then plays as after a key.
TEST(Spine, AHeadlessCarveThatCanNeverEndGivesUpAndTheScriptPlaysOn) {
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string line; // the line on standard error, up to its count of cells
        std::string target;
    } cases[] = {
        // No script at all: carving gives up, the plan is drawn and the run ends.
        {{"--seed=1", "-n2700"}, "", "carving stopped at 1931 cells", "2700"},
        // The grow command of a loaded maze aims above the 2700 cells there are; the keys
        // after it still play: a picture of the plan, then the confirmed exit.
        {{"--seed=1", "-i" CORRIX_FIXTURES "/mazes/five_cells.dat"},
         "X<shot after.png><esc>Y",
         "carving stopped at ",
         "2721"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        CorrixRun run = run_corrix(dir, c.args, c.script);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(count_lines(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        std::string tail = " cells: the target " + c.target + " cannot be reached\n";
        EXPECT_TRUE(run.err.size() > tail.size() &&
                    run.err.compare(run.err.size() - tail.size(), tail.size(), tail) == 0)
            << run.err;
        if (!c.script.empty()) {
            EXPECT_TRUE(dir.exists("after.png"));
        }
    }
}

TEST(Spine, BadPlatformOptionsAreRefusedBeforeAnythingIsDrawn) {
    struct Case {
        std::vector<std::string> args;
        const char* names;
    } cases[] = {
        {{"--frobnicate"}, "--frobnicate"}, {{"--seed=abc"}, "--seed"},
        {{"--seed=70000"}, "--seed"},       {{"--keys=missing.txt"}, "missing.txt"},
        {{"--keys=bad.txt"}, "<nope>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        TempDir dir;
        dir.write("bad.txt", "ab<nope>");
        CorrixRun run = run_corrix(dir, c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_EQ(count_lines(run.err), 1) << run.err;
    }
}

TEST(Spine, OutputNamesThatCannotBeUsedAreReportedAndSavePrompts) {
    struct Case {
        std::string option;
        const char* message;
    } cases[] = {
        {"-o" + std::string(40, 'a'), "too long"},
        {"-onodir/x.dat", "Could not open output file 'nodir/x.dat'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir dir;
        CorrixRun run = run_corrix(dir, {"--transcript=t.txt", "-n20", "--seed=1", c.option},
                                   "Sb.dat<enter><esc>Y");
        EXPECT_EQ(run.exit_code, 0);
        std::string transcript = dir.read("t.txt");
        EXPECT_NE(transcript.find(c.message), std::string::npos);
        // Standard output stays the output stream, so S asks for a name.
        EXPECT_EQ(count_lines(dir.read("b.dat")), 20);
    }
    TempDir dir;
    CorrixRun run = run_corrix(dir, {"-n20", "--seed=1", "-o" + std::string(39, 'c')}, "S<esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(count_lines(dir.read(std::string(39, 'c'))), 20);
}

TEST(Spine, ScreenshotIsWrittenWhenTheRunEnds) {
    TempDir dir;
    CorrixRun run = run_corrix(dir, {"--screenshot=end.png", "-n50", "--seed=1"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(dir.exists("end.png"));
}

} // namespace

namespace {

TEST(Spine, ExpandGrowsALoadedMazeToTheTargetAndInputOnlyShowsIt) {
    TempDir dir;
    ASSERT_EQ(run_corrix(dir, {"--seed=6", "-n40"}, "Sm.dat<enter><esc>Y").exit_code, 0);
    struct Case {
        std::string option;
        int lines;
    } cases[] = {
        {"-xm.dat", 70}, // grows on from (32, 28) up to the target
        {"-im.dat", 40}, // shown as it is, whatever -n says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_EQ(run_corrix(dir, {"--seed=9", "-n70", c.option}, "So.dat<enter><esc>Y").exit_code,
                  0);
        EXPECT_EQ(count_lines(dir.read("o.dat")), c.lines);
    }
}

} // namespace
