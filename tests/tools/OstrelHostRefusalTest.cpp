// ostrel-host's refusals say what is wrong: the bundle it loads, a bundle of another protocol, the reason a
// write failed, a missing output folder, a file that is no state, a file written that the run also reads
// or writes, an option the command does not take, "-" as a file, a WAV cut short, and input quoted with
// its control bytes escaped.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"
#include "support/CopyFiles.h"
#include "support/ElfFile.h"
#include "support/FolderEntries.h"
#include "support/ProcMounted.h"
#include "support/ProgramRun.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/CallShim.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::FolderEntries;
using ostrel::test::HostRun;
using ostrel::test::ReadWholeFile;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;
using ostrel::test::WriteWav;

// Runs ostrel-host over the tests' bundle, or over the one the arguments give with a --bundle of their
// own: a second --bundle would be refused as given twice.
HostRun Host(const std::string& arguments)
{
    if (arguments.find("--bundle ") != std::string::npos) {
        return ostrel::test::RunHostProgram(arguments);
    }
    return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments);
}

// Puts a short stereo input (in.wav) and a state of the tests' bundle (s.vstate) into the folder;
// false when the state could not be saved.
bool PutInputAndState(const TempDir& dir)
{
    WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 480, 0.25f));
    return Host("state save " + ShellQuoted(dir.File("s.vstate"))).exitCode == 0;
}

// This process works in another folder for a scope, so that the programs it starts do as well.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& folder) : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedFolder() { std::filesystem::current_path(mOld); }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

private:
    std::filesystem::path mOld;
};

// The lines of a run's output that hold the text.
std::vector<std::string> LinesWith(const std::string& out, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Whether every byte of the output is printable ASCII or a line end: the tool's own words are ASCII.
// The test's folder, whose name is the system's to choose (TMPDIR's), may be quoted as it is.
bool OnlyPrintableLines(std::string out, const std::string& folder)
{
    for (std::size_t at; (at = out.find(folder)) != std::string::npos;) {
        out.erase(at, folder.size());
    }
    return std::all_of(out.begin(), out.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '\n' || (byte >= 0x20 && byte < 0x7F);
    });
}
} // namespace

// A bundle is a regular file: a name without a slash is the one in the current folder (never one the
// system's library path finds), and a FIFO, which the loader would wait on for ever, a device or a
// missing file is bad input. Bytes that are no library of this machine's (a text, a 32-bit ELF file's
// start) are left to the loader, whose message says what is wrong with them, rather than called cut
// short. The same rules hold for OSTREL_BUNDLE.
TEST(OstrelHostRefusal, ABundleIsARegularFileFoundByItsPathOrInTheCurrentFolder)
{
    TempDir dir("bundle");
    const std::string libraryFolder = std::filesystem::path(OSTREL_TEST_BUNDLE).parent_path();
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", dir.File("fifo-link").c_str()), 0);
    std::ofstream(dir.File("notes.so")) << "notes";
    std::ofstream(dir.File("elf32.so"), std::ios::binary) << std::string("\x7f"
                                                                         "ELF\x01\x01\x01\x00",
                                                                         8);
    const struct {
        std::string given;
        std::string folder; // the folder ostrel-host runs in
        int exitCode;
        std::string output; // a line of the output
    } cases[] = {
        {"Ostrel.so", libraryFolder, 0, "type EFN2: Ostrel, 2 in + side-chain, 2 out"},
        {"libm.so.6", dir.Path(), 2, "ostrel-host: the bundle ./libm.so.6 does not exist"},
        {dir.File("none.so"), dir.Path(), 2,
         "ostrel-host: the bundle " + dir.File("none.so") + " does not exist"},
        {dir.File("fifo"), dir.Path(), 2,
         "ostrel-host: the bundle " + dir.File("fifo") + " is not a regular file"},
        {"fifo-link", dir.Path(), 2, "ostrel-host: the bundle ./fifo-link is not a regular file"},
        {"/dev/null", dir.Path(), 2, "ostrel-host: the bundle /dev/null is not a regular file"},
        {"notes.so", dir.Path(), 1,
         "ostrel-host: cannot load the bundle ./notes.so: ./notes.so: file too short"},
        {"elf32.so", dir.Path(), 1,
         "ostrel-host: cannot load the bundle ./elf32.so: ./elf32.so: file too short"},
        {"-", dir.Path(), 2,
         "ostrel-host: %W is \"-\": ostrel-host reads and writes files, not standard input or output "
         "(a file named - is given as ./-); nothing was written"},
    };
    constexpr int kTimeLimitSeconds = 30;
    for (const auto& c : cases) {
        const ScopedFolder folder(c.folder);
        const HostRun byOption = ostrel::test::RunHost(c.given, "info", true, kTimeLimitSeconds);
        HostRun byEnvironment;
        {
            const ostrel::test::ScopedEnv bundle("OSTREL_BUNDLE", c.given.c_str());
            byEnvironment = ostrel::test::RunHostProgram("info", true, kTimeLimitSeconds);
        }
        for (const HostRun* run : {&byOption, static_cast<const HostRun*>(&byEnvironment)}) {
            const std::string word = run == &byOption ? "--bundle" : "OSTREL_BUNDLE";
            const std::string how = run == &byOption ? "--bundle " : "OSTREL_BUNDLE=";
            std::string output = c.output;
            if (const std::size_t at = output.find("%W"); at != std::string::npos) {
                output.replace(at, 2, word);
            }
            EXPECT_EQ(run->exitCode, c.exitCode) << how << c.given << "\n" << run->out;
            EXPECT_NE(run->out.find(output + "\n"), std::string::npos) << how << c.given << "\n" << run->out;
        }
    }
}

// A bundle that speaks another host protocol, or reports none, is refused when it is loaded: exit 2,
// both versions named, and nothing written by any command.
TEST(OstrelHostRefusal, ABundleOfAnotherProtocolIsRefusedBeforeAnythingIsWritten)
{
    using namespace std::string_literals;
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::fclose), &libc), 0);
    const std::string own = std::to_string(OSTREL_HOST_PROTOCOL_VERSION);
    const struct {
        std::string bundle;
        std::string message; // the whole output
    } bundles[] = {
        {OSTREL_OTHER_PROTOCOL_BUNDLE,
         "ostrel-host: the bundle " + std::string(OSTREL_OTHER_PROTOCOL_BUNDLE) + " speaks host protocol " +
             std::to_string(OSTREL_OTHER_PROTOCOL) + "; this ostrel-host speaks " + own +
             ": use the ostrel-host built with that bundle"},
        {libc.dli_fname, "ostrel-host: " + std::string(libc.dli_fname) +
                             " reports no host protocol (it has no _PI_GetRoutineDescriptor); this "
                             "ostrel-host speaks " +
                             own + ": give it a bundle built with it"},
    };
    for (const auto& b : bundles) {
        TempDir dir("protocol");
        const std::string output = dir.File("out.wav");
        for (const std::string& command :
             {"render --test-signal " + ShellQuoted(output), "state save " + ShellQuoted(output), "info"s}) {
            const HostRun run = ostrel::test::RunHost(b.bundle, command);
            EXPECT_EQ(run.exitCode, 2) << b.bundle << " " << command << "\n" << run.out;
            EXPECT_EQ(run.out, b.message + "\n") << command;
            EXPECT_TRUE(FolderEntries(dir.Path()).empty()) << command;
        }
    }
}

