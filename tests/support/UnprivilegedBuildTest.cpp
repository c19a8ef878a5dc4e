// The build's parts as a test's part run as nobody reaches them: in place where it may pass through the
// build folder, else a copy open to every user; and a skip, or under the CI switch a failure, where it
// cannot reach the tests' temporary folder either.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CopyFiles.h"
#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/RootOnly.h"
#include "support/ScopedEnv.h"
#include "support/ScopedUmask.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"

namespace {

namespace fs = std::filesystem;
using ostrel::test::TempDir;
using ostrel::test::UnprivilegedBuild;

// The mode in octal, as chmod takes it; "" where the path is missing.
std::string ModeOf(const std::string& path)
{
    struct stat st {};
    char text[8] = "";
    if (lstat(path.c_str(), &st) == 0) {
        std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    }
    return text;
}

// A build folder below dir/<top>, made under umask 077 as a clone by root under it leaves its files:
// a program, a bundle with its library, a resource and a link, and a file no test asks for. top is made
// 0700 (closed to nobody) or 0755.
struct FakeBuild {
    FakeBuild(const TempDir& dir, const std::string& top, bool closed)
        : folder(dir.File(top) + "/build Bäu'q:1"), program(folder + "/tools/prog"),
          library(folder + "/lib/Some.bundle/Contents/x86_64/lib.so"),
          image(folder + "/lib/Some.bundle/Contents/Resources/img/a.png"), unused(folder + "/other/unused")
    {
        const ostrel::test::ScopedUmask mask(077);
        fs::create_directories(fs::path(image).parent_path());
        fs::create_directories(fs::path(library).parent_path());
        fs::create_directories(fs::path(program).parent_path());
        fs::create_directories(fs::path(unused).parent_path());
        std::ofstream(program) << "program";
        std::ofstream(library) << "library";
        std::ofstream(image) << "image";
        std::ofstream(unused) << "unused";
        chmod(program.c_str(), 0700);
        fs::create_symlink("Contents/x86_64/lib.so", folder + "/lib/Some.bundle/lib.so");
        chmod(dir.Path().c_str(), 0755);
        chmod(dir.File(top).c_str(), closed ? 0700 : 0755);
        for (fs::path inside = folder; inside != dir.File(top); inside = inside.parent_path()) {
            chmod(inside.c_str(), 0755);
        }
    }

    std::string folder, program, library, image, unused;
};

// Where nobody cannot pass through the build folder, the program and the bundle library the test names
// are copied below the temporary folder, the bundle whole (its resources too), and found there by nobody:
// folders 0755, the program 0755, other files 0644 whatever the umask, the bundle's link a link; a file not
// asked for stays where it is, a second ask copies nothing again, and the copy goes with its
// UnprivilegedBuild.
TEST(UnprivilegedBuild, AClosedBuildsPartsAreCopiedWhereNobodyReachesThem)
{
    OSTREL_NEED_UNPRIVILEGED();
    const TempDir dir("closed-build");
    const FakeBuild build(dir, "closed", true);
    const std::string base = dir.File("tmp");
    ASSERT_EQ(ostrel::test::MakeOpenFolders(dir.Path(), "tmp"), "");
    {
        const ostrel::test::ScopedUmask mask(077);
        UnprivilegedBuild reachable(build.folder, base);
        ASSERT_EQ(reachable.Reach({build.program, build.library}), "");
        EXPECT_EQ(reachable.Reach({build.library, build.program}), "") << "asked again";
        if (geteuid() != 0) {
            // The body runs as this process's user, who reaches the build folder.
            EXPECT_EQ(reachable.Path(build.program), build.program);
            EXPECT_EQ(ostrel::test::FolderEntries(base), std::vector<std::string>{});
            return;
        }
        const std::vector<std::string> entries = ostrel::test::FolderEntries(base);
        ASSERT_EQ(entries.size(), 1u);
        const std::string copy = base + "/" + entries[0];
        const struct {
            std::string built;
            std::string found;
            const char* mode;
        } parts[] = {
            {build.program, copy + "/tools/prog", "0755"},
            {build.library, copy + "/lib/Some.bundle/Contents/x86_64/lib.so", "0644"},
            {build.image, copy + "/lib/Some.bundle/Contents/Resources/img/a.png", "0644"},
            {build.unused, build.unused, "0600"},
        };
        for (const auto& p : parts) {
            EXPECT_EQ(reachable.Path(p.built), p.found);
            EXPECT_EQ(ModeOf(p.found), p.mode) << p.found;
        }
        for (fs::path folder = fs::path(parts[2].found).parent_path(); folder != base;
             folder = folder.parent_path()) {
            EXPECT_EQ(ModeOf(folder), "0755") << folder;
        }
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(copy + "/lib/Some.bundle/lib.so", error), "Contents/x86_64/lib.so")
            << error.message();
        const std::string answer = ostrel::test::RunUnprivileged([&] {
            std::string wrong;
            if (access(reachable.Path(build.program).c_str(), X_OK) != 0) {
                wrong += "nobody cannot run the program's copy\n";
            }
            wrong += ostrel::test::ReadWholeFile(reachable.Path(build.library)) != "library"
                         ? "nobody cannot read the library's copy\n"
                         : "";
            wrong += ostrel::test::ReadWholeFile(reachable.Path(build.image)) != "image"
                         ? "nobody cannot read the resource's copy\n"
                         : "";
            wrong += access(build.program.c_str(), X_OK) == 0 ? "nobody reaches the closed build\n" : "";
            return wrong;
        });
        EXPECT_EQ(answer, "");
    }
    EXPECT_EQ(ostrel::test::FolderEntries(base), std::vector<std::string>{}) << "the copy stays";
}

