// Golden screens: the fixture maze's plan, edit mode with the magnifier on one of its cells,
// the 3-D view at 30 degrees, the help screen, and the printer's bytes of the plan, each
// compared with its checked-in golden file pixel for pixel (byte for byte).
#include "golden.h"
#include "run_corrix.h"

#include <gtest/gtest.h>

namespace {

TEST(Golden, TheFixtureMazesScreensAndPrintout) {
    TempDir dir;
    dir.write("five.dat", read_file(std::string(CORRIX_FIXTURES) + "/mazes/five_cells.dat"));
    // The cursor starts at (30, 22): two columns right and six rows down is the cell (32, 28).
    CorrixRun run = run_corrix(dir, {"--seed=1", "-ifive.dat"},
                               "<shot plan.png>?<shot help.png> "
                               "E<right><right><down><down><down><down><down><down><shot edit.png>"
                               "<esc>330<enter><shot view30.png>qP<esc>Y");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const char* name : {"plan", "help", "edit", "view30"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(compare_png_with_golden(dir.file(std::string(name) + ".png"), name), "");
    }
    EXPECT_EQ(compare_bytes_with_golden(dir.read("corrix.prn"), "plan"), "");
}

} // namespace
