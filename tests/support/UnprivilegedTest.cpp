// A test's part run as another user in a forked child: where it may make its files, and that it never
// runs on in the test framework, whatever it throws.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/CommaLocale.h"
#include "support/CopyFiles.h"
#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"

namespace {

using ostrel::test::RunUnprivileged;
using ostrel::test::TempDir;

// The body makes its own temporary folder and a file in it, where the tests' temporary folder is one
// that only this process's user may write (root's, made 0755, as `mkdir -p` makes TEST_TMPDIR): the
// child's is a folder of its own below it, gone once the child has answered.
TEST(RunUnprivileged, TheBodyMakesItsTemporaryFilesInAFolderItMayWrite)
{
    OSTREL_NEED_UNPRIVILEGED();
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
    OSTREL_NEED_UNPRIVILEGED();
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

// Where nobody may not pass through the tests' temporary folder (a TMPDIR below /root, or a user's own
// one made 0700), a test whose part runs as nobody with what it made there skips, saying so and what
// to do, in English whatever the locale, or fails under the switch .ci/run sets; where nobody may pass,
// the test runs.
TEST(RunUnprivileged, ATemporaryFolderNobodyCannotPassSkipsTheTestOrUnderTheSwitchFails)
{
    OSTREL_NEED_UNPRIVILEGED(); // the run's own folder, the open case here
    const ostrel::test::ScopedEnv unset("OSTREL_TEST_REQUIRE_UNPRIVILEGED", nullptr);
    EXPECT_EQ(ostrel::test::WhyUnprivilegedCannotWork(), "");
    const TempDir dir("closed-tmp");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
    // A folder nobody may not pass through for each check, as each temporary folder is asked of once.
    const auto closedTmp = [&dir](const std::string& name) {
        return ostrel::test::MakeOpenFolders(dir.Path(), name).empty() ? dir.File(name) : "";
    };
    const auto why = [](const std::string& tmp) {
        return "nobody, as whom the test runs a part of itself, cannot pass through the tests' temporary "
               "folder " +
               tmp +
               " (Permission denied): as root, give the tests a TMPDIR (scripts/test: TEST_TMPDIR) that "
               "every user may pass through (not one made under umask 077, nor one below /root)";
    };
    const std::string tmp = closedTmp("tmp");
    ASSERT_NE(tmp, "");
    const ostrel::test::ScopedEnv closed("TMPDIR", tmp.c_str());
    if (geteuid() != 0) {
        EXPECT_EQ(ostrel::test::WhyUnprivilegedCannotWork(), "") << "the part runs as this user";
        return;
    }
    using Result = ::testing::TestPartResult;
    const struct {
        const char* value;
        Result::Type result;
        std::string message;
    } switches[] = {
        {nullptr, Result::kSkip, why(tmp)},
        {"1", Result::kFatalFailure,
         "Failed\n" + why(tmp) + "; OSTREL_TEST_REQUIRE_UNPRIVILEGED is set, so the test fails"},
    };
    // A test that runs the build's programs as nobody asks the same, where they are in reach; where
    // they are not, the test copies them below the temporary folder and says so in its own words.
    std::vector<void (*)()> asks = {[] { OSTREL_NEED_UNPRIVILEGED(); }};
    if (ostrel::test::WhyUnprivilegedCannotReach(OSTREL_BINARY_DIR).empty()) {
        asks.push_back([] { OSTREL_NEED_UNPRIVILEGED_BUILD(); });
    }
    for (const auto& s : switches) {
        const ostrel::test::ScopedEnv set("OSTREL_TEST_REQUIRE_UNPRIVILEGED", s.value);
        for (std::size_t i = 0; i < asks.size(); ++i) {
            ::testing::TestPartResultArray results;
            {
                const ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                asks[i]();
            }
            const std::string shown =
                std::string(s.value ? s.value : "(unset)") + ", ask " + std::to_string(i);
            ASSERT_EQ(results.size(), 1) << shown;
            EXPECT_EQ(results.GetTestPartResult(0).type(), s.result) << shown;
            EXPECT_EQ(results.GetTestPartResult(0).message(), s.message) << shown;
        }
    }

    const std::string german = closedTmp("tmp-de");
    ASSERT_NE(german, "");
    const ostrel::test::ScopedEnv closedGerman("TMPDIR", german.c_str());
    const CommaLocale locale;
    OSTREL_NEED_COMMA_LOCALE(locale);
    EXPECT_EQ(ostrel::test::WhyUnprivilegedCannotWork(), why(german));
}

} // namespace