// A write that fails names the system's reason, whichever writer it is: a file size limit, a folder
// the user may not write, and says that nothing was written, where no file was there before. Nothing is
// left beside it. (Another
// user's file in a sticky folder, whose rename the folder forbids, is refused before any write:
// OstrelHostForeignOutput.)
TEST(OstrelHostRefusal, AFailedWriteNamesTheSystemsReason)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, OSTREL_TEST_BUNDLE);
    TempDir dir("reasons");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    WriteWav(dir.File("long.wav"), 48000, 1, std::vector<float>(4800, 0.25f));
    WriteWav(dir.File("short.wav"), 48000, 1, std::vector<float>(8, 0.25f));
    for (const char* input : {"long.wav", "short.wav"}) {
        ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(dir.File(input))) << std::strerror(errno);
    }
    // A folder no one but root may write, its owner included, and anyone may pass through; its mode
    // set after it is made, which the umask would narrow.
    const std::string closed = dir.File("closed");
    ASSERT_EQ(mkdir(closed.c_str(), 0555), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);

    enum class Cause { kSizeLimit, kClosedFolder };
    const struct {
        const char* writer; // %T stands for the target
        Cause cause;
        const char* message; // before the target, then after it
        const char* reason;
    } cases[] = {
        {"render %D/long.wav %T", Cause::kSizeLimit, "could not write all of ",
         ": File too large; nothing was written"},
        {"render %D/short.wav %D/out.wav --state-out %T", Cause::kSizeLimit, "cannot write ",
         ": File too large; nothing was written"},
        {"state save %T", Cause::kSizeLimit, "cannot write ", ": File too large; nothing was written"},
        {"render %D/long.wav %T", Cause::kClosedFolder, "cannot write ",
         ": Permission denied; nothing was written"},
        {"render %D/short.wav %D/out.wav --state-out %T", Cause::kClosedFolder, "cannot write ",
         ": Permission denied; nothing was written"},
        {"state save %T", Cause::kClosedFolder, "cannot write ", ": Permission denied; nothing was written"},
    };
    for (const auto& c : cases) {
        const std::string folder = c.cause == Cause::kSizeLimit ? dir.File("limited") : closed;
        std::filesystem::create_directory(folder);
        const std::string target = folder + "/target.wav";
        std::string arguments = c.writer;
        arguments.replace(arguments.find("%T"), 2, ShellQuoted(target));
        for (std::size_t at; (at = arguments.find("%D")) != std::string::npos;) {
            arguments.replace(at, 2, ShellQuoted(dir.Path()));
        }
        const auto before = FolderEntries(folder);
        HostRun run;
        if (c.cause == Cause::kSizeLimit) {
            FileSizeLimit limit(300); // the short render fits, a state and the long render do not
            ASSERT_TRUE(limit.Active());
            run = Host(arguments);
        } else {
            const std::string answer = ostrel::test::RunUnprivileged([&] {
                const HostRun inner = ostrel::test::RunHostForUnprivileged(OSTREL_TEST_BUNDLE, arguments);
                return std::to_string(inner.exitCode) + "\n" + inner.out;
            });
            const std::size_t line = answer.find('\n');
            ASSERT_NE(line, std::string::npos) << answer;
            run.exitCode = std::stoi(answer.substr(0, line));
            run.out = answer.substr(line + 1);
        }
        const std::string expected = std::string("ostrel-host: ") + c.message + target + c.reason + "\n";
        EXPECT_EQ(run.exitCode, 1) << arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(expected), std::string::npos) << arguments << "\n" << run.out;
        EXPECT_EQ(FolderEntries(folder), before) << arguments;
        std::filesystem::remove(target);
        std::filesystem::remove(dir.File("out.wav"));
    }
}

// A missing output folder is bad input like any other: exit code 2 before anything is written, with
// the system's words for it, for every writer on the command line. So is a last name longer than the
// folder takes, which no write could ever make.
TEST(OstrelHostRefusal, AMissingOutputFolderIsBadInputAndNothingIsWritten)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("nofolder");
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    WriteWav(in, 48000, 1, std::vector<float>(480, 0.25f));
    ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("s.vstate"))).exitCode, 0);
    std::ofstream(dir.File("file")) << "a file, not a folder";
    const struct {
        std::string target;
        const char* reason;
    } targets[] = {
        {dir.File("nodir/x.wav"), "No such file or directory"},
        {dir.File("nodir/deeper/x.wav"), "No such file or directory"},
        {dir.File("file/x.wav"), "Not a directory"},
        // A name longer than a folder entry may be: the path cannot be followed, whatever the reason.
        {dir.File(std::string(NAME_MAX + 1, 'n') + "/x.wav"), "File name too long"},
        {dir.File(std::string(NAME_MAX + 1 - 4, 'n') + ".wav"), "File name too long"},
    };
    for (const auto& t : targets) {
        const std::string target = ShellQuoted(t.target);
        for (const std::string& arguments :
             {"render " + ShellQuoted(in) + " " + target,
              "render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --state-out " + target,
              "render --test-signal " + ShellQuoted(out) + " --rate 8000 --state-out " + target,
              "state save " + target, "state load " + ShellQuoted(dir.File("s.vstate")) + " --save " + target,
              "editor --screenshot " + target, "editor --dump " + target}) {
            const auto before = FolderEntries(dir.Path());
            const HostRun run = Host(arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
            EXPECT_EQ(run.out,
                      "ostrel-host: cannot write " + t.target + ": " + t.reason + "; nothing was written\n")
                << arguments;
            EXPECT_EQ(FolderEntries(dir.Path()), before) << arguments;
        }
    }
}

// A file that is no state at all is called so; another plug-in's state names its chunk id, whose
// bytes are escaped like every quoted input.
TEST(OstrelHostRefusal, AFileThatIsNoStateIsCalledSo)
{
    TempDir dir("nostate");
    WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 100, 0.25f));
    // Larger than any state may be.
    WriteWav(dir.File("song.wav"), 48000, 2, std::vector<float>(2 * 240000, 0.25f));
    std::ofstream(dir.File("notes.txt")) << std::string(200, 'n');
    ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("good.vstate"))).exitCode, 0);
    const std::string good = ReadWholeFile(dir.File("good.vstate"));
    auto withId = [&](const char(&text)[5]) {
        std::string bytes = good;
        const FourCC id = MakeFourCC(text);
        std::memcpy(bytes.data() + HostStateChunk::kChunkIdOffset, &id, sizeof id);
        return bytes;
    };
    std::ofstream(dir.File("other.vstate"), std::ios::binary) << withId("ABCD");
    std::ofstream(dir.File("odd.vstate"), std::ios::binary) << withId("\x01\x1b[m");
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"in.wav", " is not a state file"},
        {"song.wav", " is not a state file"},
        {"notes.txt", " is not a state file"},
        {"other.vstate", " holds the state of another plug-in (chunk id ABCD, not VMQ7)"},
        {"odd.vstate", " holds the state of another plug-in (chunk id \\x01\\x1b[m, not VMQ7)"},
    };
    for (const auto& c : cases) {
        for (const std::string& arguments : {"state load " + ShellQuoted(dir.File(c.file)),
                                             "render --test-signal " + ShellQuoted(dir.File("o.wav")) +
                                                 " --state-in " + ShellQuoted(dir.File(c.file))}) {
            const HostRun run = Host(arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
            EXPECT_EQ(run.out, "ostrel-host: " + dir.File(c.file) + c.message + "\n") << arguments;
            EXPECT_TRUE(OnlyPrintableLines(run.out, dir.Path())) << arguments;
        }
    }
}