// Where nobody may pass through the build folder, its parts are used where they are and nothing is
// copied.
TEST(UnprivilegedBuild, AnOpenBuildsPartsAreUsedInPlace)
{
    OSTREL_NEED_UNPRIVILEGED();
    const TempDir dir("open-build");
    const FakeBuild build(dir, "open", false);
    const std::string base = dir.File("tmp");
    ASSERT_EQ(ostrel::test::MakeOpenFolders(dir.Path(), "tmp"), "");
    UnprivilegedBuild reachable(build.folder, base);
    EXPECT_EQ(reachable.Reach({build.program, build.library}), "");
    EXPECT_EQ(reachable.Path(build.program), build.program);
    EXPECT_EQ(reachable.Path(build.library), build.library);
    EXPECT_EQ(ostrel::test::FolderEntries(base), std::vector<std::string>{});
}

// Where nobody can reach neither the build folder nor the temporary folder, the test is skipped, saying
// why and what to do, or, where OSTREL_TEST_REQUIRE_UNPRIVILEGED is set to anything but "" or "0",
// fails, saying so. A part outside the build folder cannot be copied, and is named.
TEST(UnprivilegedBuild, WhereNobodyReachesNoFolderTheTestSkipsOrUnderTheSwitchFails)
{
    OSTREL_NEED_UNPRIVILEGED();
    OSTREL_NEED_ROOT();
    const TempDir dir("closed-all");
    const FakeBuild build(dir, "closed", true);
    const std::string closedTmp = dir.File("closed-tmp");
    ASSERT_EQ(mkdir(closedTmp.c_str(), 0700), 0);
    const std::string base = closedTmp + "/tmp";
    ASSERT_EQ(ostrel::test::MakeOpenFolders(closedTmp, "tmp"), "");
    const std::string why = "nobody, as whom the test runs a part of itself, cannot pass through the build "
                            "folder " +
                            build.folder + " (Permission denied), nor through the tests' temporary folder " +
                            base +
                            ", where the test would copy what it uses (Permission denied): as root, build in "
                            "a folder, or give the tests a TMPDIR (scripts/test: TEST_TMPDIR), that every "
                            "user may pass through (not one made under umask 077, nor one below /root)";
    const std::string failing = why + "; OSTREL_TEST_REQUIRE_UNPRIVILEGED is set, so the test fails";
    using Result = ::testing::TestPartResult;
    const struct {
        const char* value;
        Result::Type result;
    } switches[] = {
        {nullptr, Result::kSkip},     // unset
        {"", Result::kSkip},          // set empty
        {"0", Result::kSkip},         // switched off
        {"1", Result::kFatalFailure}, // as .ci/run sets it
        {"yes", Result::kFatalFailure},
    };
    for (const auto& s : switches) {
        const char* shown = s.value ? s.value : "(unset)";
        const ostrel::test::ScopedEnv set("OSTREL_TEST_REQUIRE_UNPRIVILEGED", s.value);
        UnprivilegedBuild reachable(build.folder, base);
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            [&] { OSTREL_NEED_UNPRIVILEGED_PARTS(reachable, build.program); }();
        }
        ASSERT_EQ(results.size(), 1) << shown;
        EXPECT_EQ(results.GetTestPartResult(0).type(), s.result) << shown;
        EXPECT_EQ(results.GetTestPartResult(0).message(),
                  s.result == Result::kSkip ? why : "Failed\n" + failing)
            << shown;
        EXPECT_EQ(reachable.Path(build.program), build.program) << shown;
    }

    ASSERT_EQ(ostrel::test::MakeOpenFolders(dir.Path(), "tmp-open"), "");
    // Whatever the run sets, as .ci/run sets it.
    const ostrel::test::ScopedEnv unset("OSTREL_TEST_REQUIRE_UNPRIVILEGED", nullptr);
    UnprivilegedBuild outside(build.folder, dir.File("tmp-open"));
    EXPECT_EQ(outside.Reach({"/etc/passwd"}),
              "nobody, as whom the test runs a part of itself, cannot pass through the build folder " +
                  build.folder + " (Permission denied), and /etc/passwd, which it uses, lies outside it");
}

} // namespace
