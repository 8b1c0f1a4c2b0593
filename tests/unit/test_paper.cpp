// The printed paper: printer byte streams turned into pages of dots, checked dot by dot, with
// the head's movements, the page rules and what the renderer says about bad streams.
#include "printer/paper.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

PaperDots paper; // what each case renders onto: every render starts from a blank first page

struct DotAt {
    int16_t page;
    int16_t row;
    int16_t column;
    bool operator==(const DotAt&) const = default;
};

class PaperTest : public ::testing::Test {
  protected:
    // Renders from a buffer of exactly the stream's size, so a read past its end is a read
    // outside the allocation.
    void render(const Bytes& stream) {
        Bytes exact(stream);
        paper_render(exact.empty() ? nullptr : exact.data(), exact.size(), &paper);
    }

    // Every struck dot, page by page, row by row, left to right.
    std::vector<DotAt> dots() const {
        std::vector<DotAt> found;
        for (int16_t page = 0; page < paper_page_count(&paper); page++) {
            for (int16_t row = 0; row < PAPER_ROWS; row++) {
                for (int16_t column = 0; column < PAPER_COLUMNS; column++) {
                    if (paper_dot(&paper, page, row, column) != 0) {
                        found.push_back({page, row, column});
                    }
                }
            }
        }
        return found;
    }

    std::string messages() const { return paper.messages; }
};

