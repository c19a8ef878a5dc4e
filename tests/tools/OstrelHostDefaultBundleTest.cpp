// ostrel-host finds the bundle built or installed with it from where its own file lies: in the build
// tree, in an installed tree wherever that lies, through a link to the program, through the dynamic
// loader, and without /proc; and it refuses a bundle library cut short or one it may not read, saying
// why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/CopyFiles.h"
#include "support/ElfFile.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "tests/tools/CallShim.h"

namespace {
namespace fs = std::filesystem;
using ostrel::test::ProgramRun;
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
// the library given (the tests' bundle by default) at InstalledBundle, in folders 0755 whatever the
// umask, as an install makes them, for a user other than their maker to run. Answers "" when it was
// made, else why not (a full folder named as such).
std::string MakeInstalledTree(const fs::path& root, bool withBundle,
                              const std::string& library = OSTREL_TEST_BUNDLE)
{
    std::string failed = ostrel::test::MakeOpenFolders(root, "usr/bin");
    failed =
        failed.empty() ? ostrel::test::CopyFiles(OSTREL_HOST_PROGRAM, root / "usr/bin/ostrel-host") : failed;
    if (!failed.empty() || !withBundle) {
        return failed;
    }
    const fs::path bundle = InstalledBundle(root);
    failed = ostrel::test::MakeOpenFolders(
        root, (bundle / LibraryInBundle().parent_path()).lexically_relative(root));
    return failed.empty() ? ostrel::test::CopyFiles(library, bundle / LibraryInBundle()) : failed;
}

// How a row's program is started.
enum class Start {
    kByName,        // by its name, as a shell starts it
    kThroughLoader, // by the dynamic loader it names, given its name (ld.so PROGRAM)
    kFolderGone,    // by its name, from a folder removed before it starts
    kByDescriptor,  // by a descriptor of its file (fexecve), whose name leads to no file without /proc
};

// The words that start the program so, from the words that run it by its name.
std::vector<std::string> StartedSo(Start start, const std::vector<std::string>& words)
{
    std::vector<std::string> before;
    if (start == Start::kThroughLoader) {
        before = {ostrel::test::ReadElfFile(OSTREL_HOST_PROGRAM).interpreter};
    } else if (start == Start::kFolderGone) {
        before = {"sh", "-c", "rmdir \"$PWD\" && exec \"$@\"", "sh"};
    } else if (start == Start::kByDescriptor) {
        // The shell's exec is the one the call shim turns into fexecve.
        before = {"sh", "-c", "exec \"$@\"", "sh"};
    }
    before.insert(before.end(), words.begin(), words.end());
    return before;
}

// Why the runs without /proc are left out here; "" when they are not.
std::string WhyNotWithoutProc()
{
    if (kSanitized) {
        return "the program is built with the sanitizers, whose runtime needs /proc";
    }
    const ProgramRun probe = RunProgram(WithoutProc({"true"}));
    return probe.exitCode != 0
               ? "/proc cannot be hidden here (unshare, then mount in a namespace of its own): " + probe.out
               : "";
}
} // namespace

