/*
 * Checks how DIR_FindOnPath turns a bare program name into a full DOS path, using real files in a
 * scratch directory mounted as E:. A test creates its files with Touch, lets Boot build a machine
 * whose host PATH lists chosen directories, and compares the answer, where an empty string means
 * not found.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "browser/external.h"
#include "machine/machine.h"
#include "runtime/stdlib.h"
#include "tests/host/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The DOS environment is built from the host's when the machine is made, so the host PATH
// is set only around the machine's construction.
class HostPathFor {
  public:
    explicit HostPathFor(const std::string& value) {
        // Copied into a string before setenv runs, since the pointer from getenv may not survive a
        // change to the variable.
        if (const char* old = ::getenv("PATH")) saved_ = old;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~HostPathFor() {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

  private:
    // Empty when PATH was not set at all, so that the destructor removes the variable instead of
    // leaving it blank.
    std::optional<std::string> saved_;
};

class FindOnPathTest : public ::testing::Test {
  protected:
    // Declared before the machine and so destroyed after it: the mounted directory outlives its
    // user.
    host::ScratchDir dir;

    void Touch(const std::string& relative) {
        fs::create_directories((dir.root() / relative).parent_path());
        std::ofstream(dir.root() / relative) << "x";
    }
    // Mounts the scratch directory as E: and builds the machine with the given host
    // directories (relative to it) on PATH.
    void Boot(const std::vector<std::string>& path_dirs) {
        std::string path;
        for (const std::string& d : path_dirs) {
            fs::create_directories(dir.root() / d);
            // The colon goes in front of every directory but the first; an empty list leaves PATH
            // set to an empty string.
            path += (path.empty() ? "" : ":") + (dir.root() / d).string();
        }
        pc::Profile profile;
        profile.mounts.push_back({'E', dir.root().string()});
        {
            // Lives just for this block, so the old PATH is back before the test body goes on.
            HostPathFor host_path(path);
            machine = std::make_unique<pc::Machine>(profile);
        }
        pc::SetCurrent(machine.get());
        rt::ResetRuntime();
    }
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(FindOnPathTest, FindsProgramsWithEachOfTheThreeExtensions) {
    Touch("bin/view.com");
    Touch("bin/play.bat");
    Touch("bin/draw.exe");
    Boot({"bin"});
    EXPECT_STREQ(DIR_FindOnPath("DRAW"), "E:\\BIN\\draw.exe");
    EXPECT_STREQ(DIR_FindOnPath("play"), "E:\\BIN\\play.bat");
    EXPECT_STREQ(DIR_FindOnPath("VIEW"), "E:\\BIN\\view.com");
}

TEST_F(FindOnPathTest, DirectoriesAreTriedInAlphabeticalOrderNotPathOrder) {
    Touch("zeta/tool.exe");
    Touch("alpha/tool.exe");
    Boot({"zeta", "alpha"});
    // zeta stands first on PATH and holds the same file, yet alpha wins.
    EXPECT_STREQ(DIR_FindOnPath("tool"), "E:\\ALPHA\\tool.exe");
}

TEST_F(FindOnPathTest, WildcardsFollowTheMaskRules) {
    Touch("bin/list.com");
    Boot({"bin"});
    EXPECT_STREQ(DIR_FindOnPath("LIST*"), "E:\\BIN\\list.com");
    EXPECT_STREQ(DIR_FindOnPath("L?ST"), "E:\\BIN\\list.com");
    // Without a star the mask has to cover the whole base name, so "LIS" misses "list".
    EXPECT_STREQ(DIR_FindOnPath("LIS"), "");
}

TEST_F(FindOnPathTest, OnlyBareNamesOnPathDirectoriesAreFound) {
    Touch("bin/list.com");
    Touch("bin/notes.txt");
    Touch("here.exe");  // the root of E: is not on PATH
    Boot({"bin"});
    EXPECT_STREQ(DIR_FindOnPath("LIST.COM"), "");
    EXPECT_STREQ(DIR_FindOnPath("E:\\BIN\\LIST"), "");
    EXPECT_STREQ(DIR_FindOnPath("NOTES"), "");
    EXPECT_STREQ(DIR_FindOnPath("HERE"), "");
    EXPECT_STREQ(DIR_FindOnPath(""), "");
    EXPECT_STREQ(DIR_FindOnPath(nullptr), "");
    // By the mask rule a run of stars matches any non-empty name, yet 300 of them find nothing.
    EXPECT_STREQ(DIR_FindOnPath(std::string(300, '*').c_str()), "");
}

TEST_F(FindOnPathTest, NoPathFindsNothing) {
    Touch("bin/list.com");
    Boot({});
    EXPECT_STREQ(DIR_FindOnPath("LIST"), "");
}

TEST_F(FindOnPathTest, AHostProgramWithoutExtensionIsFoundAsExe) {
    Touch("bin/viewer");
    // The file stream creates a plain file, so the execute bit is added by hand; the expected
    // ".exe" is not part of the name on disk.
    fs::permissions(dir.root() / "bin/viewer", fs::perms::owner_exec, fs::perm_options::add);
    Boot({"bin"});
    EXPECT_STREQ(DIR_FindOnPath("VIEWER"), "E:\\BIN\\viewer.exe");
}

}  // namespace
