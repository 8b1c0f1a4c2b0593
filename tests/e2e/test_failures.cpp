// End to end: a failure whose message the next redraw would replace stays on the status line,
// in place of the command list, until the next key, which then works as usual; options that
// the program passes over say so on standard error and the run still ends with code 0.
#include "run_corrix.h"

#include <gtest/gtest.h>

namespace {

std::string firstline(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(Failures, AReplacedMessageStaysOnTheStatusLineUntilTheNextKey) {
    const std::string maze = "30 22  1  1  1  1\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string trigger; // the keys that fail
        std::string message;
        bool bell;
        std::string next;       // the next key, which must work as usual
        const char* next_makes; // a file that key makes, or nullptr
    } cases[] = {
        {"a save that cannot open its file",
         {"-im.dat"},
         "Snodir/x.dat<enter>",
         "Could Not Open 'nodir/x.dat' For Write...",
         true,
         "Sgood.dat<enter>",
         "good.dat"},
        {"a save to -o that cannot be written",
         {"-im.dat", "-o/dev/full"},
         "S",
         "Could Not Write '/dev/full'...",
         true,
         "C",
         nullptr},
        {"a load that cannot open its file",
         {"-im.dat"},
         "Lmissing.dat<enter>",
         "Could not open file 'missing.dat'...",
         false,
         "Sgood.dat<enter>",
         "good.dat"},
        {"-i that cannot open its file",
         {"-imissing.dat"},
         "",
         "Could not open file 'missing.dat'...",
         false,
         "Sgood.dat<enter>",
         "good.dat"},
        {"-o that cannot open its file",
         {"-im.dat", "-onodir/x.dat"},
         "",
         "Could not open output file 'nodir/x.dat'...",
         false,
         "Sgood.dat<enter>",
         "good.dat"},
        {"the list error at start",
         {"-n0"},
         "",
         "**** Error in checknodes ****",
         false,
         "Sgood.dat<enter>",
         "good.dat"},
        {"a printer that is not ready",
         {"-im.dat", "--printer=nodir/x.prn"},
         "P",
         "Printer Not Ready: Dump Abandoned...",
         true,
         "Sgood.dat<enter>",
         "good.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("m.dat", maze);
        std::vector<std::string> args = c.args;
        args.push_back("--transcript=t.txt");
        CorrixRun run =
            run_corrix(dir, args, c.trigger + "<text s1.txt>" + c.next + "<text s2.txt><esc>Y");
        EXPECT_EQ(run.exit_code, 0);
        std::string status = firstline(dir.read("s1.txt"));
        EXPECT_EQ(status.substr(0, c.message.size()), c.message);
        // The node count keeps its place beside a short message.
        EXPECT_EQ(status.substr(68, 7), "NODES: ");
        EXPECT_EQ(firstline(dir.read("s2.txt")).substr(0, 30), "Commands: ?,E,S,L,3,C,X,R,ESC ");
        if (c.next_makes != nullptr) {
            EXPECT_TRUE(dir.exists(c.next_makes));
        }
        // The bell rang with the message, once.
        std::string transcript = dir.read("t.txt");
        EXPECT_EQ(transcript.find("\\a" + c.message) != std::string::npos, c.bell);
    }
}

TEST(Failures, AFailedPrintInThe3DViewStandsInPlaceOfItsPrompt) {
    TempDir dir;
    dir.write("m.dat", "30 22  1  1  1  1\r\n");
    CorrixRun run = run_corrix(dir, {"-im.dat", "--printer=nodir/x.prn"},
                               "345<enter>P<text s1.txt><space><text s2.txt><esc>Y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(firstline(dir.read("s1.txt")).substr(0, 36), "Printer Not Ready: Dump Abandoned...");
    // The space left the 3-D view as any key but P does, and the plan shows the commands.
    EXPECT_EQ(firstline(dir.read("s2.txt")).substr(0, 10), "Commands: ");
}

TEST(Failures, OptionsPassedOverSayOneLineEachOnStandardError) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"maze.dat"}, "corrix: ignoring 'maze.dat': options begin with - or /\n"},
        {{"-q"}, "corrix: ignoring unknown option '-q'\n"},
        {{"-N500"}, "corrix: ignoring unknown option '-N500'\n"},
        {{"-"}, "corrix: ignoring unknown option '-'\n"},
        {{"-w"}, "corrix: option '-w' has no number: the wall chance is 0\n"},
        {{"/dx"}, "corrix: option '/d' has no number: the door chance is 0\n"},
        {{"-a."}, "corrix: option '-a' has no number: the arch chance is 0\n"},
        {{"-nabc"}, "corrix: option '-n' has no number: the node target is 0\n"},
        {{"-a.5", "-w+.75", "-d1e-1", "-n 12", "-m"}, ""},
        // Visited from the last argument to the first.
        {{"-q", "-r"},
         "corrix: ignoring unknown option '-r'\ncorrix: ignoring unknown option '-q'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        CorrixRun run = run_corrix(dir, c.args, "<esc>Y");
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