// Without --bundle or OSTREL_BUNDLE a run loads the bundle at the install's place as seen from the
// folder of the program's own file, links resolved: the same run as with that bundle given. That holds
// through the dynamic loader, which /proc/self/exe then names, and without /proc, by the name the
// program was started by, an absolute one also where the folder it started in is gone. Where
// there is none, the message names what was looked for and how to give a bundle; where the program
// cannot know its own file (started by a descriptor, without /proc), it looks nowhere else, not even
// from the folder it works in, which here holds a bundle at the install's relative path.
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
    const std::string unknown = "ostrel-host: cannot find ostrel-host's own file (there is no /proc/self/exe "
                                "and the name it was started by leads to none), beside which it looks for "
                                "its bundle: give one with --bundle or OSTREL_BUNDLE\n";
    const std::string gone = (root / "gone").string();
    const struct {
        const char* what;
        std::string program;
        std::string folder;  // where it starts; "" for this process's folder
        std::string library; // the bundle it must load, or "" for the refusal
        Start start = Start::kByName;
    } cases[] = {
        {"the build tree", OSTREL_HOST_PROGRAM, "", OSTREL_REAL_BUNDLE},
        {"an installed tree", (root / "a/usr/bin/ostrel-host").string(), "", installed},
        {"a relative name", "usr/bin/ostrel-host", (root / "a").string(), installed},
        {"a link to the program", (root / "links/ostrel-host").string(), "", installed},
        {"a link by a relative name", "./ostrel-host", (root / "links").string(), installed},
        {"an installed tree without its bundle", (root / "b/usr/bin/ostrel-host").string(), "", ""},
        {"through the loader", (root / "a/usr/bin/ostrel-host").string(), "", installed,
         Start::kThroughLoader},
        {"through the loader by a relative name", "usr/bin/ostrel-host", (root / "a").string(), installed,
         Start::kThroughLoader},
        {"an absolute name from a folder since removed", (root / "a/usr/bin/ostrel-host").string(), gone,
         installed, Start::kFolderGone},
        {"by a descriptor, from a folder with a bundle at the relative path",
         (root / "a/usr/bin/ostrel-host").string(), (root / "a/usr/bin").string(), installed,
         Start::kByDescriptor},
    };
    const std::string leftOut = WhyNotWithoutProc();
    for (const auto& c : cases) {
        const std::string expected =
            c.library.empty() ? noBundle
                              : RunProgram({OSTREL_HOST_PROGRAM, "--bundle", c.library, "info"}).out;
        for (const bool hidden : {false, true}) {
            if (hidden && !leftOut.empty()) {
                continue;
            }
            const std::vector<std::string> words = StartedSo(c.start, {c.program, "info"});
            if (c.start == Start::kFolderGone) {
                fs::create_directory(gone);
            }
            // A descriptor's name, /dev/fd/N, leads to no file without /proc.
            const bool byDescriptor = c.start == Start::kByDescriptor;
            const std::unique_ptr<ostrel::test::CallShim> shim =
                byDescriptor ? std::make_unique<ostrel::test::CallShim>("exec-by-descriptor", "ostrel-host")
                             : nullptr;
            const ProgramRun run = RunProgram(hidden ? WithoutProc(words) : words, c.folder);
            const char* how = hidden ? " without /proc" : "";
            const bool refused = c.library.empty() || (hidden && byDescriptor);
            EXPECT_EQ(run.exitCode, refused ? 2 : 0) << c.what << how << "\n" << run.out;
            EXPECT_EQ(run.out, hidden && byDescriptor ? unknown : expected) << c.what << how;
        }
    }
    if (!leftOut.empty()) {
        GTEST_SKIP() << "the runs without /proc were left out: " << leftOut;
    }
}

// A bundle library cut short (an interrupted copy or install, a full disk) is refused before the
// loader maps it, with exit code 2 as a missing one, saying so, how long it is and how long its ELF
// headers say it must at least be: the loader would map its segments past the file's end, and the
// program would die of SIGBUS at their first touch. The same holds by --bundle and as the default
// bundle, for a cut anywhere from the ELF header to the last byte of the last loaded segment; the
// library cut just after that byte loads and runs as the whole one does, as the loader has all it maps.
TEST(OstrelHostDefaultBundle, ALibraryCutShortIsRefusedWithItsLengthAndTheLengthItNeeds)
{
    const ostrel::test::ScopedEnv unset("OSTREL_BUNDLE", nullptr);
    const ostrel::test::TempDir dir("cut-bundle");
    const fs::path root = fs::canonical(dir.Path());
    ASSERT_EQ(MakeInstalledTree(root, true, OSTREL_REAL_BUNDLE), "");
    const fs::path bundle = InstalledBundle(root);
    const fs::path library = bundle / LibraryInBundle();
    // The real bundle's library looks for its resources beside it.
    fs::create_directory_symlink(fs::path(OSTREL_REAL_BUNDLE).parent_path().parent_path() / "Resources",
                                 bundle / "Contents/Resources");
    const std::string program = (root / "usr/bin/ostrel-host").string();
    const ostrel::test::ElfFile elf = ostrel::test::ReadElfFile(OSTREL_REAL_BUNDLE);
    const std::vector<Elf64_Phdr> loaded = elf.Loaded();
    ASSERT_GE(loaded.size(), 2u) << "the built bundle's program headers";
    const std::uint64_t firstEnd = loaded.front().p_offset + loaded.front().p_filesz;
    ASSERT_LT(elf.HeadersEnd(), firstEnd);
    const std::uint64_t end = elf.LoadedEnd();
    const struct {
        const char* what;
        std::uint64_t cut;    // the bytes left
        std::uint64_t needed; // what the message must say, or 0 where the library loads
    } cases[] = {
        {"within the ELF header", sizeof(Elf64_Ehdr) / 2, sizeof(Elf64_Ehdr)},
        {"within the program headers", (elf.header.e_phoff + elf.HeadersEnd()) / 2, elf.HeadersEnd()},
        {"within the first loaded segment", (elf.HeadersEnd() + firstEnd) / 2, end},
        {"at the last byte of the last loaded segment", end - 1, end},
        {"just after the last loaded segment", end, 0},
    };
    const std::string whole = RunProgram({OSTREL_HOST_PROGRAM, "--bundle", OSTREL_REAL_BUNDLE, "info"}).out;
    for (const auto& c : cases) {
        fs::copy_file(OSTREL_REAL_BUNDLE, library, fs::copy_options::overwrite_existing);
        fs::resize_file(library, c.cut);
        const std::string refusal =
            "ostrel-host: the bundle " + library.string() +
            " is cut short (an interrupted copy or install, or a full disk): it is " + std::to_string(c.cut) +
            " bytes long, where its ELF headers need at least " + std::to_string(c.needed) + "\n";
        for (const bool byOption : {true, false}) {
            const ProgramRun run =
                RunProgram(byOption ? std::vector<std::string>{program, "--bundle", library, "info"}
                                    : std::vector<std::string>{program, "info"});
            const char* how = byOption ? " by --bundle" : " as the default bundle";
            EXPECT_EQ(run.exitCode, c.needed ? 2 : 0) << c.what << how << "\n" << run.out;
            EXPECT_EQ(run.out, c.needed ? refusal : whole) << c.what << how;
        }
    }
}

