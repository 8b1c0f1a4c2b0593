// Input pumping and waiting without a window: key polls count towards <after N>, a wait plays
// one turn of the key script, and a headless run whose script is spent ends the program.
#include <gtest/gtest.h>

#include "program.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/glue/input.h"
#include "platform/glue/program.h"
#include "platform/harness/keyscript.h"
#include "platform/host/host.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mousedrv.h"
#include "platform/pc/vga.h"

namespace {

void load_script(const std::string& text) {
    char message[256];
    ASSERT_TRUE(keyscript_parse(text.data(), text.size(), message, sizeof message)) << message;
}

int16_t read_code() {
    return input_read_key();
}

// Runs input_wait and gives the exit code it ended the program with, or -1 when it returned.
int wait_exit_code(int32_t timeout_ms) {
    try {
        input_wait(timeout_ms);
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
    return -1;
}

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override { start_program(); }
    void TearDown() override { keyscript_reset(); }
};

TEST_F(InputTest, HeadlessWithoutAScriptEndsAtTheFirstWait) {
    EXPECT_TRUE(host_headless());
    EXPECT_FALSE(input_key_waiting());
    EXPECT_EQ(wait_exit_code(-1), 0);
    EXPECT_EQ(wait_exit_code(250), 0);
}

TEST_F(InputTest, EachWaitTypesOneKeystrokeUntilTheScriptIsSpent) {
    load_script("ab");
    EXPECT_FALSE(input_key_waiting());
    EXPECT_EQ(wait_exit_code(-1), -1);
    EXPECT_TRUE(input_key_waiting());
    EXPECT_EQ(read_code(), 'a');
    EXPECT_EQ(wait_exit_code(250), -1);
    EXPECT_EQ(read_code(), 'b');
    EXPECT_EQ(wait_exit_code(-1), 0);
}

TEST_F(InputTest, AWaitWithAKeystrokeQueuedPlaysNothing) {
    load_script("a");
    keyboard_push('z', 0);
    EXPECT_EQ(wait_exit_code(-1), -1);
    EXPECT_EQ(read_code(), 'z');
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(wait_exit_code(-1), -1);
    EXPECT_EQ(read_code(), 'a');
}

TEST_F(InputTest, KeyPollsPressAnAfterKeystrokeAtExactlyTheNthPoll) {
    load_script("<after 5000>x");
    int polls = 0;
    while (!input_key_waiting()) {
        ++polls;
        ASSERT_LT(polls, 10000);
    }
    EXPECT_EQ(polls + 1, 5000);
    EXPECT_EQ(read_code(), 'x');
    EXPECT_FALSE(input_key_waiting());
    EXPECT_EQ(wait_exit_code(-1), 0);
}

TEST_F(InputTest, AMouseEventEndsAWaitWithoutAKeystroke) {
    load_script("<mouse 3 4 2>");
    EXPECT_EQ(wait_exit_code(250), -1);
    EXPECT_FALSE(input_key_waiting());
    EXPECT_EQ(mousedrv_x(), 3);
    EXPECT_EQ(mousedrv_y(), 4);
    EXPECT_EQ(mousedrv_buttons(), 2);
    EXPECT_EQ(wait_exit_code(250), 0);
}

TEST_F(InputTest, ShotsAfterTheLastKeystrokeAreTakenBeforeTheRunEnds) {
    char dir[] = "/tmp/corrix-input-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string shot = std::string(dir) + "/end.png";
    load_script("a<shot " + shot + ">");
    EXPECT_EQ(wait_exit_code(-1), -1);
    EXPECT_EQ(read_code(), 'a');
    EXPECT_NE(access(shot.c_str(), F_OK), 0);
    EXPECT_EQ(wait_exit_code(-1), 0);
    EXPECT_EQ(access(shot.c_str(), F_OK), 0);
    std::remove(shot.c_str());
    rmdir(dir);
}

TEST_F(InputTest, APauseDoesNotPlayTheScript) {
    load_script("a");
    input_pause(1);
    EXPECT_TRUE(keyboard_empty());
    EXPECT_TRUE(keyscript_active());
}

} // namespace