// Every message that quotes input (an option, a command, a name, a value, a path, a file's header)
// escapes its control bytes, so that no input can move the terminal or fake a line of its own, and
// its characters that control rather than show (C1 controls, line separators, bidirectional
// overrides and isolates), so that no input can reorder the line it is quoted in.
TEST(OstrelHostRefusal, EveryQuotedInputHasItsControlBytesEscaped)
{
    const struct {
        std::string odd, shown;
    } texts[] = {
        {"a\x1b[31mb\nc", "a\\x1b[31mb\\x0ac"},
        {"a\xE2\x80\xAE"
         "b\xC2\x9B"
         "c\xE2\x81\xA6"
         "d\xE2\x80\xA8"
         "e",
         "a\\u202eb\\u009bc\\u2066d\\u2028e"},
    };
    for (const auto& [odd, shown] : texts) {
        TempDir dir("escape");
        const std::string in = dir.File("in.wav");
        WriteWav(in, 48000, 1, std::vector<float>(480, 0.25f));
        ASSERT_EQ(mkdir(dir.File(odd).c_str(), 0700), 0);
        // Cut short, so that its render warns about it.
        WriteWav(dir.File(odd + ".wav"), 48000, 1, std::vector<float>(4800, 0.25f));
        std::filesystem::resize_file(dir.File(odd + ".wav"), 200);
        const std::string q = ShellQuoted(odd), quotedPath = ShellQuoted(dir.File(odd)),
                          out = ShellQuoted(dir.File("out.wav"));
        const std::string render = "render " + ShellQuoted(in) + " " + out;
        const std::string cases[] = {
            "render -" + q,
            q,
            "info " + q,
            render + " --set " + "'" + odd + "=1'",
            render + " --set " + "'Mode=" + odd + "'",
            render + " --set " + "'Gain=" + odd + "'",
            render + " --preset " + q,
            render + " --preset-file " + quotedPath + "/none",
            render + " --type " + q,
            render + " --block " + q,
            render + " --rate " + q,
            "render " + quotedPath + "/none.wav " + out,
            "render " + ShellQuoted(in) + " " + quotedPath,
            "render " + ShellQuoted(in) + " " + quotedPath + "/missing/out.wav",
            render + " " + q,
            "state load " + quotedPath + "/none",
            "state save " + quotedPath,
            "render " + ShellQuoted(dir.File(odd + ".wav")) + " " + out,
            "render " + ShellQuoted(in) + " " + ShellQuoted(dir.File("out" + odd + ".wav")),
        };
        for (const std::string& arguments : cases) {
            const HostRun run = ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments);
            EXPECT_NE(run.out.find(shown), std::string::npos) << arguments << "\n" << run.out;
            EXPECT_TRUE(OnlyPrintableLines(run.out, dir.Path())) << arguments << "\n" << run.out;
        }
        std::filesystem::remove_all(dir.File(odd));
        const HostRun bundle = ostrel::test::RunHost(dir.File(odd), "info");
        EXPECT_EQ(bundle.out, "ostrel-host: the bundle " + dir.File(shown) + " does not exist\n");
    }
}

namespace {
// A file's bytes as a short text that differs when they do: a failure then prints no library whole.
// Read piece by piece into one buffer, as the folders looked at hold whole programs and libraries.
std::string FileDigest(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> piece(std::size_t(1) << 16);
    std::size_t size = 0, hash = 0;
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0) {
        const std::string_view bytes(piece.data(), std::size_t(in.gcount()));
        hash = hash * 1099511628211u ^ std::hash<std::string_view>()(bytes);
        size += bytes.size();
    }
    return std::to_string(size) + " bytes, hash " + std::to_string(hash);
}

// Every entry of a folder with what it holds: a file's bytes (FileDigest), a link's text, or that it
// is a folder.
std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const std::string& name : FolderEntries(folder)) {
        const std::filesystem::path path = folder + "/" + name;
        if (std::filesystem::is_symlink(path)) {
            contents[name] = "link to " + std::filesystem::read_symlink(path).string();
        } else if (std::filesystem::is_directory(path)) {
            contents[name] = "folder";
        } else {
            contents[name] = FileDigest(path.string());
        }
    }
    return contents;
}

// Replaces every %D with the folder, and every %L with a run of "." folders longer than the longest
// path the system takes in one call.
std::string InFolder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("%D")) != std::string::npos;) {
        text.replace(at, 2, folder);
    }
    std::string dots = ".";
    while (dots.size() <= PATH_MAX) {
        dots += "/.";
    }
    for (std::size_t at; (at = text.find("%L")) != std::string::npos;) {
        text.replace(at, 2, dots);
    }
    return text;
}
} // namespace

