// Test support: whole files, counts in text, and temporary folders.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Creates or empties the file and writes content into it.
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);
// The lines of a text file, without their ends.
std::vector<std::string> read_lines(const std::string& path);

// How many times piece stands in text (overlapping ones counted too); how many line ends
// ('\n') text holds.
size_t count_of(const std::string& text, const std::string& piece);
size_t count_lines(const std::string& text);

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::string path_;
};
