// Test support: records every screen call made while a Recording lives, through the
// transcript, so that a test can read what was printed and where.
#pragma once

#include "files.h"
#include "platform/harness/transcript.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

class Recording {
  public:
    Recording()
        : path_(testing::TempDir() + "corrix_transcript_" + std::to_string(getpid()) + "_" +
                std::to_string(serial_++)) {
        transcript_open(path_.c_str());
    }
    ~Recording() {
        transcript_close();
        std::remove(path_.c_str());
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    // The transcript so far; recording ends here.
    std::string text() {
        transcript_close();
        return read_file(path_);
    }

  private:
    static inline int serial_ = 0;
    std::string path_;
};