// A bundle that is there but that the user cannot read is named with the system's reason, never
// called missing: a folder on the way to it that the user may not pass (an install made by root under
// umask 077 leaves such folders), the bundle's own folder, its library; by --bundle and as the
// default bundle. Run as nobody where the test runs as root, whom no mode stops; mode 0 stops any
// other user, its owner too.
TEST(OstrelHostDefaultBundle, ABundleThatCannotBeReadIsNamedWithTheReason)
{
    OSTREL_NEED_UNPRIVILEGED();
    const ostrel::test::ScopedEnv unset("OSTREL_BUNDLE", nullptr);
    const ostrel::test::TempDir dir("closed-bundle");
    const fs::path root = fs::canonical(dir.Path());
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(MakeInstalledTree(root, true), "");
    const fs::path bundle = InstalledBundle(root);
    const std::string program = (root / "usr/bin/ostrel-host").string();
    const std::string library = (bundle / LibraryInBundle()).string();
    const std::string unreadable =
        "ostrel-host: the bundle " + library + " cannot be read: Permission denied\n";
    const struct {
        const char* what;
        fs::path closed;       // made mode 0
        std::string byDefault; // the message as the default bundle
        std::string byOption;  // the message by --bundle with the bundle folder
    } cases[] = {
        {"the folder that holds the bundle", bundle.parent_path(),
         "ostrel-host: the bundle at " + bundle.string() +
             ", where ostrel-host looks for the one built or installed with it (" +
             OSTREL_BUNDLE_FROM_PROGRAM + " from its own folder, " + (root / "usr/bin").string() +
             "), cannot be reached: Permission denied\n",
         "ostrel-host: the bundle " + bundle.string() + " cannot be read: Permission denied\n"},
        {"the bundle's Contents folder", bundle / "Contents", unreadable, unreadable},
        {"the library", library, unreadable, unreadable},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(c.closed.c_str(), 0), 0) << c.what;
        const std::string answer = ostrel::test::RunUnprivileged([&] {
            std::string wrong;
            for (const bool byOption : {false, true}) {
                const ProgramRun run =
                    RunProgram(byOption ? std::vector<std::string>{program, "--bundle", bundle, "info"}
                                        : std::vector<std::string>{program, "info"});
                const std::string& expected = byOption ? c.byOption : c.byDefault;
                if (run.exitCode != 2 || run.out != expected) {
                    wrong += std::string(byOption ? "by --bundle" : "as the default") + ": exit code " +
                             std::to_string(run.exitCode) + "\n" + run.out + "where this was expected:\n" +
                             expected;
                }
            }
            return wrong;
        });
        EXPECT_EQ(answer, "") << c.what;
        chmod(c.closed.c_str(), fs::is_directory(c.closed) ? 0755 : 0644);
    }
}