// A file that a run writes is never one it reads, nor another it writes: by the same name, another
// path, a link, a second (hard) name, or for files yet to be made the same name in the same folder;
// the bundle's library, by --bundle or OSTREL_BUNDLE, the running program's own file and the loader
// it was started through, if any, are files every run reads. The run is refused before anything is read or
// written, naming both words and the file, and every file stays as it was.
TEST(OstrelHostRefusal, AFileARunWritesIsNeverOneItReadsOrAnotherItWrites)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("same");
    // As the program finds its own file: every link resolved.
    const std::string d = std::filesystem::canonical(dir.Path());
    WriteWav(dir.File("v.wav"), 48000, 2, std::vector<float>(2 * 4800, 0.25f));
    WriteWav(dir.File("k.wav"), 48000, 1, std::vector<float>(4800, 0.5f));
    ASSERT_EQ(Host("render " + ShellQuoted(dir.File("v.wav")) + " " + ShellQuoted(dir.File("o.wav")) +
                   " --state-out " + ShellQuoted(dir.File("s.vstate")) + " --set Mode=b")
                  .exitCode,
              0);
    std::ofstream(dir.File("p.txt")) << "notes";
    std::ofstream(dir.File("script.txt")) << "ticks 1\n";
    ASSERT_EQ(symlink(dir.File("v.wav").c_str(), dir.File("link.wav").c_str()), 0);
    ASSERT_EQ(link(dir.File("v.wav").c_str(), dir.File("second.wav").c_str()), 0);
    ASSERT_EQ(symlink(d.c_str(), dir.File("alias").c_str()), 0);
    ASSERT_EQ(symlink("new.wav", dir.File("dangling.wav").c_str()), 0);
    // The library a run loads is a file it reads: a copy, so that a write onto it harms no other test.
    ASSERT_EQ(ostrel::test::CopyFiles(OSTREL_TEST_BUNDLE, dir.File("lib.so")), "");
    ASSERT_EQ(symlink("lib.so", dir.File("lib-link.so").c_str()), 0);
    ASSERT_EQ(link(dir.File("lib.so").c_str(), dir.File("lib-second.so").c_str()), 0);
    // The program a run is: a copy, run in the folder, so that a write onto it harms no other test;
    // and the dynamic loader it names, a copy as well, to start it through.
    ASSERT_EQ(ostrel::test::CopyFiles(OSTREL_HOST_PROGRAM, dir.File("ostrel-host")), "");
    ASSERT_EQ(symlink("ostrel-host", dir.File("host-link.wav").c_str()), 0);
    ASSERT_EQ(link(dir.File("ostrel-host").c_str(), dir.File("host-second").c_str()), 0);
    // The loader's own file, not the link the program names it by (/lib64/ld-linux-x86-64.so.2).
    const std::string loader =
        std::filesystem::canonical(ostrel::test::ReadElfFile(OSTREL_HOST_PROGRAM).interpreter);
    ASSERT_EQ(ostrel::test::CopyFiles(loader, dir.File("ld.so")), "");
    // Which program a row runs: the build's, or the copy in the folder, started by its name or through
    // the copy of the loader (ld.so PROGRAM).
    enum class Program { kBuilt, kCopy, kCopyThroughLoader };
    constexpr Program kCopy = Program::kCopy;
    constexpr Program kThroughLoader = Program::kCopyThroughLoader;
    const struct {
        const char* arguments;
        const char* message;               // before "; nothing was written"
        const char* environment = nullptr; // OSTREL_BUNDLE, for a run without --bundle; nullptr: --bundle
        Program program = Program::kBuilt;
    } cases[] = {
        {"render %D/v.wav %D/o.wav --state-out %D/v.wav", "--state-out and IN name the same file (%D/v.wav)"},
        {"render %D/v.wav %D/o.wav --state-out %D/o.wav",
         "--state-out and OUT name the same file (%D/o.wav)"},
        {"render %D/v.wav %D/k.wav --sidechain %D/k.wav",
         "OUT and --sidechain name the same file (%D/k.wav)"},
        {"render %D/v.wav %D/o.wav --state-in %D/o.wav", "OUT and --state-in name the same file (%D/o.wav)"},
        {"render %D/v.wav %D/o.wav --preset-file %D/o.wav",
         "OUT and --preset-file name the same file (%D/o.wav)"},
        {"render %D/v.wav %D/v.wav", "OUT and IN name the same file (%D/v.wav)"},
        {"render %D/v.wav %D/./v.wav", "OUT (%D/./v.wav) and IN (%D/v.wav) name the same file"},
        {"render %D/v.wav %D/alias/v.wav", "OUT (%D/alias/v.wav) and IN (%D/v.wav) name the same file"},
        // Too long for the system to take whole, but not for the writer's walk of it.
        {"render %D/v.wav %D/%L/v.wav", "OUT (%D/%L/v.wav) and IN (%D/v.wav) name the same file"},
        {"render %D/v.wav %D/link.wav", "OUT (%D/link.wav) and IN (%D/v.wav) name the same file"},
        {"render %D/link.wav %D/v.wav", "OUT (%D/v.wav) and IN (%D/link.wav) name the same file"},
        {"render %D/v.wav %D/second.wav", "OUT (%D/second.wav) and IN (%D/v.wav) name the same file"},
        {"render %D/second.wav %D/link.wav", "OUT (%D/link.wav) and IN (%D/second.wav) name the same file"},
        {"render %D/v.wav %D/o.wav --state-out %D/link.wav",
         "--state-out (%D/link.wav) and IN (%D/v.wav) name the same file"},
        // Two files yet to be made.
        {"render --test-signal %D/new.wav --state-out %D/new.wav",
         "--state-out and OUT name the same file (%D/new.wav)"},
        {"render --test-signal %D/new.wav --state-out %D/alias/new.wav",
         "--state-out (%D/alias/new.wav) and OUT (%D/new.wav) name the same file"},
        {"render --test-signal %D/new.wav --state-out %D/dangling.wav",
         "--state-out (%D/dangling.wav) and OUT (%D/new.wav) name the same file"},
        {"state save %D/p.txt --preset-file %D/p.txt", "F and --preset-file name the same file (%D/p.txt)"},
        {"state save %D/s.vstate --preset-file %D/s.vstate",
         "F and --preset-file name the same file (%D/s.vstate)"},
        {"editor --input %D/v.wav --screenshot %D/v.wav",
         "--screenshot and --input name the same file (%D/v.wav)"},
        {"editor --input %D/v.wav --dump %D/link.wav",
         "--dump (%D/link.wav) and --input (%D/v.wav) name the same file"},
        {"editor --script %D/script.txt --screenshot %D/script.txt",
         "--screenshot and --script name the same file (%D/script.txt)"},
        {"editor --script %D/script.txt --dump %D/script.txt",
         "--dump and --script name the same file (%D/script.txt)"},
        {"editor --state-in %D/s.vstate --dump %D/s.vstate",
         "--dump and --state-in name the same file (%D/s.vstate)"},
        {"editor --preset-file %D/p.txt --screenshot %D/p.txt",
         "--screenshot and --preset-file name the same file (%D/p.txt)"},
        {"editor --screenshot %D/new.png --dump %D/new.png",
         "--dump and --screenshot name the same file (%D/new.png)"},
        {"render %D/v.wav %D/lib.so --bundle %D/lib.so", "OUT and --bundle name the same file (%D/lib.so)"},
        {"render %D/v.wav %D/lib-link.so --bundle %D/lib.so",
         "OUT (%D/lib-link.so) and --bundle (%D/lib.so) name the same file"},
        {"render %D/v.wav %D/o.wav --state-out %D/lib-second.so --bundle %D/lib.so",
         "--state-out (%D/lib-second.so) and --bundle (%D/lib.so) name the same file"},
        {"state save %D/lib.so --bundle %D/lib-link.so",
         "F (%D/lib.so) and --bundle (%D/lib-link.so) name the same file"},
        {"state load %D/s.vstate --save %D/lib.so --bundle %D/lib.so",
         "--save and --bundle name the same file (%D/lib.so)"},
        {"editor --screenshot %D/lib.so --bundle %D/lib.so",
         "--screenshot and --bundle name the same file (%D/lib.so)"},
        {"render %D/v.wav %D/lib.so", "OUT and OSTREL_BUNDLE name the same file (%D/lib.so)", "%D/lib.so"},
        {"state save %D/lib-second.so",
         "F (%D/lib-second.so) and OSTREL_BUNDLE (%D/lib.so) name the same file", "%D/lib.so"},
        {"render %D/v.wav %D/o.wav --state-out /proc/self/exe",
         "--state-out (/proc/self/exe) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr,
         kCopy},
        {"render %D/v.wav host-link.wav",
         "OUT (host-link.wav) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr, kCopy},
        {"state save ostrel-host",
         "F (ostrel-host) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr, kCopy},
        {"state load %D/s.vstate --save %D/host-second",
         "--save (%D/host-second) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr,
         kCopy},
        {"editor --screenshot /proc/self/exe",
         "--screenshot (/proc/self/exe) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr,
         kCopy},
        {"editor --dump ./ostrel-host",
         "--dump (./ostrel-host) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr, kCopy},
        // Through the loader, /proc/self/exe is the loader: the program is the file it was asked to run.
        {"render %D/v.wav %D/o.wav --state-out ostrel-host",
         "--state-out (ostrel-host) and ostrel-host itself (%D/ostrel-host) name the same file", nullptr,
         kThroughLoader},
        {"state save ld.so",
         "F (ld.so) and the loader that started ostrel-host (%D/ld.so) name the same file", nullptr,
         kThroughLoader},
    };
    const auto before = FolderContents(d);
    ostrel::test::RowsThroughProc rows;
    for (const auto& c : cases) {
        if (rows.LeaveOut(c.arguments, std::strstr(c.arguments, "/proc/") != nullptr)) {
            continue;
        }
        const std::string arguments = InFolder(c.arguments, ShellQuoted(d));
        HostRun run;
        if (c.program != Program::kBuilt) {
            std::vector<std::string> words = {dir.File("ostrel-host"), "--bundle", OSTREL_TEST_BUNDLE};
            if (c.program == Program::kCopyThroughLoader) {
                words.insert(words.begin(), dir.File("ld.so"));
            }
            std::istringstream split(c.arguments);
            for (std::string word; split >> word;) {
                words.push_back(InFolder(word, d));
            }
            run = ostrel::test::RunProgram(words, d);
        } else if (c.environment) {
            const ostrel::test::ScopedEnv bundle("OSTREL_BUNDLE", InFolder(c.environment, d).c_str());
            run = ostrel::test::RunHostProgram(arguments);
        } else {
            run = Host(arguments);
        }
        EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
        EXPECT_EQ(run.out, "ostrel-host: " + InFolder(c.message, d) + "; nothing was written\n") << arguments;
        EXPECT_EQ(FolderContents(d), before) << arguments;
    }
    OSTREL_SKIP_IF_ROWS_LEFT_OUT(rows);
}

// Each option goes with the commands that use it; any other command refuses it, naming the option and
// its commands, before it reads or writes anything and before it looks at the option's value (here
// one it would refuse, ""), so that a slip (a --scale for render, a --bypass for state save) never
// passes unnoticed.
TEST(OstrelHostRefusal, ACommandRefusesAnOptionItDoesNotTake)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("untaken");
    const std::string d = dir.Path();
    ASSERT_TRUE(PutInputAndState(dir));
    const char* const settings = "render, editor and state save";
    const struct {
        const char* option; // with its value
        const char* takers;
    } options[] = {
        {"--json", "controls"},
        {"--test-signal", "render"},
        {"--bypass", "render"},
        {"--own-window", "editor"},
        {"--state-in %D/s.vstate", settings},
        {"--preset ''", settings},
        {"--preset-file %D/p.vlp", settings},
        {"--set ''", settings},
        {"--type ''", "render"},
        {"--sidechain %D/in.wav", "render"},
        {"--block ''", "render"},
        {"--rate ''", "render"},
        {"--state-out %D/new.vstate", "render"},
        {"--save %D/new.vstate", "state load"},
        {"--scale ''", "editor"},
        {"--input %D/in.wav", "editor"},
        {"--script %D/script.txt", "editor"},
        {"--screenshot %D/new.png", "editor"},
        {"--dump %D/new.json", "editor"},
    };
    const struct {
        const char* name;
        const char* line;
    } commands[] = {
        {"info", "info"},
        {"controls", "controls"},
        {"render", "render %D/in.wav %D/o.wav"},
        {"editor", "editor"},
        {"state save", "state save %D/new.vstate"},
        {"state load", "state load %D/s.vstate"},
    };
    const auto before = FolderContents(d);
    for (const auto& o : options) {
        const std::string option = o.option;
        const std::string name = option.substr(0, option.find(' '));
        for (const auto& c : commands) {
            if (std::string(o.takers).find(c.name) != std::string::npos) {
                continue;
            }
            const std::string arguments = InFolder(std::string(c.line) + " " + option, ShellQuoted(d));
            const HostRun run = Host(arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
            EXPECT_EQ(run.out, "ostrel-host: " + std::string(c.name) + " does not take " + name +
                                   "; it goes with " + o.takers + " (see ostrel-host --help)\n")
                << arguments;
        }
    }
    EXPECT_EQ(FolderContents(d), before);
}

// An option that holds one value is refused when it is given twice, naming it and both values, before
// anything is read or written: the later value would quietly win ("--state-out a --state-out b" would
// write b alone), also where other options and words stand between the two. --set is the one that
// repeats, each one more setting.
TEST(OstrelHostRefusal, ASingleValuedOptionGivenTwiceIsRefused)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("twice");
    const std::string d = dir.Path();
    ASSERT_TRUE(PutInputAndState(dir));
    std::ofstream(dir.File("script.txt")) << "ticks 1\n";
    const std::string render = "render %D/in.wav %D/o.wav";
    const struct {
        const char* command;
        const char* option;
        const char* first;
        const char* second;
        const char* between = ""; // other words between the two
    } cases[] = {
        {"info", "--bundle", "%D/one.so", "%D/other.so"},
        {render.c_str(), "--state-in", "%D/s.vstate", "%D/s.vstate"},
        {"state save %D/n.vstate", "--preset", "a", "b"},
        {"state save %D/n.vstate", "--preset-file", "%D/a.vlp", "%D/b.vlp"},
        {render.c_str(), "--type", "stereo", "stereo"},
        {render.c_str(), "--sidechain", "%D/in.wav", "%D/in.wav"},
        {render.c_str(), "--block", "64", "128"},
        {"render --test-signal %D/o.wav", "--rate", "44100", "48000"},
        {render.c_str(), "--state-out", "%D/a.vstate", "%D/b.vstate"},
        {"state load %D/s.vstate", "--save", "%D/a.vstate", "%D/b.vstate"},
        {"editor", "--scale", "100", "150"},
        {"editor", "--input", "%D/in.wav", "%D/in.wav"},
        {"editor", "--script", "%D/script.txt", "%D/script.txt"},
        {"editor", "--screenshot", "%D/a.png", "%D/b.png"},
        {"editor", "--dump", "%D/a.json", "%D/b.json"},
        {render.c_str(), "--block", "64", "128", "--bypass"},
        {"render %D/in.wav", "--state-out", "%D/a.vstate", "%D/b.vstate", "--set Mode=b %D/o.wav --block 64"},
        {"editor", "--scale", "100", "150", "--own-window --script %D/script.txt --set Mode=b"},
    };
    const auto before = FolderContents(d);
    // Each value one word, whatever the folder's name.
    const auto word = [&](const char* value) { return ShellQuoted(InFolder(value, d)); };
    for (const auto& c : cases) {
        const std::string arguments = InFolder(c.command, ShellQuoted(d)) + " " + c.option + " " +
                                      word(c.first) + " " + InFolder(c.between, ShellQuoted(d)) + " " +
                                      c.option + " " + word(c.second);
        const HostRun run = Host(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
        EXPECT_EQ(run.out,
                  InFolder("ostrel-host: " + std::string(c.option) + " is given twice (\"" + c.first +
                               "\" and \"" + c.second + "\"): it takes one value; nothing was written\n",
                           d))
            << arguments;
        EXPECT_EQ(FolderContents(d), before) << arguments;
    }
    const HostRun settings =
        Host("state save " + ShellQuoted(dir.File("n.vstate")) + " --set Mode=b --set Stages=3");
    ASSERT_EQ(settings.exitCode, 0) << settings.out;
    EXPECT_EQ(Host("state load " + ShellQuoted(dir.File("n.vstate"))).out, "Mode = b\nStages = 3\n");
}

namespace {
// Runs ostrel-host over the tests' bundle with the words, one standard stream (0, 1 or 2) closed (-1:
// none) and the others open: input from /dev/null, output into the file output (the folder's "output"
// where none is given) and error into the folder's "errors". Its exit code, and what it wrote on
// standard error (nothing when that was the stream closed).
HostRun RunWithStreamClosed(int closed, std::vector<std::string> words, const std::string& folder,
                            const std::string& output = "")
{
    words.insert(words.begin(), {OSTREL_HOST_PROGRAM, "--bundle", OSTREL_TEST_BUNDLE});
    std::vector<char*> argv = ostrel::test::ArgumentVector(words);
    const std::string files[] = {"/dev/null", output.empty() ? folder + "/output" : output,
                                 folder + "/errors"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd) {
        if (fd == closed) {
            posix_spawn_file_actions_addclose(&actions, fd);
        } else {
            posix_spawn_file_actions_addopen(&actions, fd, files[fd].c_str(),
                                             fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
    }
    HostRun run;
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = closed == 2 ? "" : ReadWholeFile(folder + "/errors");
    return run;
}
} // namespace

// A standard stream that ostrel-host was started without names no file, whatever path leads to it
// (/dev/stdout, /dev/fd/1, /proc/self/fd/1, a link to one of them): the run is refused before anything
// is read or written, saying that the stream is closed, where the path would otherwise lead to
// whatever the run opened first under its number, a folder it holds among them.
TEST(OstrelHostRefusal, AClosedStandardStreamIsNoFile)
{
    OSTREL_NEED_PROC();
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("closed"), logs("logs");
    const std::string d = dir.Path();
    WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 480, 0.25f));
    ASSERT_EQ(symlink("/dev/stdout", dir.File("out-link").c_str()), 0);
    const struct {
        int closed;
        std::vector<std::string> words;
        std::string message; // "" where standard error is the stream closed
    } cases[] = {
        {1, {"state", "save", "/dev/stdout"}, "cannot write /dev/stdout: standard output is closed"},
        {1,
         {"render", d + "/in.wav", d + "/o.wav", "--state-out", "/dev/stdout"},
         "cannot write /dev/stdout: standard output is closed"},
        {1,
         {"render", d + "/in.wav", "/proc/self/fd/1"},
         "cannot write /proc/self/fd/1: standard output is closed"},
        {1, {"state", "save", d + "/out-link"}, "cannot write " + d + "/out-link: standard output is closed"},
        {1, {"editor", "--dump", "/dev/fd/1"}, "cannot write /dev/fd/1: standard output is closed"},
        {0, {"render", "/dev/stdin", d + "/o.wav"}, "cannot read /dev/stdin: standard input is closed"},
        {2, {"state", "save", "/dev/stderr"}, ""},
    };
    const auto before = FolderContents(d);
    for (const auto& c : cases) {
        const HostRun run = RunWithStreamClosed(c.closed, c.words, logs.Path());
        const std::string shown = c.words[0] + " ... " + c.words.back();
        EXPECT_EQ(run.exitCode, 2) << shown << "\n" << run.out;
        EXPECT_EQ(run.out, c.message.empty() ? "" : "ostrel-host: " + c.message + "; nothing was written\n")
            << shown;
        EXPECT_EQ(FolderContents(d), before) << shown;
    }
}

// Standard output is what info, controls, state load, --version and --help make, and what tells of a
// render: a write to it that fails (/dev/full, as a full disk) ends the run with exit code 1 and the
// system's reason, whatever the command, where it ended with 0 and the output cut short. A run that
// failed already keeps its own code and message, and a standard output closed at the start is no
// failure, also where nothing could stand in for it (the shim's no-stand-in).
TEST(OstrelHostRefusal, AFailedWriteToStandardOutputFailsTheRun)
{
    TempDir dir("full"), logs("logs");
    const std::string state = dir.File("s.vstate"), out = dir.File("o.wav"), again = dir.File("again.vstate");
    ASSERT_EQ(Host("state save " + ShellQuoted(state) + " --set Mode=b").exitCode, 0);
    const std::string failed = "ostrel-host: cannot write standard output: No space left on device\n";
    const std::vector<std::string> render = {"render", "--test-signal", "--rate", "8000", out};
    const struct {
        std::vector<std::string> words;
        const char* shimCase; // "" for none
        int closed;           // -1, or standard output closed at the start
        rlim_t sizeLimit;     // of the files written, where a state written fails (0: none)
        int exitCode;
        std::string errors;
    } cases[] = {
        {{"info"}, "", -1, 0, 1, failed},
        {{"controls"}, "", -1, 0, 1, failed},
        {{"controls", "--json"}, "", -1, 0, 1, failed},
        {{"state", "load", state}, "", -1, 0, 1, failed},
        {{"--version"}, "", -1, 0, 1, failed},
        {{"--help"}, "", -1, 0, 1, failed},
        {render, "", -1, 0, 1, failed},
        // The parameters listed, then the state's write fails: its message is the one.
        {{"state", "load", state, "--save", again},
         "",
         -1,
         300,
         1,
         "ostrel-host: cannot write " + again + ": File too large; nothing was written\n"},
        {{"controls", "--json"}, "no-stand-in", 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        HostRun run;
        {
            const std::unique_ptr<ostrel::test::CallShim> shim =
                *c.shimCase ? std::make_unique<ostrel::test::CallShim>(c.shimCase, "o.wav") : nullptr;
            const std::unique_ptr<FileSizeLimit> limit =
                c.sizeLimit ? std::make_unique<FileSizeLimit>(c.sizeLimit) : nullptr;
            run = RunWithStreamClosed(c.closed, c.words, logs.Path(), "/dev/full");
        }
        const std::string shown =
            c.words[0] + " ... " + c.words.back() + (*c.shimCase ? ", " : "") + c.shimCase;
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << "\n" << run.out;
        EXPECT_EQ(run.out, c.errors) << shown;
    }
    // The render itself succeeded: its output is in place, whole.
    int channels = 0;
    EXPECT_EQ(ostrel::test::ReadWav(out, &channels).size(), 2u * 4 * 8000);
}

// Where no anonymous file can stand in for a standard stream that ostrel-host was started without (the
// system makes none, or it cannot be put on the stream's number), /dev/null does: no file the run opens
// takes the stream's number (the call shim names any that does), so that a render writes its output
// and state whole and its summary goes nowhere, and /dev/stdout leads to that device.
TEST(OstrelHostRefusal, AClosedStandardStreamIsHeldByDevNullWhereNoAnonymousFileCanBe)
{
    TempDir dir("stand-in"), logs("logs");
    const std::string in = dir.File("in.wav"), out = dir.File("o.wav"), state = dir.File("s.vstate");
    WriteWav(in, 48000, 2, std::vector<float>(2 * 480, 0.25f));
    const std::vector<std::string> render = {"render", in, out, "--state-out", state};
    const struct {
        const char* shimCase;
        int closed;
        std::vector<std::string> words;
        std::string errors;
    } cases[] = {
        {"memfd-fails", 1, render, ""},
        {"memfd-fails", 0, render, ""},
        {"dup3-fails", 1, render, ""},
        {"dup3-fails", 0, render, ""},
        {"memfd-fails",
         1,
         {"state", "save", "/dev/stdout"},
         "ostrel-host: /dev/stdout leads to /dev/null, a character device, not a file; nothing was "
         "written\n"},
    };
    for (const auto& c : cases) {
        HostRun run;
        {
            const ostrel::test::CallShim shim(c.shimCase, "o.wav");
            run = RunWithStreamClosed(c.closed, c.words, logs.Path());
        }
        const std::string shown = std::string(c.shimCase) + ", " + std::to_string(c.closed) +
                                  " closed: " + c.words[0] + " " + c.words.back();
        EXPECT_EQ(run.exitCode, c.errors.empty() ? 0 : 2) << shown << "\n" << run.out;
        EXPECT_EQ(run.out, c.errors) << shown;
        if (c.words == render) {
            int channels = 0;
            EXPECT_EQ(ostrel::test::ReadWav(out, &channels).size(), 2u * 480) << shown;
            EXPECT_EQ(Host("state load " + ShellQuoted(state)).exitCode, 0) << shown;
        }
        std::filesystem::remove(out);
        std::filesystem::remove(state);
    }
}

// An empty value is refused naming its option, whatever the option, and so is an empty IN, OUT or F,
// naming its word, and an empty OSTREL_BUNDLE. Each is most likely a variable that a script left unset
// ("--state-out $STATE"), which is not the option left out: taken so, the run would write nothing,
// apply no setting or leave the editor waiting for a user. Nothing is written.
TEST(OstrelHostRefusal, AnEmptyValueIsRefusedNamingItsOptionOrWord)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("empty");
    const std::string d = dir.Path();
    WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 480, 0.25f));
    const std::string render = "render %D/in.wav %D/o.wav ";
    const std::string option = " needs a value, not an empty one";
    const std::string noFile = " is \"\", which names no file; nothing was written";
    const struct {
        std::string arguments;
        std::string firstLine;    // after "ostrel-host: "
        bool environment = false; // run with OSTREL_BUNDLE set and empty, without --bundle
    } cases[] = {
        {render + "--state-out ''", "option --state-out" + option},
        {render + "--preset ''", "option --preset" + option},
        {render + "--block ''", "option --block" + option},
        {render + "--type ''", "option --type" + option},
        {"state save %D/s.vstate --set ''", "option --set" + option},
        {"editor --scale ''", "option --scale" + option},
        {"editor --script ''", "option --script" + option},
        {"info --bundle ''", "option --bundle" + option},
        {"render '' %D/o.wav", "IN" + noFile},
        {"render %D/in.wav ''", "OUT" + noFile},
        {"state save ''", "F" + noFile},
        {"info",
         "OSTREL_BUNDLE is empty: set it to the bundle, or unset it for the bundle built with ostrel-host",
         true},
    };
    const auto before = FolderContents(d);
    for (const auto& c : cases) {
        const std::string arguments = InFolder(c.arguments, ShellQuoted(d));
        HostRun run;
        if (c.environment) {
            const ostrel::test::ScopedEnv bundle("OSTREL_BUNDLE", "");
            run = ostrel::test::RunHostProgram(arguments);
        } else {
            run = Host(arguments);
        }
        EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "ostrel-host: " + c.firstLine) << arguments;
        EXPECT_EQ(FolderContents(d), before) << arguments;
    }
}

