// End to end: edit mode, the 3-D view, the printer and recentring, driven by key scripts; the
// screenshots and printer files are checked against pictures and bytes worked out here.
#include "run_corrix.h"

#include "console/console.h"
#include "display/screen.h"
#include "files/mazefile.h"
#include "model/maze.h"
#include "platform/harness/pngfile.h"
#include "platform/pc/vga.h"
#include "view3d/view3d.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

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

// The printer bytes a dump of this picture must give: ESC A 8, then per 8-column strip from
// x = 40 the bit image of rows 465 up to 16 (bit 7 the strip's first column; yellow and dark
// grey blank), trimmed after its last dot with two bytes of margin below 444, and LF CR.
Bytes expected_dump(const Picture& picture) {
    Bytes out = {27, 65, 8};
    for (int x0 = 40; x0 <= 632; x0 += 8) {
        uint8_t strip[450] = {};
        for (int i = 0; i < 450; i++) {
            for (int b = 0; b < 8; b++) {
                uint8_t colour = picture.at(x0 + b, 465 - i);
                if (colour != 14 && colour != 8) {
                    strip[i] |= static_cast<uint8_t>(0x80 >> b);
                }
            }
        }
        int e = 449;
        while (e >= 0 && strip[e] == 0) {
            e--;
        }
        if (e > 0 && e < 444) {
            e += 2;
        }
        if (e > 0) {
            int n = e + 1;
            out.insert(out.end(),
                       {27, 75, static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)});
            out.insert(out.end(), strip, strip + n);
        }
        out.insert(out.end(), {10, 13});
    }
    return out;
}

Bytes as_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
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
    Bytes expected = expected_dump(read_png(dir.file("v.png")));
    Bytes plan = expected_dump(read_png(dir.file("p.png")));
    expected.insert(expected.end(), plan.begin(), plan.end());
    EXPECT_EQ(as_bytes(dir.read("out.prn")), expected);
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
