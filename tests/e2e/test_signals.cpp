// End to end: a signal that asks a headless run to end. With unsaved changes the maze is kept
// in a recovery copy in the working folder, named on standard error, and the run ends with
// 128 + the signal's number; with nothing unsaved it ends with that code at once. The next
// start in the folder says the copy is there, and the copy loads back as the maze it keeps.
#include "run_corrix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A run of corrix that goes on while the test signals it.
class LiveRun {
  public:
    LiveRun(const TempDir& dir, std::vector<std::string> args, const std::string& script)
        : dir_(dir) {
        dir.write("keys.txt", script);
        args.insert(args.begin(), {CORRIX_BINARY, "--headless", "--keys=keys.txt"});
        std::vector<char*> argv;
        for (std::string& word : args) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, dir.file(".stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
        started_ = posix_spawn(&pid_, CORRIX_BINARY, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LiveRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return started_; }
    // Sends the signal once the run has had time to reach its wait, and gives how it ended
    // (-1 when it had not ended within ten seconds) and the milliseconds that took.
    int signal_and_wait(int signal, int* took_ms) {
        sleep_ms(700);
        kill(pid_, signal);
        int status = 0;
        for (int waited = 0; waited < 10000; waited += 10) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                *took_ms = waited;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            sleep_ms(10);
        }
        return -1;
    }
    std::string err() const { return dir_.read(".stderr"); }

  private:
    static void sleep_ms(int ms) {
        timespec pause{ms / 1000, (ms % 1000) * 1000L * 1000L};
        nanosleep(&pause, nullptr);
    }
    const TempDir& dir_;
    pid_t pid_ = 0;
    bool started_ = false;
};

std::vector<std::string> recovery_copies(const TempDir& dir) {
    std::vector<std::string> names;
    DIR* folder = opendir(dir.path().c_str());
    while (const dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
        std::string name = entry->d_name;
        if (name.rfind("corrix-recovered-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".dat") == 0) {
            names.push_back(name);
        }
    }
    if (folder != nullptr) {
        closedir(folder);
    }
    return names;
}

// The printer is a FIFO nobody reads: each P waits for it about two seconds, long enough for
// the test to signal the run while it waits.
std::string printer_waits() {
    return std::string(10, 'P') + "<esc>Y";
}

TEST(Signals, AnUnsavedMazeIsKeptInARecoveryCopyThatLoadsBack) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("printer").c_str(), 0600), 0);
    const std::vector<std::string> args = {"--seed=3", "-n300", "--printer=printer"};
    // The oracle: the same carve and edit, saved by S.
    const std::string edit = "ENW<right>SO<esc>";
    {
        TempDir reference;
        std::vector<std::string> saving = {"--seed=3", "-n300"};
        ASSERT_EQ(run_corrix(reference, saving, edit + "Sref.dat<enter><esc>Y").exit_code, 0);
        dir.write("ref.dat", reference.read("ref.dat"));
    }
    ASSERT_FALSE(dir.read("ref.dat").empty());
    struct Case {
        int signal;
    } cases[] = {{SIGTERM}, {SIGINT}, {SIGHUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        std::vector<std::string> before = recovery_copies(dir);
        LiveRun run(dir, args, edit + printer_waits());
        ASSERT_TRUE(run.started());
        int took_ms = 0;
        EXPECT_EQ(run.signal_and_wait(c.signal, &took_ms), 128 + c.signal);
        EXPECT_LT(took_ms, 1000) << "the run did not end at once";
        std::vector<std::string> after = recovery_copies(dir);
        ASSERT_EQ(after.size(), before.size() + 1) << run.err();
        std::string copy;
        for (const std::string& name : after) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                copy = name;
            }
        }
        EXPECT_NE(run.err().find(copy), std::string::npos) << run.err();
        EXPECT_TRUE(dir.read(copy) == dir.read("ref.dat"));
        // A later run in the folder says a copy is there, and loads it only when told to.
        CorrixRun next = run_corrix(dir, {"-i" + copy}, "Sback.dat<enter><esc>Y");
        EXPECT_EQ(next.exit_code, 0);
        EXPECT_NE(next.err.find("recovery copy"), std::string::npos) << next.err;
        CorrixRun fresh = run_corrix(dir, {"-iref.dat"}, "Sfresh.dat<enter><esc>Y");
        EXPECT_EQ(fresh.exit_code, 0);
        EXPECT_TRUE(dir.read("back.dat") == dir.read("fresh.dat"));
    }
}

TEST(Signals, WithNothingUnsavedTheRunEndsAtOnceAndKeepsNothing) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("printer").c_str(), 0600), 0);
    dir.write("m.dat", "29 22  1  4  1  1\r\n30 22  1  1  1  4\r\n");
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        LiveRun run(dir, {"-im.dat", "--printer=printer"}, printer_waits());
        ASSERT_TRUE(run.started());
        int took_ms = 0;
        EXPECT_EQ(run.signal_and_wait(signal, &took_ms), 128 + signal);
        EXPECT_LT(took_ms, 1000);
        EXPECT_TRUE(recovery_copies(dir).empty()) << run.err();
        EXPECT_EQ(run.err(), "");
    }
}

} // namespace
