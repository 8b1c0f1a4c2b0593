// Test support: the program as a new headless process starts it, for tests that drive more
// than one of its screens or files at once.
#pragma once
#include <gtest/gtest.h>

// Headless, the whole program reset, no key script.
void start_program();

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { start_program(); }
};
