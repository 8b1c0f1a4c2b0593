// The working folder (--dir) and the program's name and version: a run started with --dir
// keeps every file it makes by a relative name in that folder, made when it is missing; a
// folder that cannot be used stops the run before it touches anything.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "run_corrix.h"

namespace {

// Every file and folder under root, as paths relative to it, leaving out the run's own
// captured standard output and error.
void listfiles(const std::string& root, const std::string& relative, std::set<std::string>* out) {
    DIR* folder = opendir((root + "/" + relative).c_str());
    if (folder == nullptr) {
        return;
    }
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || (relative.empty() && name[0] == '.')) {
            continue;
        }
        std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info;
        if (lstat((root + "/" + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            out->insert(path + "/");
            listfiles(root, path, out);
        } else {
            out->insert(path);
        }
    }
    closedir(folder);
}

std::set<std::string> files(const TempDir& dir) {
    std::set<std::string> out;
    listfiles(dir.path(), "", &out);
    return out;
}

// Carves, saves, prints and writes a text dump, all by relative names.
const std::string WORK_SCRIPT = "<text screen.txt>Sm.dat<enter>P<esc>Y";

TEST(WorkingFolder, FilesWithRelativeNamesGoIntoTheFolder) {
    struct Case {
        const char* what;
        std::string dir;                   // the --dir value; "@" stands for the run's folder
        std::vector<std::string> premade;  // folders there before the run
        std::string inside;                // where the files must land, relative to the run
        std::set<std::string> new_folders; // folders the run makes
    };
    const Case cases[] = {
        {"a folder that is there", "work", {"work/"}, "work/", {}},
        {"a missing folder", "work", {}, "work/", {"work/"}},
        {"missing parents", "a/b/c", {}, "a/b/c/", {"a/", "a/b/", "a/b/c/"}},
        {"a missing folder below one that is there", "a/b", {"a/"}, "a/b/", {"a/b/"}},
        {"a trailing slash and doubled slashes", "x//y/", {}, "x/y/", {"x/", "x/y/"}},
        {"an absolute path", "@/abs/here", {}, "abs/here/", {"abs/", "abs/here/"}},
        {"the folder the run starts in", ".", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("k.keys", WORK_SCRIPT);
        for (const std::string& folder : c.premade) {
            ASSERT_EQ(mkdir(dir.file(folder).c_str(), 0755), 0);
        }
        std::set<std::string> before = files(dir);
        std::string value = c.dir[0] == '@' ? dir.path() + c.dir.substr(1) : c.dir;
        CorrixRun run =
            run_corrix(dir, {"--dir=" + value, "--keys=" + dir.file("k.keys"), "--seed=4", "-n30",
                             "--screenshot=end.png", "--transcript=run.log"});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "");

        std::set<std::string> expected = before;
        expected.insert(c.new_folders.begin(), c.new_folders.end());
        for (const char* name : {"m.dat", "corrix.prn", "screen.txt", "end.png", "run.log"}) {
            expected.insert(c.inside + name);
        }
        EXPECT_EQ(files(dir), expected);
        // The saved maze is the carved one: 30 lines of six numbers.
        std::vector<std::string> lines = read_lines(dir.file(c.inside + "m.dat"));
        EXPECT_EQ(lines.size(), 30u);
        // The print began with ESC "A" 8.
        EXPECT_EQ(dir.read(c.inside + "corrix.prn").substr(0, 3), std::string("\x1b"
                                                                              "A\x08"));
    }
}

TEST(WorkingFolder, AFolderThatCannotBeUsedStopsTheRunAtOnce) {
    struct Case {
        const char* what;
        std::string dir;
        std::string message;
    };
    const Case cases[] = {
        {"a plain file", "plain",
         "corrix: cannot change to the folder 'plain' for --dir: Not a directory"},
        {"a folder below a plain file", "plain/sub",
         "corrix: cannot make the folder 'plain/sub' for --dir: Not a directory"},
        {"a dangling link", "dangling",
         "corrix: cannot change to the folder 'dangling' for --dir: No such file or directory"},
        {"no value", "", "corrix: option '--dir' needs a value: --dir=DIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("plain", "not a folder\n");
        dir.write("k.keys", WORK_SCRIPT);
        ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
        std::set<std::string> before = files(dir);
        CorrixRun run = run_corrix(dir, {"--dir=" + c.dir, "--keys=k.keys", "-n30"});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files(dir), before);
    }
}

TEST(WorkingFolder, VersionAndHelpMakeNoFolder) {
    TempDir dir;
    CorrixRun version = run_corrix(dir, {"--dir=made", "--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(std::regex_match(version.out, std::regex("corrix [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
        << version.out;
    EXPECT_EQ(version.out, std::string("corrix ") + CORRIX_VERSION + "\n");

    CorrixRun help = run_corrix(dir, {"--help", "--dir=made"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--dir=DIR"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    ASSERT_GE(help.out.size(), 15u);
    EXPECT_EQ(help.out.substr(help.out.size() - 15), "See corrix(6).\n");
    EXPECT_EQ(files(dir), std::set<std::string>{});
}

} // namespace
