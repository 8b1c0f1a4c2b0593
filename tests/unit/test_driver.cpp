// The driver's generation loop and the command-line options, run in-process on the headless
// platform.
#include "console/console.h"
#include "display/planview.h"
#include "display/screen.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "editor/mouse.h"
#include "files/mazefile.h"
#include "mazecells.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/glue/input.h"
#include "platform/glue/program.h"
#include "platform/harness/transcript.h"
#include "platform/host/host.h"
#include "platform/pc/crand.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

#include "program.h"
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start_program();
        char pattern[] = "/tmp/corrix-driver-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        transcript_close();
        if (out_stream != stdout && out_stream != nullptr) {
            fclose(out_stream);
        }
        out_stream = stdout;
        for (const char* name : {"t.txt", "a.dat", "b.dat", "m.dat"}) {
            unlink((dir_ + "/" + name).c_str());
        }
        rmdir(dir_.c_str());
    }
    std::vector<std::string> transcript_lines() {
        transcript_close();
        std::ifstream stream(dir_ + "/t.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    void parse(std::vector<std::string> args) {
        args.insert(args.begin(), "corrix");
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        parseoptions(static_cast<int>(args.size()), argv.data());
    }
    std::string dir_;
};

TEST_F(DriverTest, SearchnodesRunsAfterExactly500StepsWithoutANewCell) {
    ASSERT_TRUE(transcript_open((dir_ + "/t.txt").c_str()));
    // A walled-in start cell: every step turns right on the spot and lists nothing new.
    for (int16_t side = 0; side < 4; side++) {
        side_of(START_X, START_Y, side) = SIDE_WALL;
    }
    walk_x = START_X;
    walk_y = START_Y;
    checknodes();
    maxnodes = 2;
    carvingloop();
    EXPECT_EQ(nodecount, 2);

    std::vector<std::string> lines = transcript_lines();
    int steps_before = 0;
    bool searched = false;
    bool expanded = false;
    for (const auto& line : lines) {
        if (line == "print \"In searchnodes()....\\n\"") {
            searched = true;
        } else if (line == "print \"In expandnodes()......\"") {
            expanded = true;
        } else if (!searched && line.rfind("print \"# NODES:", 0) == 0) {
            steps_before++;
        }
    }
    EXPECT_TRUE(searched);
    EXPECT_TRUE(expanded); // no listed cell had an unset side left
    // The first step counts as progress (the count before it is taken as 0), then 500 in a
    // row list nothing new.
    EXPECT_EQ(steps_before, 1 + STALL_LIMIT);
}

TEST_F(DriverTest, CarvingStopsAtTheTargetOrOnAKeyAndLeavesAScanCodeWaiting) {
    walk_x = START_X;
    walk_y = START_Y;
    nodecount = 0;
    checknodes();
    maxnodes = 40;
    carvingloop();
    EXPECT_EQ(nodecount, 40);

    // An extended key stops carving after one step; only its 0 is taken.
    maze_reset();
    maxnodes = 2000;
    walk_x = START_X;
    walk_y = START_Y;
    checknodes();
    keyboard_push(0, 80);
    carvingloop();
    EXPECT_LE(nodecount, 2); // carving ran one step

    EXPECT_TRUE(keyboard_pending_scan());
    EXPECT_EQ(read_key(), 80);
}