// "-" names no file: ostrel-host never reads standard input or writes standard output, so it refuses
// "-" as any file, before it reads or writes one; a file of that name is reached as ./-. An option's
// file that begins with "-" is refused as well: it is an option whose own value was left out
// ("--state-out --bypass" would lose the bypass to a state file named so), and a file so named is
// reached as ./--bypass.
TEST(OstrelHostRefusal, ADashIsNoFileNameAndAFileNamedSoIsReachedAsDotSlashDash)
{
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    TempDir dir("dash");
    const std::string d = dir.Path();
    WriteWav(dir.File("-"), 48000, 2, std::vector<float>(2 * 480, 0.25f));
    ASSERT_TRUE(PutInputAndState(dir));
    const ScopedFolder folder(d);
    const struct {
        const char* arguments; // %F stands for the file
        const char* word;
        const char* optionLike = nullptr; // a second file to try, one that begins with "-"
    } cases[] = {
        {"render %F o.wav", "IN"},
        {"render in.wav %F", "OUT"},
        {"render --test-signal %F", "OUT"},
        {"render in.wav o.wav --sidechain %F", "--sidechain"},
        {"render in.wav o.wav --state-in %F", "--state-in"},
        {"render in.wav o.wav --preset-file %F", "--preset-file"},
        {"render in.wav o.wav --state-out %F", "--state-out", "--bypass"},
        {"state save %F", "F"},
        {"state load %F", "F"},
        {"state load s.vstate --save %F", "--save"},
        {"editor --input %F", "--input"},
        {"editor --script %F", "--script", "--"},
        {"editor --screenshot %F", "--screenshot"},
        {"editor --dump %F", "--dump"},
        {"info --bundle %F", "--bundle", "--json"},
    };
    const auto before = FolderContents(d);
    for (const auto& c : cases) {
        std::vector<std::string> files = {"-"};
        if (c.optionLike) {
            files.push_back(c.optionLike);
        }
        for (const std::string& file : files) {
            std::string arguments = c.arguments;
            arguments.replace(arguments.find("%F"), 2, file);
            const HostRun run = Host(arguments);
            const std::string why =
                file == "-" ? " is \"-\": ostrel-host reads and writes files, not standard input or output "
                              "(a file named - is given as ./-)"
                            : " is \"" + file +
                                  "\", which begins with \"-\" as an option does: a file so named "
                                  "is given as ./" +
                                  file;
            EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
            EXPECT_EQ(run.out, "ostrel-host: " + std::string(c.word) + why + "; nothing was written\n")
                << arguments;
            EXPECT_EQ(FolderContents(d), before) << arguments;
        }
    }
    const HostRun dotSlash = Host("render ./- o.wav --state-out ./--bypass --bypass");
    EXPECT_EQ(dotSlash.exitCode, 0) << dotSlash.out;
    EXPECT_NE(dotSlash.out.find(", bypassed"), std::string::npos) << dotSlash.out;
    EXPECT_EQ(FileDigest(dir.File("-")), before.at("-"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("o.wav")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("--bypass")));
}