// ESC K with the given data bytes, count low byte first.
Bytes bitimage(const Bytes& data) {
    Bytes b = {27, 'K', static_cast<uint8_t>(data.size() % 256),
               static_cast<uint8_t>(data.size() / 256)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes join(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const Bytes& p : pieces) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

const Bytes LF = {10};
const Bytes CR = {13};
const Bytes FF = {12};
const Bytes ONE_DOT = bitimage({0x80}); // the top pin at the head

Bytes spacing(uint8_t n) {
    return {27, 'A', n};
}

TEST_F(PaperTest, KnownStreamGivesExactlyItsDots) {
    render(join({spacing(8), bitimage({0x80, 0x01, 0xFF}), LF, CR, bitimage({0x40, 0x00}),
                 bitimage({0x02})}));
    std::vector<DotAt> expected = {{0, 0, 0}, {0, 0, 2}, {0, 1, 2}, {0, 2, 2},
                                   {0, 3, 2}, {0, 4, 2}, {0, 5, 2}, {0, 6, 2},
                                   {0, 7, 1}, {0, 7, 2}, {0, 9, 0}, {0, 14, 2}};
    EXPECT_EQ(dots(), expected);
    EXPECT_EQ(paper_page_count(&paper), 1);
    EXPECT_EQ(paper_page_dots(&paper, 0), 12);
    EXPECT_EQ(paper.head_row, 8);
    EXPECT_EQ(paper.head_column, 3);
    EXPECT_EQ(paper.line_spacing, 8);
    EXPECT_EQ(paper.bit_images, 3);
    EXPECT_EQ(messages(), "");
}

TEST_F(PaperTest, EachPinFromBit7DownIsOneRowLower) {
    for (int16_t bit = 0; bit < 8; bit++) {
        SCOPED_TRACE(bit);
        render(bitimage({static_cast<uint8_t>(1 << bit)}));
        EXPECT_EQ(dots(), (std::vector<DotAt>{{0, static_cast<int16_t>(7 - bit), 0}}));
    }
}

TEST_F(PaperTest, LineFeedsMoveThePaperByTheLineSpacing) {
    struct Case {
        Bytes setup;
        int16_t feeds;
        int16_t page;
        int16_t row;
    };
    const Case cases[] = {
        {{}, 1, 0, 12}, // power-on spacing 1/6 inch
        {spacing(0), 3, 0, 0},
        {spacing(1), 3, 0, 3},
        {spacing(7), 1, 0, 7},
        {spacing(8), 5, 0, 40},
        {spacing(85), 2, 0, 170},
        {spacing(255), 3, 0, 765},
        {spacing(200), 4, 1, 8}, // past the sheet's edge onto the next sheet of the fanfold
        {spacing(12), 66, 1, 0}, // 66 lines of 1/6 inch fill a sheet exactly
        {join({spacing(8), spacing(3)}), 2, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "feeds " << c.feeds << " row " << c.row);
        Bytes stream = c.setup;
        stream.insert(stream.end(), static_cast<size_t>(c.feeds), 10);
        render(join({stream, ONE_DOT}));
        EXPECT_EQ(dots(), (std::vector<DotAt>{{c.page, c.row, 0}}));
        EXPECT_EQ(paper_page_count(&paper), c.page + 1);
    }
}

TEST_F(PaperTest, CarriageReturnOnlyMovesTheHeadBack) {
    render(join({bitimage({0, 0, 0}), CR, ONE_DOT, bitimage({0x80}), CR, CR, ONE_DOT}));
    EXPECT_EQ(dots(), (std::vector<DotAt>{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(paper.head_row, 0);
    EXPECT_EQ(paper.head_column, 1);
}

// The Epson LF moves the print position to the left margin of the next line, with or without
// a carriage return before or after it.
TEST_F(PaperTest, LineFeedReturnsTheHeadToTheLeftMargin) {
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<DotAt> dots;
    };
    const Case cases[] = {
        {"LF alone", join({bitimage({0, 0, 0x80}), LF, ONE_DOT}), {{0, 0, 2}, {0, 12, 0}}},
        {"LF CR", join({bitimage({0, 0, 0x80}), LF, CR, ONE_DOT}), {{0, 0, 2}, {0, 12, 0}}},
        {"CR LF", join({bitimage({0, 0, 0x80}), CR, LF, ONE_DOT}), {{0, 0, 2}, {0, 12, 0}}},
        {"two LF at 8/72",
         join({spacing(8), bitimage({0x80, 0x80}), LF, bitimage({0, 0x01}), LF, bitimage({0x80})}),
         {{0, 0, 0}, {0, 0, 1}, {0, 15, 1}, {0, 16, 0}}},
        {"LF onto the next sheet",
         join({spacing(200), Bytes(3, 10), bitimage({0, 0, 0, 0}), LF, ONE_DOT}),
         {{1, 8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render(c.stream);
        EXPECT_EQ(dots(), c.dots);
    }
}

TEST_F(PaperTest, ImageDataPastThePrintLineIsDropped) {
    Bytes full(482, 0xFF);
    render(join({bitimage(full), CR, LF, bitimage(Bytes(478, 0)), bitimage({1, 2, 4, 8, 16}), CR,
                 ONE_DOT}));
    EXPECT_EQ(paper_page_dots(&paper, 0), 480 * 8 + 2 + 1);
    for (int16_t column : {0, 479}) {
        for (int16_t row = 0; row < 8; row++) {
            EXPECT_NE(paper_dot(&paper, 0, row, column), 0);
        }
    }
    EXPECT_NE(paper_dot(&paper, 0, 12 + 7, 478), 0);
    EXPECT_NE(paper_dot(&paper, 0, 12 + 6, 479), 0);
    EXPECT_NE(paper_dot(&paper, 0, 12, 0), 0);
    EXPECT_EQ(paper.dropped_columns, 2 + 3);
    EXPECT_EQ(messages(), "bit image columns past the 480-dot line dropped: 5\n");
}

TEST_F(PaperTest, FormFeedStartsTheNextSheetAtItsTop) {
    struct Case {
        Bytes stream;
        std::vector<DotAt> dots;
        int16_t pages;
    };
    const Case cases[] = {
        {join({ONE_DOT, LF, LF, FF, ONE_DOT}), {{0, 0, 0}, {1, 0, 0}}, 2},
        {join({ONE_DOT, FF, FF, bitimage({0, 0x80})}), {{0, 0, 0}, {2, 0, 1}}, 3},
        // A sheet the paper only moved onto, with no dot, is not one of the pages.
        {join({ONE_DOT, FF, FF}), {{0, 0, 0}}, 1},
        {join({FF}), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream.size());
        render(c.stream);
        EXPECT_EQ(dots(), c.dots);
        EXPECT_EQ(paper_page_count(&paper), c.pages);
    }
}

TEST_F(PaperTest, ALineAcrossTheSheetEdgeGoesOnOnTheNextSheet) {
    Bytes stream = spacing(197);
    stream.insert(stream.end(), 4, 10); // row 788
    render(join({stream, bitimage({0xFF})}));
    std::vector<DotAt> expected = {{0, 788, 0}, {0, 789, 0}, {0, 790, 0}, {0, 791, 0},
                                   {1, 0, 0},   {1, 1, 0},   {1, 2, 0},   {1, 3, 0}};
    EXPECT_EQ(dots(), expected);
    EXPECT_EQ(paper_page_count(&paper), 2);
}

TEST_F(PaperTest, ResetRestoresTheSpacingAndTheLeftMargin) {
    render(join({spacing(8), bitimage({0, 0, 0}), Bytes{27, '@'}, LF, ONE_DOT}));
    EXPECT_EQ(dots(), (std::vector<DotAt>{{0, 12, 0}}));
    EXPECT_EQ(paper.line_spacing, 12);
}

TEST_F(PaperTest, TruncatedStreamsRenderWhatTheyHoldAndSayWhat) {
    struct Case {
        Bytes stream;
        std::vector<DotAt> dots;
        const char* message;
    };
    const Case cases[] = {
        {join({ONE_DOT, CR, Bytes{27, 'K', 5, 0, 0x01, 0x80}}),
         {{0, 0, 0}, {0, 0, 1}, {0, 7, 0}},
         "truncated bit image: 2 of 5 bytes\n"},
        {join({ONE_DOT, Bytes{27, 'K', 0xC2, 0x01}}),
         {{0, 0, 0}},
         "truncated bit image: 0 of 450 bytes\n"},
        {join({ONE_DOT, Bytes{27, 'K', 5}}),
         {{0, 0, 0}},
         "truncated bit image: the stream ends inside its byte count\n"},
        {Bytes{27, 'K'}, {}, "truncated bit image: the stream ends inside its byte count\n"},
        {join({ONE_DOT, Bytes{27}}), {{0, 0, 0}}, "escape at end of stream\n"},
        {Bytes{27, 'A'},
         {},
         "truncated command: the stream ends inside the parameters of ESC \"A\"\n"},
        {Bytes{27, '3'},
         {},
         "truncated command: the stream ends inside the parameters of ESC \"3\"\n"},
        {Bytes{27, 'L', 4, 0, 1, 2},
         {},
         "truncated command: the stream ends inside the parameters of ESC \"L\"\n"},
        {Bytes{27, 'D', 8, 16},
         {},
         "truncated command: the stream ends inside the parameters of ESC \"D\"\n"},
        {Bytes{27, 25}, {}, "truncated command: the stream ends inside the parameters of ESC 25\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        render(c.stream);
        EXPECT_EQ(dots(), c.dots);
        EXPECT_EQ(messages(), c.message);
    }
}

TEST_F(PaperTest, OtherCommandsAreSkippedWithTheirParameters) {
    // Each command's parameters and data hold line feeds, form feeds and ESC: had any of them
    // been taken as a command, the dot after it would move or more dots would show.
    struct Case {
        const char* name;
        Bytes command;
        int32_t ignored;
        int32_t images;
        int32_t unknown;
    };
    const Case cases[] = {
        {"ESC 3 n", {27, '3', 10}, 1, 0, 0},
        {"ESC J n", {27, 'J', 12}, 1, 0, 0},
        {"ESC 0", {27, '0'}, 1, 0, 0},
        {"ESC $ n1 n2", {27, '$', 10, 12}, 1, 0, 0},
        {"ESC C n", {27, 'C', 10}, 1, 0, 0},
        {"ESC C NUL n", {27, 'C', 0, 10}, 1, 0, 0},
        {"ESC D tabs NUL", {27, 'D', 10, 12, 27, 0}, 1, 0, 0},
        {"ESC b channel tabs NUL", {27, 'b', 0, 10, 12, 0}, 1, 0, 0},
        {"ESC ( letter length data", {27, '(', 'U', 2, 0, 10, 12}, 1, 0, 0},
        {"ESC & NUL n m glyphs", join({{27, '&', 0, 'a', 'a', 0x8B}, Bytes(11, 10)}), 1, 0, 0},
        {"ESC L", {27, 'L', 3, 0, 10, 12, 27}, 0, 1, 0},
        {"ESC Y", {27, 'Y', 1, 0, 0xFF}, 0, 1, 0},
        {"ESC Z", {27, 'Z', 1, 0, 0xFF}, 0, 1, 0},
        {"ESC * 1", {27, '*', 1, 2, 0, 10, 12}, 0, 1, 0},
        {"ESC * 39", join({{27, '*', 39, 1, 0}, Bytes(3, 12)}), 0, 1, 0},
        {"ESC ^", {27, '^', 0, 1, 0, 10, 12}, 0, 1, 0},
        {"unknown ESC z", {27, 'z'}, 0, 0, 1},
        {"unknown ESC ESC", {27, 27}, 0, 0, 1},
        {"control bytes", {0, 7, 8, 9, 11, 14, 15, 17, 18, 19, 20, 24, 127}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render(join({c.command, ONE_DOT}));
        EXPECT_EQ(dots(), (std::vector<DotAt>{{0, 0, 0}}));
        EXPECT_EQ(paper.ignored_escapes, c.ignored);
        EXPECT_EQ(paper.other_images, c.images);
        EXPECT_EQ(paper.unknown_escapes, c.unknown);
        EXPECT_EQ(paper.truncated_command, 0);
    }
}

TEST_F(PaperTest, EverythingNotDrawnIsCountedInTheMessages) {
    render(join({Bytes{'H', 'i', 0xE9}, Bytes{27, 'z', 27, 'y', 27, 'E', 27, 'L', 0, 0},
                 bitimage(Bytes(481, 0))}));
    EXPECT_EQ(messages(), "bit image columns past the 480-dot line dropped: 1\n"
                          "unknown escape commands skipped: 2\n"
                          "printer commands ignored: 1\n"
                          "bit images in other densities not drawn: 1\n"
                          "text characters not drawn: 3\n");
    EXPECT_EQ(dots(), std::vector<DotAt>{});
}

TEST_F(PaperTest, RenderingStopsAtThePageLimit) {
    Bytes stream;
    for (int16_t page = 0; page < PAPER_MAX_PAGES + 2; page++) {
        stream = join({stream, ONE_DOT, FF});
    }
    render(stream);
    EXPECT_EQ(paper_page_count(&paper), PAPER_MAX_PAGES);
    EXPECT_EQ(paper_page_dots(&paper, PAPER_MAX_PAGES - 1), 1);
    EXPECT_EQ(paper.page_limit, -1);
    EXPECT_EQ(messages(),
              "page limit reached: rendering stopped past page 64 with 64 pages written\n");

    // The message counts the pages that hold dots, not the sheets the paper ran over.
    render(join({ONE_DOT, Bytes(PAPER_MAX_PAGES, 12), ONE_DOT}));
    EXPECT_EQ(paper.page_limit, -1);
    EXPECT_EQ(paper_page_count(&paper), 1);
    EXPECT_EQ(messages(),
              "page limit reached: rendering stopped past page 64 with 1 page written\n");

    // Moving the paper far past the last sheet without printing is no problem.
    Bytes feeds(PAPER_MAX_PAGES * 10, 12);
    feeds.insert(feeds.end(), 20000, 10);
    render(join({ONE_DOT, spacing(255), feeds, bitimage({0})}));
    EXPECT_EQ(paper.page_limit, 0);
    EXPECT_EQ(paper_page_count(&paper), 1);
    EXPECT_EQ(messages(), "");
}

TEST_F(PaperTest, ACorrixDumpLandsOnOneSheetStripByStrip) {
    // 75 strips 8/72 inch apart, each one ESC K with up to 450 bytes (or none) and LF CR.
    auto pins = [](int s, int i) { return static_cast<uint8_t>((s * 37 + i * 11) % 256); };
    auto length = [](int s) { return s % 5 == 4 ? 0 : (s * 53) % 451; };
    Bytes stream = spacing(8);
    for (int s = 0; s < 75; s++) {
        Bytes data;
        for (int i = 0; i < length(s); i++) {
            data.push_back(pins(s, i));
        }
        if (!data.empty()) {
            stream = join({stream, bitimage(data)});
        }
        stream = join({stream, LF, CR});
    }
    render(stream);
    ASSERT_EQ(paper_page_count(&paper), 1);
    int32_t mismatches = 0;
    for (int16_t row = 0; row < PAPER_ROWS; row++) {
        for (int16_t column = 0; column < PAPER_COLUMNS; column++) {
            int s = row / 8;
            bool want = s < 75 && column < length(s) && (pins(s, column) & (0x80 >> (row % 8)));
            if ((paper_dot(&paper, 0, row, column) != 0) != want) {
                mismatches++;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(paper.head_row, 600);
    EXPECT_EQ(messages(), "");
}

TEST_F(PaperTest, EveryCutOfAStreamPrintsPartOfItsDots) {
    const Bytes full = join({Bytes{27, '@'}, spacing(8), Bytes{'x', 27, '3', 10},
                             bitimage({0xFF, 0x81, 0x42}), LF, CR, Bytes{27, 'L', 2, 0, 12, 10},
                             bitimage({0x18}), FF, Bytes{27, 'D', 4, 0}, bitimage({1, 2})});
    render(full);
    const std::vector<DotAt> all = dots();
    ASSERT_EQ(all.size(), 8u + 2u + 2u + 2u + 2u);
    for (size_t cut = 0; cut <= full.size(); cut++) {
        SCOPED_TRACE(cut);
        render(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
        for (const DotAt& d : dots()) {
            EXPECT_NE(std::find(all.begin(), all.end(), d), all.end());
        }
    }
}

TEST_F(PaperTest, GarbageNeverLeavesThePaper) {
    uint32_t state = 12345;
    for (int run = 0; run < 200; run++) {
        Bytes junk(static_cast<size_t>(1 + run * 37 % 3000));
        for (uint8_t& b : junk) {
            state = state * 1103515245u + 12345u;
            uint8_t r = static_cast<uint8_t>(state >> 16);
            // Lean on the bytes that matter so that commands and their counts come often.
            const uint8_t common[] = {27, 'K', 'A', 10, 12, 13, '@', 'L', '*', 'D'};
            b = r < 100 ? common[r % 10] : r;
        }
        render(junk);
        SCOPED_TRACE(run);
        ASSERT_GE(paper_page_count(&paper), 1);
        ASSERT_LE(paper_page_count(&paper), PAPER_MAX_PAGES);
        ASSERT_GE(paper.head_column, 0);
        ASSERT_LE(paper.head_column, PAPER_COLUMNS);
        ASSERT_GE(paper.head_row, 0);
        ASSERT_LT(paper.head_row, PAPER_ROWS);
        ASSERT_LE(paper.head_page, PAPER_MAX_PAGES);
    }
    paper_render(nullptr, 0, &paper);
    EXPECT_EQ(paper_page_count(&paper), 1);
    EXPECT_EQ(paper_page_dots(&paper, 0), 0);
    EXPECT_EQ(paper_dot(&paper, 1, 0, 0), 0);
    EXPECT_EQ(paper_dot(&paper, 0, -1, 0), 0);
    EXPECT_EQ(paper_dot(&paper, 0, 0, PAPER_COLUMNS), 0);
}

} // namespace
