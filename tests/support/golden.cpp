// Test support: comparisons with the golden files.
#include "golden.h"

#include "files.h"
#include "platform/harness/pngfile.h"

#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

// Checks a test's picture or byte stream against its golden file and gives back an empty string on
// a match, else a message saying what differs. The screen is first written as a PNG into a
// temporary folder and then takes the same path as any other PNG. Pictures are decoded to RGB
// before they are compared, so files compressed differently can still match, while streams must
// agree byte for byte. A mismatch or an unreadable golden picture leaves the test's bytes under an
// -ACTUAL name, and a later match deletes that copy.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Reads the header first for the size, then the pixels into a buffer of that size. After a failure
// picture may already hold a size, so it counts only when the result is true.
bool read_png(const std::string& path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which depends on it: at three bytes a pixel, a 10 x 4
    // picture needs 120 bytes.
    image.format = PNG_FORMAT_RGB;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::string golden_path(const std::string& name, const char* ending) {
    return std::string(CORRIX_GOLDEN_DIR) + "/" + name + ending;
}

std::string actual_path(const std::string& name, const char* ending) {
    return std::string(CORRIX_GOLDEN_ACTUAL_DIR) + "/" + name + "-ACTUAL" + ending;
}

// Keeps what the test got where a developer can look at it, and says so.
std::string keep_actual(const std::string& bytes, const std::string& name, const char* ending,
                        const std::string& what) {
    std::string kept = actual_path(name, ending);
    write_file(kept, bytes);
    const char* actual =
        std::string(ending) == ".png" ? "the actual picture is" : "the actual bytes are";
    return what + "; " + actual + " in " + kept + " (compare with " + golden_path(name, ending) +
           ")";
}

} // namespace

std::string compare_png_with_golden(const std::string& png_path, const std::string& name) {
    Picture actual;
    if (!read_png(png_path, &actual)) {
        return "cannot read the picture " + png_path;
    }
    std::string actual_bytes = read_file(png_path);
    Picture golden;
    if (!read_png(golden_path(name, ".png"), &golden)) {
        return keep_actual(actual_bytes, name, ".png", "no golden picture " + name + ".png");
    }
    // The loop below indexes both buffers by the golden size, so unequal sizes must return here.
    if (actual.width != golden.width || actual.height != golden.height) {
        return keep_actual(actual_bytes, name, ".png",
                           name + " is " + std::to_string(actual.width) + " x " +
                               std::to_string(actual.height) + ", the golden picture " +
                               std::to_string(golden.width) + " x " +
                               std::to_string(golden.height));
    }
    int differing = 0;
    int first_x = -1;
    int first_y = -1;
    for (int y = 0; y < golden.height; y++) {
        for (int x = 0; x < golden.width; x++) {
            // Rows follow each other without padding: pixel (2, 1) of a picture 10 wide starts at
            // (10 + 2) * 3 = 36.
            size_t at = (static_cast<size_t>(y) * static_cast<size_t>(golden.width) +
                         static_cast<size_t>(x)) *
                        3;
            bool same = actual.rgb[at] == golden.rgb[at] &&
                        actual.rgb[at + 1] == golden.rgb[at + 1] &&
                        actual.rgb[at + 2] == golden.rgb[at + 2];
            // The count rises only for a differing pixel, and its old value 0 picks out the first
            // one, row by row from the top.
            if (!same && differing++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    }
    if (differing == 0) {
        // Without an earlier copy unlink just fails, and its result is ignored.
        unlink(actual_path(name, ".png").c_str());
        return "";
    }
    return keep_actual(actual_bytes, name, ".png",
                       name + ": " + std::to_string(differing) +
                           " pixels differ from the golden picture, the first at (" +
                           std::to_string(first_x) + ", " + std::to_string(first_y) + ")");
}

std::string compare_screen_with_golden(const std::string& name) {
    TempDir dir;
    std::string shot = dir.file("screen.png");
    if (!screenshot_write(shot.c_str())) {
        return "cannot write the screen to " + shot;
    }
    // The message is complete before dir goes and takes the screenshot with it; a copy kept for a
    // mismatch stays.
    return compare_png_with_golden(shot, name);
}

std::string compare_bytes_with_golden(const std::string& bytes, const std::string& name) {
    std::string path = golden_path(name, ".prn");
    // read_file gives an empty string for a missing file, which an empty stream would match, so
    // existence is checked first.
    if (!file_exists(path)) {
        return keep_actual(bytes, name, ".prn", "no golden stream " + name + ".prn");
    }
    std::string golden = read_file(path);
    if (bytes == golden) {
        unlink(actual_path(name, ".prn").c_str());
        return "";
    }
    size_t at = 0;
    // Also stops at the end of the shorter stream: "abc" against "abcd" gives 3.
    while (at < bytes.size() && at < golden.size() && bytes[at] == golden[at]) {
        at++;
    }
    return keep_actual(bytes, name, ".prn",
                       name + ": " + std::to_string(bytes.size()) + " bytes against the golden " +
                           std::to_string(golden.size()) + ", the first difference at byte " +
                           std::to_string(at));
}
