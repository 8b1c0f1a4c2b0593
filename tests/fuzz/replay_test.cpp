// Every seed of the fuzz corpus and every reproducer the fuzzers found, fed through the same
// target bodies as the fuzzers, built as an ordinary test. A broken rule traps; the name of
// the input goes to standard error first, so the log shows which one it was.
#include "fuzz_targets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The inputs of one folder, in name order; names beginning with "." are no inputs.
std::vector<std::filesystem::path> inputs(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    if (!std::filesystem::is_directory(folder)) {
        return found;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

using Body = int (*)(const uint8_t*, size_t);

int replay(Body body, const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    fprintf(stderr, "replaying %s\n", path.c_str());
    return body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The seeds (there must be some), the reproducers, the empty input and every one-byte input.
void replaytarget(const char* name, Body body) {
    std::filesystem::path root = CORRIX_FUZZ_DIR;
    std::vector<std::filesystem::path> seeds = inputs(root / "corpus" / name);
    EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << name;
    for (const auto& path : seeds) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(replay(body, path), 0);
    }
    for (const auto& path : inputs(root / "regressions" / name)) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(replay(body, path), 0);
    }
    EXPECT_EQ(body(nullptr, 0), 0);
    for (int value = 0; value < 256; value++) {
        uint8_t byte = static_cast<uint8_t>(value);
        EXPECT_EQ(body(&byte, 1), 0);
    }
}

TEST(FuzzReplay, MazeFileReader) {
    replaytarget("mazefile", fuzz_mazefile);
}

TEST(FuzzReplay, CommandLineOptions) {
    replaytarget("options", fuzz_options);
}

TEST(FuzzReplay, KeyScriptParser) {
    replaytarget("keyscript", fuzz_keyscript);
}

TEST(FuzzReplay, PrintoutRenderer) {
    replaytarget("paper", fuzz_paper);
}

} // namespace
