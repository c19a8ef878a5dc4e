// The build's programs, bundles and resources where a test's part run as nobody reaches them: in the
// build folder, or in a copy below the tests' temporary folder where nobody may not pass through the
// build folder's path (a clone made by root under umask 077, a build below /root).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace ostrel::test {

class UnprivilegedBuild {
public:
    // For the parts below buildFolder; where a copy is needed, it is made in a folder of its own below
    // base ($TMPDIR where "").
    explicit UnprivilegedBuild(std::string buildFolder, std::string base = "");

    // Lets RunUnprivileged's body reach each part, a file or folder below the build folder (a bundle's
    // library or resource brings its whole bundle). Answers "" where it does: in the build folder where
    // nobody may pass through its path, else in the copy, to which each part is copied once, its folders
    // made 0755 and its files 0755 (a program) or 0644, whatever the umask. Else why not, naming the
    // build folder and the system's reason: nobody cannot pass through the tests' temporary folder
    // either, or the copy failed (naming the file), or a part lies outside the build folder; the answer
    // ends saying that the test fails where UnprivilegedRequired.
    std::string Reach(const std::vector<std::string>& parts);

    // Where RunUnprivileged's body finds built, a path below the build folder: in the copy where Reach
    // copied a part that holds it, else built itself.
    std::string Path(const std::string& built) const;

private:
    // built relative to the build folder; empty where it lies outside it.
    std::filesystem::path InBuild(const std::string& built) const;
    std::string MakeCopyFolder();
    std::string CopyPart(const std::filesystem::path& part);

    std::string mBuild, mBase;
    // The system's reason why nobody cannot pass through the build folder ("" where it can); asked once.
    std::optional<std::string> mBuildClosed;
    std::unique_ptr<TempDir> mCopy;
    // Why nobody cannot reach the copy ("" where it can), asked once it is made.
    std::string mCopyClosed;
    std::vector<std::filesystem::path> mCopied; // relative to the build folder
};

// This test process's build, for the build folder its first caller gives; its copy, below $TMPDIR as
// it was then, is removed when the process ends.
UnprivilegedBuild& ProcessBuild(const std::string& buildFolder);

// Where RunUnprivileged's body finds built: the process build's Path, or built itself where no test of
// this process asked for it.
std::string ForUnprivileged(const std::string& built);

} // namespace ostrel::test

// Lets the part of the test run as nobody reach the parts of build named (an UnprivilegedBuild): where
// it cannot, skips the test saying why, or fails it where UnprivilegedRequired.
#define OSTREL_NEED_UNPRIVILEGED_PARTS(build, ...)                                                           \
    OSTREL_SKIP_WITHOUT_UNPRIVILEGED((build).Reach({__VA_ARGS__}))

// The same for the programs, bundles and resources of this build (paths below OSTREL_BINARY_DIR) that
// the test's part run as nobody uses, through ForUnprivileged; and, as OSTREL_NEED_UNPRIVILEGED, for
// what the test makes for that part below the tests' temporary folder.
#define OSTREL_NEED_UNPRIVILEGED_BUILD(...)                                                                  \
    do {                                                                                                     \
        OSTREL_NEED_UNPRIVILEGED_PARTS(::ostrel::test::ProcessBuild(OSTREL_BINARY_DIR), __VA_ARGS__);        \
        OSTREL_NEED_UNPRIVILEGED();                                                                          \
    } while (0)
