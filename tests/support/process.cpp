// Test support: runs a program and waits for it.
#include "process.h"

#include "files.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Starts a program with its standard streams redirected to files, polls until it ends or its time
// runs out, then reads the output files back. Because output goes to files and not pipes, a
// program that writes a lot can't block while nobody reads.
extern char** environ;

constexpr int RUN_TIMEOUT_MS = 60 * 1000;

ProcessRun run_process(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir, const std::string& stdin_path) {
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and
    // outlive the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    std::string in_path = stdin_path.empty() ? "/dev/null" : stdin_path;
    std::string out_path = dir + "/.stdout";
    std::string err_path = dir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order they were added, so the paths opened above are still resolved
    // from the caller's folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessRun run{-1, "", ""};
    // posix_spawnp returns the error number itself, so strerror takes started and not errno.
    if (started != 0) {
        run.err = std::string("cannot start ") + program + ": " + strerror(started);
        return run;
    }
    // A run that hangs is killed (and reported as killed), so its test fails instead of waiting.
    int status = 0;
    for (int waited_ms = 0;; waited_ms += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        if (waited_ms >= RUN_TIMEOUT_MS) {
            kill(pid, SIGKILL);
            // Collects the killed child, which leaves no zombie and fills status for the exit
            // code.
            waitpid(pid, &status, 0);
            break;
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // SIGKILL is 9, so a run that was killed gives 128 + 9 = 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}
