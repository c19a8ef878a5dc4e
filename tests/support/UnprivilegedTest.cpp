// A test's part run as another user in a forked child: where it may make its files, and that it never
// runs on in the test framework, whatever it throws.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

using ostrel::test::RunUnprivileged;
using ostrel::test::TempDir;

// The body makes its own temporary folder and a file in it, where the tests' temporary folder is one
// that only this process's user may write (root's, made 0755, as `mkdir -p` makes TEST_TMPDIR): the
// child's is a folder of its own below it, gone once the child has answered.
TEST(RunUnprivileged, TheBodyMakesItsTemporaryFilesInAFolderItMayWrite)
{
    const TempDir base("unprivileged-base");
    ASSERT_EQ(chmod(base.Path().c_str(), 0755), 0);
    const ostrel::test::ScopedEnv tmp("TMPDIR", base.Path().c_str());
    const std::string answer = RunUnprivileged([] {
        const TempDir own("body");
        std::ofstream(own.File("made")) << "made";
        return std::string(std::getenv("TMPDIR")) + "\n" + ostrel::test::ReadWholeFile(own.File("made"));
    });
    EXPECT_TRUE(answer.starts_with(base.Path() + "/ostrel-unprivileged-")) << answer;
    EXPECT_TRUE(answer.ends_with("\nmade")) << answer;
    EXPECT_EQ(ostrel::test::FolderEntries(base.Path()), std::vector<std::string>{})
        << "the child's folder stays";
}

// A body that throws ends its child, which answers that it threw; the child never returns into the
// framework, where it would run the rest of the tests (as nobody) and print a second summary.
TEST(RunUnprivileged, ABodyThatThrowsEndsItsChildWithThatAnswer)
{
    const struct {
        const char* what;
        std::string (*body)();
    } cases[] = {
        {"an exception", []() -> std::string { throw std::runtime_error("mkdtemp failed"); }},
        {"something else", []() -> std::string { throw 42; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunUnprivileged(c.body), "the child threw (what it threw is on standard error)") << c.what;
    }
}

// Whether the body could reach a folder, which a test that runs programs as nobody asks of the build
// folder: a folder on the way that other users may not pass (made by root under umask 077) gives the
// system's reason; one they may pass gives none. The body runs as this process's own user where it
// is not root, who reaches the folders it made.
TEST(RunUnprivileged, AFolderTheBodyCannotReachIsNamedWithTheReason)
{
    const TempDir dir("reach");
    const std::string closed = dir.File("closed"), open = dir.File("open");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((closed + "/build").c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    ASSERT_EQ(chmod((closed + "/build").c_str(), 0755), 0);
    EXPECT_EQ(ostrel::test::WhyUnprivilegedCannotReach(open), "");
    const std::string why = ostrel::test::WhyUnprivilegedCannotReach(closed + "/build");
    if (geteuid() != 0) {
        EXPECT_EQ(why, "");
        return;
    }
    EXPECT_EQ(why, "Permission denied");
}

} // namespace
