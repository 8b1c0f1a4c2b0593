// Test support: whole files, counts in text, and temporary folders.
#include "files.h"

#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Moves whole files as unchanged bytes, counts pieces of text, and gives a test a folder that
// lives as long as its TempDir object. The TempDir methods turn a name into a path with file() and
// leave the work to the free functions. A file that cannot be opened reads as empty.
std::string read_file(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << content;
}

// A symbolic link counts by itself, even when its target is gone.
bool file_exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream stream(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t count = 0;
    if (piece.empty()) {
        return 0;
    }
    // Moving on by one character counts overlapping matches: "aa" is found twice in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        count++;
    }
    return count;
}

size_t count_lines(const std::string& text) {
    return count_of(text, "\n");
}

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

} // namespace

TempDir::TempDir() {
    // mkdtemp writes the final name into this array.
    char pattern[] = "/tmp/corrix-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // A test may have left a folder it may not write into; open it up before removing.
    chmod(path_.c_str(), 0700);
    // Contents go before their folder, which must be empty to be removed, and links are not
    // followed.
    nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    write_file(file(name), content);
}

std::string TempDir::read(const std::string& name) const {
    return read_file(file(name));
}

bool TempDir::exists(const std::string& name) const {
    return file_exists(file(name));
}