// A file written goes where the check of the run's files found it. Here a folder of the outputs'
// path is replaced, once the check is done and as the input is opened, by a link to the input's own
// folder: a write that followed the path again would replace the input (the output has its name) and
// put the run's other outputs beside it. Every writer of the host is a row: the render's output and
// state, and the editor's screenshot and dump, which the plug-in writes.
TEST(OstrelHostRefusal, AFileIsWrittenWhereTheCheckFoundItWhateverBecomesOfItsFolders)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    const struct {
        const char* command; // the files: %I the input, %D the folder replaced, %S a script
        std::vector<std::string> written;
    } cases[] = {
        {"render %I %D/in.wav --state-out %D/s.state", {"in.wav", "s.state"}},
        {"editor --input %I --script %S --screenshot %D/in.wav.png --dump %D/in.wav.json",
         {"in.wav.json", "in.wav.png"}},
    };
    for (const auto& c : cases) {
        TempDir dir("once");
        const std::string own = dir.File("own"), folder = dir.File("d"), in = own + "/in.wav";
        ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        WriteWav(in, 48000, 2, std::vector<float>(2 * 480, 0.25f));
        std::ofstream(dir.File("script.txt")) << "ticks 1\n";
        const std::string before = ReadWholeFile(in);
        std::string command = c.command;
        for (const auto& [mark, path] :
             {std::pair{"%I", in}, {"%D", folder}, {"%S", dir.File("script.txt")}}) {
            for (std::size_t at; (at = command.find(mark)) != std::string::npos;) {
                command.replace(at, 2, ShellQuoted(path));
            }
        }
        HostRun run;
        {
            const ostrel::test::ScopedEnv replaced("OSTREL_SHIM_FOLDER", folder.c_str());
            const ostrel::test::ScopedEnv linkTo("OSTREL_SHIM_LINK_TO", own.c_str());
            const ostrel::test::CallShim shim("swap-folder-at-open", "in.wav");
            run = ostrel::test::RunHost(OSTREL_TEST_BUNDLE, command);
        }
        EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.out;
        EXPECT_TRUE(ReadWholeFile(in) == before) << command << ": the input was replaced";
        EXPECT_EQ(FolderEntries(own), std::vector<std::string>{"in.wav"}) << command;
        EXPECT_EQ(FolderEntries(folder + ".checked"), c.written) << command;
    }
}

