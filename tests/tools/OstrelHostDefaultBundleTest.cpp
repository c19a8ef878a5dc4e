// ostrel-host finds the bundle built or installed with it from where its own file lies: in the build
// tree, in an installed tree wherever that lies, through a link to the program, and without /proc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CopyFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/tools/ProgramRun.h"

namespace {
namespace fs = std::filesystem;
using ostrel::test::HostRun;
using ostrel::test::RunProgram;

// The sanitizers' own runtime reads /proc (the program's name, its threads for the leak check), so a
// program built with them cannot run without it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Where a bundle holds its library: Contents/<arch>/Ostrel.so, as in the tests' bundle.
fs::path LibraryInBundle()
{
    const fs::path built = OSTREL_TEST_BUNDLE;
    return fs::path("Contents") / built.parent_path().filename() / built.filename();
}

// The words that run the program with /proc hidden under an empty folder, in a mount namespace of its
// own (and a user namespace of its own for a user other than root, who may not mount otherwise); exit
// code 125 when /proc cannot be hidden.
std::vector<std::string> WithoutProc(const std::vector<std::string>& words)
{
    std::vector<std::string> all = {
        "unshare", geteuid() == 0 ? "-m" : "-rm",
        "--",      "sh",
        "-c",      "mount -t tmpfs none /proc && ! test -e /proc/self || exit 125; exec \"$@\"",
        "sh"};
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

// Where the install puts the bundle as seen from the installed tree's usr/bin below root.
fs::path InstalledBundle(const fs::path& root)
{
    return (root / "usr/bin" / OSTREL_BUNDLE_FROM_PROGRAM).lexically_normal();
}

// An installed tree below root: usr/bin/ostrel-host, a copy of the built program, and, when asked for,
// the tests' bundle at InstalledBundle. Answers "" when it was made, else why not (a full folder named
// as such).
std::string MakeInstalledTree(const fs::path& root, bool withBundle)
{
    const fs::path bin = root / "usr/bin";
    fs::create_directories(bin);
    const std::string failed = ostrel::test::CopyFiles(OSTREL_HOST_PROGRAM, bin / "ostrel-host");
    if (!failed.empty() || !withBundle) {
        return failed;
    }
    const fs::path bundle = InstalledBundle(root);
    fs::create_directories(bundle / LibraryInBundle().parent_path());
    return ostrel::test::CopyFiles(OSTREL_TEST_BUNDLE, bundle / LibraryInBundle());
}
} // namespace

// Without --bundle or OSTREL_BUNDLE a run loads the bundle at the install's place as seen from the
// folder of the program's own file, links resolved: the same run as with that bundle given. Where
// there is none, the message names what was looked for and how to give a bundle.
TEST(OstrelHostDefaultBundle, IsFoundFromWhereTheProgramsFileLies)
{
    const ostrel::test::ScopedEnv unset("OSTREL_BUNDLE", nullptr);
    const ostrel::test::TempDir dir("default-bundle");
    const fs::path root = fs::canonical(dir.Path());
    ASSERT_EQ(MakeInstalledTree(root / "a", true), "");
    ASSERT_EQ(MakeInstalledTree(root / "b", false), "");
    const std::string installed = (InstalledBundle(root / "a") / LibraryInBundle()).string();
    const fs::path missing = InstalledBundle(root / "b");
    fs::create_directories(root / "links");
    fs::create_symlink("../a/usr/bin/ostrel-host", root / "links/ostrel-host");
    const std::string noBundle = "ostrel-host: no bundle at " + missing.string() +
                                 ", where ostrel-host looks for the one built or installed with it (" +
                                 OSTREL_BUNDLE_FROM_PROGRAM + " from its own folder, " +
                                 (root / "b/usr/bin").string() +
                                 "): give one with --bundle or OSTREL_BUNDLE\n";
    const struct {
        const char* what;
        std::string program;
        std::string folder;  // where it starts; "" for this process's folder
        std::string library; // the bundle it must load, or "" for the refusal
    } cases[] = {
        {"the build tree", OSTREL_HOST_PROGRAM, "", OSTREL_REAL_BUNDLE},
        {"an installed tree", (root / "a/usr/bin/ostrel-host").string(), "", installed},
        {"a relative name", "usr/bin/ostrel-host", (root / "a").string(), installed},
        {"a link to the program", (root / "links/ostrel-host").string(), "", installed},
        {"a link by a relative name", "./ostrel-host", (root / "links").string(), installed},
        {"an installed tree without its bundle", (root / "b/usr/bin/ostrel-host").string(), "", ""},
    };
    // Why the runs without /proc are left out here; "" when they are not.
    const HostRun probe = kSanitized ? HostRun() : RunProgram(WithoutProc({"true"}));
    const std::string leftOut =
        kSanitized ? "the program is built with the sanitizers, whose runtime needs /proc"
        : probe.exitCode != 0
            ? "/proc cannot be hidden here (unshare, then mount in a namespace of its own): " + probe.out
            : "";
    for (const auto& c : cases) {
        const std::string expected =
            c.library.empty() ? noBundle
                              : RunProgram({OSTREL_HOST_PROGRAM, "--bundle", c.library, "info"}).out;
        for (const bool hidden : {false, true}) {
            const std::vector<std::string> words = {c.program, "info"};
            if (hidden && !leftOut.empty()) {
                continue;
            }
            const HostRun run = RunProgram(hidden ? WithoutProc(words) : words, c.folder);
            const char* how = hidden ? " without /proc" : "";
            EXPECT_EQ(run.exitCode, c.library.empty() ? 2 : 0) << c.what << how << "\n" << run.out;
            EXPECT_EQ(run.out, expected) << c.what << how;
        }
    }
    if (!leftOut.empty()) {
        GTEST_SKIP() << "the runs without /proc were left out: " << leftOut;
    }
}
