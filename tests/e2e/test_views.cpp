// End to end: edit mode, the 3-D view, the printer and recentring, driven by key scripts; the
// screenshots are checked against pictures drawn here, the printer files read back by the
// printout renderer.
#include "run_corrix.h"

#include "console/console.h"
#include "display/screen.h"
#include "files/mazefile.h"
#include "model/maze.h"
#include "platform/harness/pngfile.h"
#include "platform/pc/vga.h"
#include "printer/paper.h"
#include "view3d/view3d.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Picture {
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480);
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * 640 + x]; }
};

Picture read_png(const std::string& path) {
    Picture picture;
    EXPECT_TRUE(png_read_indices(path.c_str(), picture.pixels.data(), 640 * 480, &picture.width,
                                 &picture.height))
        << path;
    return picture;
}

// Checks the dots a dump of picture struck on the rendered paper: strip after strip of 8
// screen columns from x = 40, one printed line each, 8 dot rows apart from paper row first_row
// (on sheets of 792 rows), the strip's first column on the top pin and screen rows 465 up to 16
// along the line. Every pixel but the yellow floors and the dark grey field is a dot.
void expect_dump_dots(const PaperDots& printed, const Picture& picture, int first_row) {
    int wrong = 0;
    for (int strip = 0; strip < 75; strip++) {
        for (int pin = 0; pin < 8; pin++) {
            int row = first_row + 8 * strip + pin;
            auto page = static_cast<int16_t>(row / PAPER_ROWS);
            auto page_row = static_cast<int16_t>(row % PAPER_ROWS);
            for (int16_t column = 0; column < 450; column++) {
                uint8_t colour = picture.at(40 + 8 * strip + pin, 465 - column);
                bool dot = colour != 14 && colour != 8;
                if ((paper_dot(&printed, page, page_row, column) != 0) != dot && wrong++ < 5) {
                    ADD_FAILURE() << "strip " << strip << " pin " << pin << " column " << column
                                  << ": the screen's colour " << int(colour)
                                  << (dot ? " printed no dot" : " printed a dot");
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A small maze with every kind of side, written as a file.
const char* const SAMPLE_MAZE = "10  5  1  2  4  1\r\n"
                                "10  6  4  3  1  1\r\n"
                                "11  5  1  1  1  2\r\n"
                                "11  6  1  1  2  3\r\n"
                                "30 40  2  2  2  2\r\n";

TEST(Views, ThreeDViewAtFortyFiveDegreesMatchesTheProjectedMaze) {
    TempDir dir;
    dir.write("m.dat", SAMPLE_MAZE);
    CorrixRun run = run_corrix(dir, {"-im.dat"}, "345<enter><shot v.png>q<esc>Y");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Picture shot = read_png(dir.file("v.png"));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);

    // The same picture drawn here from the same file.
    screen_reset();
    maze_reset();
    ASSERT_EQ(readnodes(dir.file("m.dat").c_str()), -1);
    draw3d_at(45.0);
    int differences = 0;
    for (int y = 16; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            differences += shot.at(x, y) != vga.pixels[y][x];
        }
    }
    EXPECT_EQ(differences, 0);
    // A few landmarks: the field, a yellow floor, and a textured face rising above it.
    EXPECT_EQ(shot.at(600, 20), 8);
    EXPECT_EQ(shot.at(0, 100), 0);
    int yellow = 0, green = 0, magenta = 0;
    for (uint8_t p : shot.pixels) {
        yellow += p == 14;
        green += p == 10;
        magenta += p == 13;
    }
    EXPECT_GT(yellow, 0);  // floors
    EXPECT_GT(green, 0);   // doors
    EXPECT_GT(magenta, 0); // arches
}

TEST(Views, PrintoutsOfThe3dViewAndThePlanAreTheScreensBitImages) {
    TempDir dir;
    dir.write("m.dat", SAMPLE_MAZE);
    CorrixRun run = run_corrix(dir, {"-im.dat", "--printer=out.prn", "--transcript=t.txt"},
                               "330<enter><shot v.png>Pq<shot p.png>P<esc>Y");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The stream read back by the printout renderer: the 3-D view, then the plan below it.
    std::string stream = dir.read("out.prn");
    static PaperDots printed;
    paper_render(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), &printed);
    EXPECT_STREQ(printed.messages, "");
    EXPECT_GT(printed.bit_images, 0);
    expect_dump_dots(printed, read_png(dir.file("v.png")), 0);
    expect_dump_dots(printed, read_png(dir.file("p.png")), 600);
    std::string transcript = dir.read("t.txt");
    EXPECT_NE(transcript.find("Line Count:   0"), std::string::npos);
    EXPECT_NE(transcript.find("Line Count: 149"), std::string::npos);
}

TEST(Views, RecentringMovesTheMazeOntoTheMiddleBeforeItIsSaved) {
    TempDir dir;
    dir.write("m.dat", "10  5  1  1  1  1\n21 40  1  2  1  1\n");
    CorrixRun run = run_corrix(dir, {"-im.dat"}, "CSc.dat<enter>CSd.dat<enter><esc>Y");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(dir.read("c.dat"), "24  5  1  1  1  1\r\n35 40  1  2  1  1\r\n");
    EXPECT_EQ(dir.read("d.dat"), dir.read("c.dat"));
}

TEST(Views, KeyboardEditReachesTheSavedFile) {
    TempDir dir;
    for (const char* mouse_off : {"-m", "--no-mouse"}) {
        SCOPED_TRACE(mouse_off);
        CorrixRun run = run_corrix(dir, {mouse_off}, "End<right>ew<up>Sa<esc>Se.dat<enter><esc>Y");
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // (30, 22) north door and its neighbour's south door; (31, 22) east wall (its neighbour
        // is not listed by a wall); (31, 21) south arch and (31, 22) north arch.
        EXPECT_EQ(dir.read("e.dat"), "30 22  2  1  1  1\r\n"
                                     "30 21  1  1  2  1\r\n"
                                     "31 22  3  1  1  1\r\n"
                                     "31 21  1  1  3  1\r\n");
    }
}

TEST(Views, MouseMovesTheCursorCellAndAHeldButtonShowsTheOffset) {
    TempDir dir;
    CorrixRun run = run_corrix(
        dir, {},
        "E<mouse 145 76 0>nd<mouse 146 77 1><text m.txt><mouse 146 77 0><esc>Se.dat<enter><esc>Y");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(dir.read("e.dat"), "10  6  2  1  1  1\r\n10  5  1  1  2  1\r\n");
    std::vector<std::string> lines = read_lines(dir.file("m.txt"));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0].substr(0, 50), "Edit Mode: ARROWS,N,E,S,W,W,D,A,C,O,U   X:10  Y: 6");
    EXPECT_EQ(lines[27], "MX:    6  MY:    1  B:    1");
}

} // namespace
