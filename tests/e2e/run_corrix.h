// Runs the corrix program as a user or a batch job would: headless, in a fresh temporary
// directory, with a key script, and gives back its exit code, output and files.
#pragma once
#include <string>
#include <vector>

struct CorrixRun {
    int exit_code;
    std::string out;
    std::string err;
};

// A temporary working directory, removed with its files when the object goes.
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

// Runs corrix in dir with the arguments; the key script (if not empty) is written to
// dir/keys.txt and passed with --keys. "--headless" is added unless window is true. A run
// still going after a minute is killed (exit_code 137).
CorrixRun run_corrix(const TempDir& dir, std::vector<std::string> args,
                     const std::string& script = "", bool window = false);

// The lines of a transcript file.
std::vector<std::string> read_lines(const std::string& path);
