// Fuzz target: the printout renderer, on the input as a printer's byte stream. Whatever the
// bytes, the paper it leaves must be in its bounds and its report one line per problem.
#include "fuzz_targets.h"

#include "printer/paper.h"

#include <cstring>

namespace {

PaperDots result;

} // namespace

int fuzz_paper(const uint8_t* data, size_t size) {
    paper_render(size == 0 ? nullptr : data, size, &result);
    fuzz_require(result.page_count >= 1 && result.page_count <= PAPER_MAX_PAGES);
    fuzz_require(paper_page_count(&result) == result.page_count);
    fuzz_require(result.head_page >= 0 && result.head_page <= PAPER_MAX_PAGES);
    fuzz_require(result.head_row >= 0 && result.head_row < PAPER_ROWS);
    fuzz_require(result.head_column >= 0 && result.head_column <= PAPER_COLUMNS);
    fuzz_require(result.line_spacing >= 0 && result.line_spacing <= 255);
    fuzz_require(result.bit_images >= 0 && static_cast<size_t>(result.bit_images) <= size / 2);
    fuzz_require(result.text_bytes >= 0 && static_cast<size_t>(result.text_bytes) <= size);
    fuzz_require(result.dropped_columns >= 0 && result.unknown_escapes >= 0 &&
                 result.ignored_escapes >= 0 && result.other_images >= 0);
    fuzz_require(result.truncated_have >= 0 && result.truncated_have <= result.truncated_want);
    fuzz_require(memchr(result.messages, '\0', sizeof result.messages) != nullptr);
    // Dots off the paper are never struck.
    fuzz_require(paper_dot(&result, -1, 0, 0) == 0 && paper_dot(&result, 0, -1, 0) == 0 &&
                 paper_dot(&result, 0, 0, -1) == 0 && paper_dot(&result, 0, PAPER_ROWS, 0) == 0 &&
                 paper_dot(&result, 0, 0, PAPER_COLUMNS) == 0 &&
                 paper_dot(&result, result.page_count, 0, 0) == 0);
    fuzz_require(paper_page_dots(&result, result.page_count) == 0);
    // The last sheet is the last one with a dot (the first always counts).
    fuzz_require(result.page_count == 1 || paper_page_dots(&result, result.page_count - 1) > 0);
    return 0;
}