// Carving that cannot reach its target gives up after CARVE_GIVEUP_STALLS stalls in a row,
// whether they are searches or reopened row ends, and never cuts a reachable target short.
TEST_F(DriverTest, CarvingThatCanNeverEndGivesUp) {
    // The seeded carve saturates at 1931 cells: that target is met, one more is not.
    struct Case {
        int16_t target;
        int16_t result;
    } cases[] = {{1931, 0}, {1932, -1}, {2700, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        maze_reset();
        carver_reset();
        crand_seed(1);
        maxnodes = c.target;
        nodecount = 0;
        listcell(START_X, START_Y);
        EXPECT_EQ(carvingloop_model(), c.result);
        EXPECT_EQ(nodecount, 1931);
    }

    // A loop with no reopened row end at all: the only undecided side faces the walker's
    // right hand, so each search puts the walker back in front of the arch across the cell;
    // it goes through into a walled-in cell, turns on the spot until the stall limit, and is
    // put back again. The target is far from met and the grid has room, yet no new cell comes.
    maze_reset();
    setsides(10, 10, SIDE_UNSET, SIDE_WALL, SIDE_ARCH, SIDE_WALL);
    setsides(10, 11, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_WALL);
    listcell(10, 10);
    listcell(10, 11);
    maxnodes = 100;
    EXPECT_EQ(carvingloop_model(), -1);
    EXPECT_EQ(nodecount, 2);
    EXPECT_EQ(side_of(10, 10, NORTH), SIDE_UNSET); // never decided: only searches ran
    EXPECT_EQ(side_of(10, 11, NORTH), SIDE_WALL);  // never reopened

    // The shown loop gives up the same way in a headless run.
    maze_reset();
    setsides(10, 10, SIDE_UNSET, SIDE_WALL, SIDE_ARCH, SIDE_WALL);
    setsides(10, 11, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_WALL);
    listcell(10, 10);
    listcell(10, 11);
    carvingloop();
    EXPECT_EQ(nodecount, 2);
    EXPECT_EQ(side_of(10, 10, NORTH), SIDE_UNSET);
}

// The progress line is written only when it changes; the carve must leave the same text
// screen, picture and transcript as when every line is written in full: from the text screen
// at the start, and grown over the plan in graphics mode, with the searchnodes and expandnodes
// messages written between the lines. Without a transcript nothing watches the steps, and the
// steps that list no cell are not shown again: the screen must still be the same.
TEST_F(DriverTest, ACarveShowsWhatWritingEveryProgressLineShows) {
    struct Shown {
        std::string text;
        std::string pixels;
        std::string transcript;
    };
    for (bool grown : {false, true}) {
        SCOPED_TRACE(grown ? "grown over the plan" : "from the text screen");
        Shown shown[3];
        for (int full = 0; full < 3; full++) {
            screen_reset();
            maze_reset();
            carver_reset();
            driver_reset();
            crand_seed(1);
            bool watched = full < 2;
            if (watched) {
                ASSERT_TRUE(transcript_open((dir_ + "/t.txt").c_str()));
            }
            console_use_full_progress(full == 1);
            maxnodes = 300;
            begin_carving();
            if (grown) {
                drawplan();
                maxnodes = 600;
                walk_x = START_X;
                walk_y = START_Y;
                carvingloop();
            }
            EXPECT_EQ(nodecount, maxnodes);
            static char text[4096];
            vga_text_dump(text, sizeof text);
            shown[full].text = text;
            shown[full].pixels.assign(reinterpret_cast<const char*>(vga.pixels), sizeof vga.pixels);
            if (watched) {
                std::vector<std::string> lines = transcript_lines();
                for (const std::string& line : lines) {
                    shown[full].transcript += line + "\n";
                }
            }
        }
        console_use_full_progress(false);
        EXPECT_EQ(shown[0].text, shown[1].text);
        EXPECT_TRUE(shown[0].pixels == shown[1].pixels);
        EXPECT_EQ(shown[2].text, shown[1].text);
        EXPECT_TRUE(shown[2].pixels == shown[1].pixels);
        EXPECT_TRUE(shown[0].transcript == shown[1].transcript);
        const std::string& transcript = shown[1].transcript;
        EXPECT_NE(transcript.find("print \"In searchnodes()....\\n\"\n"), std::string::npos);
        EXPECT_NE(transcript.find("print \"In expandnodes()......\"\n"), std::string::npos);
        EXPECT_NE(transcript.find("print \"# NODES:  300\\n\"\n"), std::string::npos);
        EXPECT_NE(shown[1].text.find(grown ? "# NODES:  600" : "# NODES:  300"), std::string::npos);
    }
}

// A carve that can never end searches again and again and gives up, the cursor left where its
// last shown step left it (what follows is printed there). Watched (a transcript) every step is
// shown; unwatched the steps that list no cell are not, and the screen and the cursor must be
// the same.
TEST_F(DriverTest, ACarveThatGivesUpEndsOnTheSameScreenWatchedOrNot) {
    std::string text[2];
    int16_t cursor[2][2] = {};
    bool searched = false;
    for (int watched = 0; watched < 2; watched++) {
        SCOPED_TRACE(watched != 0 ? "watched" : "unwatched");
        screen_reset();
        maze_reset();
        carver_reset();
        if (watched != 0) {
            ASSERT_TRUE(transcript_open((dir_ + "/t.txt").c_str()));
        }
        setsides(10, 10, SIDE_UNSET, SIDE_WALL, SIDE_ARCH, SIDE_WALL);
        setsides(10, 11, SIDE_WALL, SIDE_WALL, SIDE_WALL, SIDE_WALL);
        listcell(10, 10);
        listcell(10, 11);
        maxnodes = 100;
        carvingloop();
        EXPECT_EQ(nodecount, 2);
        static char dump[4096];
        vga_text_dump(dump, sizeof dump);
        text[watched] = dump;
        cursor[watched][0] = vga.cursor_row;
        cursor[watched][1] = vga.cursor_column;
        if (watched != 0) {
            for (const std::string& line : transcript_lines()) {
                searched = searched || line == "print \"In searchnodes()....\\n\"";
            }
        }
    }
    EXPECT_TRUE(searched);
    EXPECT_EQ(text[0], text[1]);
    EXPECT_EQ(cursor[0][0], cursor[1][0]);
    EXPECT_EQ(cursor[0][1], cursor[1][1]);
}

TEST_F(DriverTest, OptionValuesAreReadAsTheCommandLineGivesThem) {
    struct Case {
        std::vector<std::string> args;
        int16_t maxnodes;
        double wall;
    } cases[] = {
        {{"-n500"}, 500, 0.47},
        {{"/n42"}, 42, 0.47},
        {{"-n"}, 0, 0.47},
        {{"-n+12"}, 12, 0.47},
        {{"-n \t-5"}, -5, 0.47},
        {{"-n12abc"}, 12, 0.47},
        {{"-n99999999999"}, 32767, 0.47},
        {{"-n-99999"}, -32768, 0.47},
        {{"-N500"}, NODES_NOT_GIVEN, 0.47},
        {{"n500"}, NODES_NOT_GIVEN, 0.47},
        {{"-"}, NODES_NOT_GIVEN, 0.47},
        {{"-n5", "-n7"}, 5, 0.47}, // the earlier one is visited last and wins
        {{"-w.75"}, NODES_NOT_GIVEN, 0.75},
        {{"-w"}, NODES_NOT_GIVEN, 0.0},
        {{"-wabc"}, NODES_NOT_GIVEN, 0.0},
        {{"-w1e-1"}, NODES_NOT_GIVEN, 0.1},
        {{"-w.2", "/w.3"}, NODES_NOT_GIVEN, 0.2},
        {{"-w-1.5e1x"}, NODES_NOT_GIVEN, -15.0},
        {{"-w2.e"}, NODES_NOT_GIVEN, 2.0},
        {{"-w0x1"}, NODES_NOT_GIVEN, 0.0},
        {{"-winf"}, NODES_NOT_GIVEN, 0.0},
        {{"-wnan"}, NODES_NOT_GIVEN, 0.0},
        {{"-w ."}, NODES_NOT_GIVEN, 0.0},
        {{"-w \t.5"}, NODES_NOT_GIVEN, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        maze_reset();
        carver_reset();
        parse(c.args);
        EXPECT_EQ(maxnodes, c.maxnodes);
        EXPECT_DOUBLE_EQ(wall_chance, c.wall);
    }
    parse({"-d.67", "-a.33", "-m"});
    EXPECT_DOUBLE_EQ(door_chance, 0.67);
    EXPECT_DOUBLE_EQ(arch_chance, 0.33);
    EXPECT_EQ(mouse_present, 0);
}

TEST_F(DriverTest, TwoOutputOptionsTouchNoFileAndTheEarlierIsSavedTo) {
    std::string a = dir_ + "/a.dat", b = dir_ + "/b.dat";
    ASSERT_LT(a.size(), 40u);
    parse({"-o" + a, "-o" + b});
    // Checked, not created: a file the run never saves to is never touched.
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    EXPECT_NE(access(b.c_str(), F_OK), 0);
    EXPECT_STREQ(output_name, a.c_str());
    walk_x = 3;
    walk_y = 4;
    side_of(3, 4, NORTH) = SIDE_WALL;
    checknodes();
    savenodes();
    std::ifstream saved(a, std::ios::binary);
    std::string line;
    std::getline(saved, line);
    EXPECT_EQ(line, " 3  4  1  0  0  0\r");
    EXPECT_NE(access(b.c_str(), F_OK), 0);
}

TEST_F(DriverTest, ReadingAMazeClearsTheSeedStartWhetherOrNotItOpened) {
    parse({"-i" + dir_ + "/missing.dat"});
    EXPECT_EQ(run_flags.loaded_from_file, 0);
    EXPECT_EQ(run_flags.seed_start, 0);
    EXPECT_EQ(run_flags.expand_loaded, 0);

    driver_reset();
    {
        std::ofstream file(dir_ + "/m.dat");
        file << " 3  4  1  1  1  1\r\n";
    }
    parse({"-x" + dir_ + "/m.dat"});
    EXPECT_EQ(run_flags.loaded_from_file, -1);
    EXPECT_EQ(run_flags.expand_loaded, -1);
    EXPECT_EQ(run_flags.seed_start, 0);
    EXPECT_EQ(nodecount, 1);
}

TEST_F(DriverTest, ATargetBelowAFilesCellsIsRaisedToThemWhereverItStands) {
    {
        std::ofstream file(dir_ + "/m.dat");
        for (int x = 0; x < 10; x++) {
            file << ' ' << x << "  0  1  1  1  1\n";
        }
    }
    // Standing after the file, -n is visited first and the reader raises it; standing before
    // it, -n is visited after the reading and is raised likewise.
    for (const auto& args : {std::vector<std::string>{"-i" + dir_ + "/m.dat", "-n4"},
                             std::vector<std::string>{"-n4", "-i" + dir_ + "/m.dat"},
                             std::vector<std::string>{"-n4", "-x" + dir_ + "/m.dat"},
                             std::vector<std::string>{"-n-3", "-x" + dir_ + "/m.dat", "-n0"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        maze_reset();
        parse(args);
        EXPECT_EQ(nodecount, 10);
        EXPECT_EQ(maxnodes, 10);
    }
    // A higher target stays: -x grows the file up to it.
    maze_reset();
    parse({"-n40", "-x" + dir_ + "/m.dat"});
    EXPECT_EQ(nodecount, 10);
    EXPECT_EQ(maxnodes, 40);
}

TEST_F(DriverTest, UsageLettersEndTheProgramWithCodeZero) {
    for (const char* letter : {"-?", "-H", "-h", "/?"}) {
        SCOPED_TRACE(letter);
        int16_t code = -1;
        try {
            parse({"-n9", letter, "-n5"});
        } catch (const ProgramExit& end) {
            code = end.code;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(maxnodes, 5); // options standing before the letter are never applied
        maze_reset();
    }
}

} // namespace
