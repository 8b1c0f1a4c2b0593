// corrix's printouts on paper: the printer streams of real runs (the plan, the 3-D view, a
// carved maze, two dumps in one stream) rendered by the printout renderer and by a small
// ESC/P reading of its own written here from the printer's manual, compared dot for dot; and
// the same streams with every carriage return taken out, since a line feed alone returns the
// head to the left margin.
#include "printer/paper.h"
#include "run_corrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace {

using Dot = std::tuple<int, int, int>; // sheet, dot row (1/72 inch), dot column (1/60 inch)

// The Epson commands a corrix printout holds: ESC "@" (reset: 1/6 inch spacing, left margin),
// ESC "A" n (n/72 inch spacing), ESC "K" n1 n2 and n1 + 256 n2 bytes (single density, one
// byte a column from the head on, bit 7 the top pin), LF (paper on by the spacing, head to the
// left margin), CR (head to the left margin), FF (top of the next sheet). Sheets are 11
// inches, 792 rows; a line is 480 columns.
std::set<Dot> epson(const std::string& stream) {
    std::set<Dot> dots;
    int sheet = 0;
    int row = 0;
    int column = 0;
    int spacing = 12;
    size_t i = 0;
    auto byte = [&](size_t at) { return static_cast<uint8_t>(stream[at]); };
    while (i < stream.size()) {
        uint8_t b = byte(i++);
        if (b == 10) {
            row += spacing;
            column = 0;
            while (row >= 792) {
                row -= 792;
                sheet++;
            }
        } else if (b == 13) {
            column = 0;
        } else if (b == 12) {
            sheet++;
            row = 0;
            column = 0;
        } else if (b == 27 && i < stream.size()) {
            uint8_t command = byte(i++);
            if (command == '@') {
                spacing = 12;
                column = 0;
            } else if (command == 'A' && i < stream.size()) {
                spacing = byte(i++);
            } else if (command == 'K' && i + 1 < stream.size()) {
                size_t count = byte(i) + 256u * byte(i + 1);
                i += 2;
                for (size_t k = 0; k < count && i < stream.size(); k++, i++) {
                    for (int pin = 0; pin < 8; pin++) {
                        if ((byte(i) & (0x80 >> pin)) != 0 && column < 480) {
                            int r = row + pin;
                            dots.insert({sheet + r / 792, r % 792, column});
                        }
                    }
                    column++;
                }
            } else {
                ADD_FAILURE() << "a command no printout holds: ESC " << int(command);
            }
        } else {
            ADD_FAILURE() << "a byte no printout holds: " << int(b);
        }
    }
    return dots;
}

std::set<Dot> rendered(const std::string& stream) {
    auto paper = std::make_unique<PaperDots>();
    paper_render(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), paper.get());
    std::set<Dot> dots;
    for (int16_t sheet = 0; sheet < paper_page_count(paper.get()); sheet++) {
        for (int16_t row = 0; row < PAPER_ROWS; row++) {
            for (int16_t column = 0; column < PAPER_COLUMNS; column++) {
                if (paper_dot(paper.get(), sheet, row, column)) {
                    dots.insert({sheet, row, column});
                }
            }
        }
    }
    return dots;
}

std::string withoutcarriagereturns(std::string stream) {
    std::string kept;
    // The bytes of a bit image may be 13 as well: only the CR of a line end goes.
    for (size_t i = 0; i < stream.size(); i++) {
        if (stream[i] == 27 && i + 1 < stream.size() && stream[i + 1] == 'K' &&
            i + 3 < stream.size()) {
            size_t count =
                static_cast<uint8_t>(stream[i + 2]) + 256u * static_cast<uint8_t>(stream[i + 3]);
            size_t end = std::min(stream.size(), i + 4 + count);
            kept.append(stream, i, end - i);
            i = end - 1;
        } else if (stream[i] != 13) {
            kept.push_back(stream[i]);
        }
    }
    return kept;
}

TEST(PrintoutPaper, CorrixPrintoutsDotForDotAsTheEpsonManualReadsThem) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string keys;
        size_t sheets;
    };
    const std::string sampler = std::string(CORRIX_FIXTURES) + "/mazes/sampler.dat";
    const Case cases[] = {
        {"the plan", {"-i" + sampler}, "P<esc>Y", 1},
        {"the 3-D view", {"-i" + sampler}, "345<enter>P<esc>Y", 1},
        {"a carved plan and its 3-D view", {"--seed=3", "-n900"}, "P330<enter>P<esc>Y", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CorrixRun run = run_corrix(dir, c.args, c.keys);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::string stream = dir.read("corrix.prn");
        ASSERT_FALSE(stream.empty());
        std::set<Dot> expected = epson(stream);
        EXPECT_GT(expected.size(), 100u);
        EXPECT_EQ(std::get<0>(*expected.rbegin()) + 1, static_cast<int>(c.sheets));
        EXPECT_EQ(rendered(stream), expected);
        // Line feeds alone print the same paper.
        std::string lf = withoutcarriagereturns(stream);
        EXPECT_LT(lf.size(), stream.size());
        EXPECT_EQ(epson(lf), expected);
        EXPECT_EQ(rendered(lf), expected);
    }
}

} // namespace
