// The window's title: the maze file last saved or loaded, the unsaved mark, the mode, the
// carving count with the way to stop it, and where a printout went.
#include <gtest/gtest.h>

#include <string>

#include "platform/glue/frame.h"

namespace {

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override { frame_reset(); }
};

TEST_F(FrameTest, TitleNamesTheFileMarksUnsavedChangesAndShowsTheMode) {
    EXPECT_STREQ(frame_title(), "corrix");
    struct Case {
        FrameMode mode;
        const char* name; // nullptr: nothing saved or loaded yet
        bool unsaved;
        const char* title;
    } cases[] = {
        {FRAME_PLAN, nullptr, false, "corrix — untitled — plan"},
        {FRAME_PLAN, nullptr, true, "corrix — *untitled — plan"},
        {FRAME_EDIT, "maze.dat", false, "corrix — maze.dat — edit mode"},
        {FRAME_VIEW3D, "maze.dat", true, "corrix — *maze.dat — 3-D view"},
        {FRAME_HELP, "a/b.dat", false, "corrix — a/b.dat — help"},
        {FRAME_SAVE_PROMPT, "m.dat", true, "corrix — *m.dat — save: file name?"},
        {FRAME_LOAD_PROMPT, "m.dat", false, "corrix — m.dat — load: file name?"},
        {FRAME_ANGLE_PROMPT, "m.dat", false, "corrix — m.dat — 3-D view: angle?"},
        {FRAME_EXIT_PROMPT, "m.dat", true, "corrix — *m.dat — leave?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        frame_reset();
        if (c.name != nullptr) {
            frame_mark_saved(c.name);
        }
        if (c.unsaved) {
            frame_mark_unsaved();
        }
        frame_mode(c.mode);
        EXPECT_STREQ(frame_title(), c.title);
        EXPECT_EQ(frame_unsaved(), c.unsaved ? -1 : 0);
    }
}

TEST_F(FrameTest, CarvingSaysHowFarItIsAndHowToStop) {
    frame_carving(1993, 2700);
    EXPECT_STREQ(frame_title(), "corrix — carving 1993 of 2700, press a key to stop");
    frame_carving(1994, 2700);
    EXPECT_STREQ(frame_title(), "corrix — carving 1994 of 2700, press a key to stop");
    // A target that can never be reached is not shown as one.
    frame_carving(12, 2701);
    EXPECT_STREQ(frame_title(), "corrix — carving 12, press a key to stop");
    frame_carving(0, 0);
    EXPECT_STREQ(frame_title(), "corrix — carving 0, press a key to stop");
    // The cells carved meanwhile are in no file.
    frame_mode(FRAME_PLAN);
    EXPECT_STREQ(frame_title(), "corrix — *untitled — plan");
}

// Closing the window while it carves must ask once carving has added a cell that no file
// holds; a carve that adds nothing (a grow that finds no room) leaves a saved maze saved.
TEST_F(FrameTest, CarvedCellsAreUnsavedWhileCarvingGoesOn) {
    frame_mark_saved("m.dat");
    frame_mode(FRAME_PLAN);
    frame_carving(300, 320);
    frame_carving(300, 320);
    EXPECT_EQ(frame_unsaved(), 0);
    frame_carving(301, 320);
    EXPECT_EQ(frame_unsaved(), -1);
    frame_mark_saved("m.dat");
    frame_mode(FRAME_PLAN);
    frame_carving(301, 340); // a new carve starts from the saved count
    EXPECT_EQ(frame_unsaved(), 0);
}

// The note stands on the screen that printed: going back to the plan after a print of the
// 3-D view says nothing of a print of the plan.
TEST_F(FrameTest, APrintoutIsNamedOnTheScreenThatPrinted) {
    frame_mark_saved("m.dat");
    frame_mode(FRAME_PLAN);
    frame_note_print("corrix.prn");
    EXPECT_STREQ(frame_title(), "corrix — m.dat — plan — printed to corrix.prn");
    frame_mode(FRAME_PLAN);
    EXPECT_STREQ(frame_title(), "corrix — m.dat — plan — printed to corrix.prn");
    frame_clear_note();
    EXPECT_STREQ(frame_title(), "corrix — m.dat — plan");
    frame_mode(FRAME_VIEW3D);
    frame_note_print("out.prn");
    EXPECT_STREQ(frame_title(), "corrix — m.dat — 3-D view — printed to out.prn");
    frame_mode(FRAME_PLAN);
    EXPECT_STREQ(frame_title(), "corrix — m.dat — plan");
}

// A carved maze names the seed it came from until it has a file; the seed from the clock too.
TEST_F(FrameTest, AnUntitledCarvedMazeNamesItsSeed) {
    frame_mode(FRAME_PLAN);
    EXPECT_STREQ(frame_title(), "corrix — untitled — plan");
    for (uint16_t seed : {uint16_t{4711}, uint16_t{0}, uint16_t{65535}}) {
        frame_reset();
        frame_note_seed(seed);
        frame_mark_unsaved();
        frame_mode(FRAME_PLAN);
        std::string expected = "corrix — *untitled (seed " + std::to_string(seed) + ") — plan";
        EXPECT_EQ(frame_title(), expected);
    }
    frame_forget_seed();
    EXPECT_STREQ(frame_title(), "corrix — *untitled — plan");
    frame_mark_saved("m.dat");
    EXPECT_STREQ(frame_title(), "corrix — m.dat — plan");
}

TEST_F(FrameTest, SavingClearsTheMarkAndNamesTheFile) {
    frame_mark_unsaved();
    frame_mark_saved("first.dat");
    frame_mark_unsaved();
    frame_mark_saved("second.dat");
    frame_mode(FRAME_PLAN);
    EXPECT_EQ(frame_unsaved(), 0);
    EXPECT_STREQ(frame_file_name(), "second.dat");
    EXPECT_STREQ(frame_title(), "corrix — second.dat — plan");
}

} // namespace
