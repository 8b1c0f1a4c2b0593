// Spawning corrix for the end-to-end tests.
#include "run_corrix.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

constexpr int RUN_TIMEOUT_MS = 60 * 1000;

TempDir::TempDir() {
    char pattern[] = "/tmp/corrix-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

static int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

TempDir::~TempDir() {
    nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream stream(file(name), std::ios::binary);
    stream << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream stream(file(name), std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

bool TempDir::exists(const std::string& name) const {
    struct stat info;
    return stat(file(name).c_str(), &info) == 0;
}

CorrixRun run_corrix(const TempDir& dir, std::vector<std::string> args, const std::string& script,
                     bool window) {
    if (!script.empty()) {
        dir.write("keys.txt", script);
        args.insert(args.begin(), "--keys=keys.txt");
    }
    if (!window) {
        args.insert(args.begin(), "--headless");
    }
    std::vector<std::string> argv_strings;
    argv_strings.push_back(CORRIX_BINARY);
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    std::string out_path = dir.file(".stdout");
    std::string err_path = dir.file(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, CORRIX_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error(std::string("posix_spawn: ") + strerror(rc));
    }
    // A run that hangs is killed and reported as killed, so the test fails instead of waiting.
    int status = 0;
    for (int waited_ms = 0;; waited_ms += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        if (waited_ms >= RUN_TIMEOUT_MS) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    CorrixRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = dir.read(".stdout");
    run.err = dir.read(".stderr");
    return run;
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