// The one pair of a file read and written that is allowed is a state updated in place; one file read
// twice (an input that is also the side-chain) is no danger either.
TEST(OstrelHostRefusal, AStateUpdatedInPlaceAndAFileReadTwiceAreAllowed)
{
    TempDir dir("inplace");
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav"), state = dir.File("s.vstate");
    WriteWav(in, 48000, 2, std::vector<float>(2 * 4800, 0.25f));
    const std::string files = ShellQuoted(in) + " " + ShellQuoted(out), stateWord = ShellQuoted(state);
    ASSERT_EQ(Host("state save " + stateWord + " --set Mode=b").exitCode, 0);
    const struct {
        std::string arguments;
        std::string listed; // what state load lists afterwards
    } cases[] = {
        {"render " + files + " --state-in " + stateWord + " --state-out " + stateWord + " --set Stages=3",
         "Mode = b\nStages = 3\n"},
        {"state save " + stateWord + " --state-in " + stateWord + " --set Mode=c", "Mode = c\nStages = 3\n"},
        {"state load " + stateWord + " --save " + stateWord, "Mode = c\nStages = 3\n"},
        {"render " + files + " --sidechain " + ShellQuoted(in), "Mode = c\nStages = 3\n"},
    };
    for (const auto& c : cases) {
        const HostRun run = Host(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out;
        EXPECT_EQ(Host("state load " + stateWord).out, c.listed) << c.arguments;
    }
}

// A WAV file cut short (its header declares more than it holds) renders what it holds, as other
// audio tools do, with one warning on standard error; a whole file gives none.
TEST(OstrelHostRefusal, AWavCutShortRendersWhatItHoldsWithOneWarning)
{
    TempDir dir("short");
    constexpr int kFrames = 48000, kKept = 3;
    const struct {
        const char* name;
        int format;
        int sampleBytes;
        bool cut;
    } cases[] = {
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, true},
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},
        {"pcm24x.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3, true},
        {"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 4, true},
        {"whole.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, false},
        {"whole-rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 4, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = c.format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << c.name << ": " << sf_strerror(nullptr);
        const std::vector<float> samples(2 * kFrames, 0.25f);
        ASSERT_EQ(sf_writef_float(file, samples.data(), kFrames), kFrames);
        sf_close(file);
        if (c.cut) {
            const std::size_t data = ReadWholeFile(path).find("data");
            ASSERT_NE(data, std::string::npos) << c.name;
            std::filesystem::resize_file(path, data + 8 + std::size_t(kKept * 2 * c.sampleBytes));
        }
        const HostRun run = Host("render " + ShellQuoted(path) + " " + ShellQuoted(dir.File("out.wav")));
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        const auto warnings = LinesWith(run.out, "warning");
        int channels = 0;
        const auto output = ostrel::test::ReadWav(dir.File("out.wav"), &channels);
        if (c.cut) {
            ASSERT_EQ(warnings.size(), 1u) << c.name << "\n" << run.out;
            EXPECT_EQ(warnings[0], "ostrel-host: warning: " + path +
                                       " holds fewer frames than its header declares (3 of 48000; cut "
                                       "short?); only those were rendered")
                << c.name;
            EXPECT_EQ(output.size(), std::size_t(2 * kKept)) << c.name;
        } else {
            EXPECT_TRUE(warnings.empty()) << c.name << "\n" << run.out;
            EXPECT_EQ(output.size(), std::size_t(2 * kFrames)) << c.name;
        }
    }
}

// The editor's refusals and writes say what is wrong as the other commands do: a script line quoting
// a control byte escapes it, and a screenshot or dump that cannot be written names the reason and
// what became of the file there.
TEST(OstrelHostRefusal, TheEditorSaysWhatIsWrongAsTheOtherCommandsDo)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    TempDir dir("editor");
    const std::string script = dir.File("script.txt"), target = dir.File("target");
    constexpr int kTimeLimitSeconds = 60;
    auto run = [&](const std::string& lines, const std::string& options) {
        std::ofstream(script, std::ios::trunc) << lines;
        return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, "editor --script " + ShellQuoted(script) + options,
                                     true, kTimeLimitSeconds);
    };
    const HostRun odd = run("ticks 1\nfrobnicate\x1b[2J\n", "");
    EXPECT_EQ(odd.exitCode, 2) << odd.out;
    EXPECT_NE(odd.out.find("line 2: unknown command frobnicate\\x1b[2J (the commands are"), std::string::npos)
        << odd.out;
    EXPECT_TRUE(OnlyPrintableLines(odd.out, dir.Path())) << odd.out;

    const struct {
        std::string lines, options, message;
        bool earlier = false; // a file is there before: it is left as it was
    } writes[] = {
        {"ticks 1\n", " --screenshot " + ShellQuoted(target),
         "ostrel-host: cannot write " + target + ": File too large; nothing was written\n"},
        {"ticks 1\n", " --dump " + ShellQuoted(target),
         "ostrel-host: cannot write the dump " + target + ": File too large; nothing was written\n"},
        {"ticks 1\n", " --dump " + ShellQuoted(target),
         "ostrel-host: cannot write the dump " + target + ": File too large; it was left as it was\n", true},
        {"ticks 1\nscreenshot " + target + "\n", "",
         "line 2: cannot write " + target + ": File too large; nothing was written\n"},
    };
    for (const auto& w : writes) {
        if (w.earlier) {
            std::ofstream(target) << "earlier";
        }
        HostRun failed;
        {
            FileSizeLimit limit(300); // less than any picture or dump of the editor
            ASSERT_TRUE(limit.Active());
            failed = run(w.lines, w.options);
        }
        EXPECT_NE(failed.exitCode, 0) << w.lines << w.options << "\n" << failed.out;
        EXPECT_NE(failed.out.find(w.message), std::string::npos) << w.lines << w.options << "\n"
                                                                 << failed.out;
        EXPECT_EQ(std::filesystem::exists(target), w.earlier) << w.lines << w.options;
        if (w.earlier) {
            EXPECT_EQ(ReadWholeFile(target), "earlier") << w.lines << w.options;
            std::filesystem::remove(target);
        }
    }
}
