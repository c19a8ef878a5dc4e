// ostrel-host ended by a signal whose default would end it (SIGINT, SIGTERM, SIGQUIT, SIGALRM, the
// real-time signals, ...) dies by the signal, as a shell expects of a program it interrupted (so a
// loop of renders stops), after one line saying what was interrupted and what became of the outputs:
// a render leaves no temporary file and an earlier output as it was, and says that an output was
// written once it is in place; signals that come together end it once; SIGPIPE ends it without a
// line; the editor ends its run as a close does, the file dialog's program with it, and writes
// nothing more, also over a display that never answers. A signal ignored at start stays ignored, a
// parent's ignored SIGCHLD is not passed on, and a file size limit fails the write instead of killing
// the process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/UniqueDescriptor.h"
#include "support/FolderEntries.h"
#include "support/ProcMounted.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/tools/CallShim.h"
#include "tests/tools/EditorProcess.h"
#include "tests/tools/HostRun.h"

namespace {

// Generous: a render makes its output file within a second or two, and ends at once on a signal.
constexpr int kStartWaitMs = 60000;
constexpr int kEndWaitMs = 30000;
// A tenth of the endless input takes a few seconds to render; far longer under a sanitizer.
constexpr int kProgressWaitMs = 240000;

using ostrel::test::FolderEntries;
using ostrel::test::ReadWholeFile;

void PutLittleEndian(std::ostream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.put(char((value >> (8 * i)) & 0xFF));
    }
}

// A stereo 32-bit float WAV at 48 kHz whose header declares close to the most a WAV may hold: hours
// of audio, which no render here can finish, all of it a hole in the file, so that the disk holds
// the header alone.
void WriteEndlessWav(const std::string& path)
{
    constexpr std::uint32_t kDataBytes = 0xF0000000u; // whole frames of 8 bytes
    constexpr std::uint32_t kRate = 48000, kChannels = 2, kFrameBytes = 8;
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    PutLittleEndian(out, 36 + kDataBytes, 4);
    out << "WAVEfmt ";
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 3, 2); // IEEE float
    PutLittleEndian(out, kChannels, 2);
    PutLittleEndian(out, kRate, 4);
    PutLittleEndian(out, kRate * kFrameBytes, 4);
    PutLittleEndian(out, kFrameBytes, 2);
    PutLittleEndian(out, 32, 2);
    out << "data";
    PutLittleEndian(out, kDataBytes, 4);
    out.close();
    std::filesystem::resize_file(path, 44 + std::uintmax_t(kDataBytes));
}

std::string SignalName(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

std::string DescribeStatus(int status)
{
    if (status < 0) {
        return "still running";
    }
    if (WIFEXITED(status)) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    return WIFSIGNALED(status) ? "killed by " + SignalName(WTERMSIG(status)) : "stopped";
}

std::string KilledBy(int signal)
{
    return "killed by " + SignalName(signal);
}

// The line an ending signal prints, with what follows the signal's name.
std::string InterruptedLine(int signal, const std::string& rest)
{
    return "ostrel-host: interrupted by " + SignalName(signal) + rest + "\n";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Starts argv (looked up on PATH) as a terminal starts a job: every signal at its default and none
// blocked, whatever the test's own are (a shell's background job ignores SIGINT and SIGQUIT), unless
// the test's own ignored ones are to be passed on; in a process group of its own when asked; no
// input, standard output into output (-1: dropped) and standard error into errors (-1: closed). Its
// id, or -1.
pid_t SpawnAsJob(std::vector<std::string> argv, int output, int errors, bool ownGroup = false,
                 bool passIgnored = false)
{
    std::vector<char*> args = ostrel::test::ArgumentVector(argv);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&none);
    if (passIgnored) {
        sigemptyset(&defaults);
    } else {
        sigfillset(&defaults);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, (ownGroup ? POSIX_SPAWN_SETPGROUP : 0) | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (errors >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errors, 2);
    } else {
        posix_spawn_file_actions_addclose(&actions, 2);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

// Where a render's standard error goes: a file, nowhere (closed), or a pipe whose reader the test
// closes before the signal.
enum class ErrorStream { kFile, kClosed, kReaderGone };

// A render of the endless input over an earlier output, in a child of the test's own (or in a
// shell's loop of such renders).
class RenderProcess {
public:
    RenderProcess() { WriteEndlessWav(in); }
    ~RenderProcess()
    {
        if (pid > 0) {
            kill(group ? -pid : pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // With words after its own, over the earlier output or none; standard output into output (-1:
    // dropped).
    void Start(const std::vector<std::string>& more = {}, bool earlier = true,
               ErrorStream errorStream = ErrorStream::kFile, int output = -1)
    {
        if (earlier) {
            std::ofstream(out) << "the earlier output";
        }
        std::vector<std::string> arguments = {program, "--bundle", bundle, "render"};
        if (std::find(more.begin(), more.end(), "--test-signal") == more.end()) {
            arguments.push_back(in);
        }
        arguments.push_back(out);
        arguments.insert(arguments.end(), more.begin(), more.end());
        int pipeEnds[2] = {-1, -1};
        if (errorStream == ErrorStream::kReaderGone && pipe2(pipeEnds, O_CLOEXEC) != 0) {
            return;
        }
        const UniqueDescriptor reader(pipeEnds[0]);
        const UniqueDescriptor writer(
            errorStream == ErrorStream::kFile
                ? open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)
                : pipeEnds[1]);
        pid = SpawnAsJob(arguments, output, writer.Get(), false, passIgnored);
    }

    // The same render three times in a shell's loop, which says "next" after each; pid is the
    // shell's, and a signal goes to its whole group, as a terminal's Ctrl-C does.
    void StartInShellLoop()
    {
        std::ofstream(out) << "the earlier output";
        const std::string loop =
            "for i in 1 2 3; do \"$0\" --bundle \"$1\" render \"$2\" \"$3\"; echo next; done";
        const UniqueDescriptor said(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        pid = SpawnAsJob({"bash", "-c", loop, program, bundle, in, out}, said.Get(), said.Get(), true);
        group = pid > 0;
    }

    // Whether the render's temporary file has appeared beside the output while it runs: it writes.
    bool Writing()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
        while (std::chrono::steady_clock::now() < end && pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            for (const std::string& name : FolderEntries(dir.Path())) {
                if (name.rfind("out.wav.tmp", 0) == 0) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Signals the render (or the loop's group) and waits for its end; its status, or -1 when it ran on.
    int End(int signal)
    {
        kill(group ? -pid : pid, signal);
        return WaitForEnd();
    }

    // Waits for the run to end by itself; its status, or -1 when it ran on.
    int WaitForEnd()
    {
        int status = 0;
        if (!ostrel::test::WaitForChild(pid, kEndWaitMs, &status)) {
            return -1;
        }
        pid = -1;
        return status;
    }

    std::vector<std::string> Left() const { return FolderEntries(dir.Path()); }

    ostrel::test::TempDir dir{"signal"};
    const std::string in = dir.File("endless.wav"), out = dir.File("out.wav"),
                      errors = dir.File("errors.txt");
    pid_t pid = -1;
    bool group = false;
    // Whether Start passes on the signals that the test ignores.
    bool passIgnored = false;
    // The program and bundle rendered with: the build's, or copies nobody reaches (ForUnprivileged).
    std::string program = OSTREL_HOST_PROGRAM, bundle = OSTREL_REAL_BUNDLE;
};

// An ending signal and its name as the shell's kill -l gives it.
struct EndingSignalCase {
    const char* name;
    int signal;
    // SIGPIPE, which a writer whose reader went away gets: it ends without a line, as a pipeline
    // expects of it.
    bool quiet = false;
};

void PrintTo(const EndingSignalCase& c, std::ostream* out)
{
    *out << c.name;
}

// Cores off for a scope, for the signals whose default action dumps one (SIGQUIT, SIGXCPU).
class NoCoreFiles {
public:
    NoCoreFiles()
    {
        getrlimit(RLIMIT_CORE, &mSaved);
        const rlimit none{0, mSaved.rlim_max};
        setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &mSaved); }
    NoCoreFiles(const NoCoreFiles&) = delete;
    NoCoreFiles& operator=(const NoCoreFiles&) = delete;

private:
    rlimit mSaved{};
};

class OstrelHostRenderSignal : public ::testing::TestWithParam<EndingSignalCase> {};

TEST_P(OstrelHostRenderSignal, TheRenderDiesByItSayingSoAndLeavesTheEarlierOutput)
{
    const EndingSignalCase& c = GetParam();
    RenderProcess render;
    {
        const NoCoreFiles noCores;
        render.Start();
    }
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ReadWholeFile(render.errors);
    EXPECT_EQ(DescribeStatus(render.End(c.signal)), KilledBy(c.signal));
    EXPECT_EQ(ReadWholeFile(render.out), "the earlier output");
    EXPECT_EQ(render.Left(), (std::vector<std::string>{"endless.wav", "errors.txt", "out.wav"}))
        << "a temporary file was left";
    const std::string line = std::string("ostrel-host: interrupted by ") + c.name + " while rendering " +
                             render.out + "; " + render.out + " was left as it was\n";
    EXPECT_EQ(ReadWholeFile(render.errors), c.quiet ? "" : line);
}

// Every signal whose default ends the process and that a program may catch, but the faults.
INSTANTIATE_TEST_SUITE_P(
    EndingSignals, OstrelHostRenderSignal,
    ::testing::Values(EndingSignalCase{"SIGHUP", SIGHUP}, EndingSignalCase{"SIGINT", SIGINT},
                      EndingSignalCase{"SIGQUIT", SIGQUIT}, EndingSignalCase{"SIGPIPE", SIGPIPE, true},
                      EndingSignalCase{"SIGALRM", SIGALRM}, EndingSignalCase{"SIGTERM", SIGTERM},
                      EndingSignalCase{"SIGUSR1", SIGUSR1}, EndingSignalCase{"SIGUSR2", SIGUSR2},
                      EndingSignalCase{"SIGVTALRM", SIGVTALRM}, EndingSignalCase{"SIGPROF", SIGPROF},
                      EndingSignalCase{"SIGIO", SIGIO}, EndingSignalCase{"SIGXCPU", SIGXCPU},
                      EndingSignalCase{"SIGPWR", SIGPWR}, EndingSignalCase{"SIGSTKFLT", SIGSTKFLT},
                      EndingSignalCase{"SIGRTMIN", SIGRTMIN}, EndingSignalCase{"SIGRTMIN+1", SIGRTMIN + 1},
                      EndingSignalCase{"SIGRTMIN+15", SIGRTMIN + 15},
                      EndingSignalCase{"SIGRTMAX-14", SIGRTMAX - 14}, EndingSignalCase{"SIGRTMAX", SIGRTMAX}),
    [](const ::testing::TestParamInfo<EndingSignalCase>& info) {
        std::string name;
        for (const char* c = info.param.name + 3; *c; ++c) {
            name += *c == '+' ? std::string("Plus") : *c == '-' ? std::string("Minus") : std::string(1, *c);
        }
        return name;
    });

// Whatever became of standard error, the line's write ends the process by no other signal (not by
// SIGPIPE), and nothing is left behind.
class OstrelHostErrorStream : public ::testing::TestWithParam<ErrorStream> {};

TEST_P(OstrelHostErrorStream, TheRenderStillDiesByItsSignalAndLeavesNothing)
{
    RenderProcess render;
    render.Start({}, true, GetParam());
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing());
    EXPECT_EQ(DescribeStatus(render.End(SIGUSR1)), KilledBy(SIGUSR1));
    EXPECT_EQ(ReadWholeFile(render.out), "the earlier output");
    EXPECT_EQ(render.Left(), (std::vector<std::string>{"endless.wav", "out.wav"}));
}

INSTANTIATE_TEST_SUITE_P(Gone, OstrelHostErrorStream,
                         ::testing::Values(ErrorStream::kClosed, ErrorStream::kReaderGone),
                         [](const ::testing::TestParamInfo<ErrorStream>& info) {
                             return std::string(info.param == ErrorStream::kClosed ? "Closed" : "ReaderGone");
                         });

// Ending signals of several kinds at once, each to every thread: the render dies by one of them after
// exactly one line, which names it, and leaves nothing behind, whichever thread each one came to.
TEST(OstrelHostSignals, AStormOfSignalsEndsTheRenderOnceByOneOfThem)
{
    OSTREL_NEED_PROC();
    const std::vector<EndingSignalCase> storm = {
        {"SIGTERM", SIGTERM}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},  {"SIGHUP", SIGHUP},
        {"SIGUSR2", SIGUSR2}, {"SIGPROF", SIGPROF}, {"SIGRTMIN", SIGRTMIN}};
    for (int round = 0; round < 3; ++round) {
        RenderProcess render;
        render.Start();
        ASSERT_GT(render.pid, 0);
        ASSERT_TRUE(render.Writing()) << ReadWholeFile(render.errors);
        const std::vector<std::string> threads =
            FolderEntries("/proc/" + std::to_string(render.pid) + "/task");
        for (const EndingSignalCase& c : storm) {
            for (const std::string& thread : threads) {
                syscall(SYS_tgkill, render.pid, std::stoi(thread), c.signal);
            }
        }
        const int status = render.End(SIGTERM);
        ASSERT_TRUE(status >= 0 && WIFSIGNALED(status)) << DescribeStatus(status);
        const auto ender = std::find_if(storm.begin(), storm.end(), [&](const EndingSignalCase& c) {
            return c.signal == WTERMSIG(status);
        });
        ASSERT_NE(ender, storm.end()) << DescribeStatus(status);
        EXPECT_EQ(ReadWholeFile(render.errors), std::string("ostrel-host: interrupted by ") + ender->name +
                                                    " while rendering " + render.out + "; " + render.out +
                                                    " was left as it was\n");
        EXPECT_EQ(ReadWholeFile(render.out), "the earlier output");
        EXPECT_EQ(render.Left(), (std::vector<std::string>{"endless.wav", "errors.txt", "out.wav"}));
    }
}

// Without earlier files the line says that none was written, of the state file as of the output.
TEST(OstrelHostSignals, TheLineSaysWhatWasNotWritten)
{
    RenderProcess render;
    const std::string state = render.dir.File("s.state");
    render.Start({"--state-out", state}, false);
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ReadWholeFile(render.errors);
    EXPECT_EQ(DescribeStatus(render.End(SIGTERM)), KilledBy(SIGTERM));
    EXPECT_EQ(render.Left(), (std::vector<std::string>{"endless.wav", "errors.txt"}));
    EXPECT_EQ(ReadWholeFile(render.errors),
              InterruptedLine(SIGTERM, " while rendering " + render.out + "; no " + render.out +
                                           " was written; no " + state + " was written"));
}

// Ctrl-C in a shell's loop of renders stops the loop: the interrupted render dies by SIGINT, from
// which the shell learns that the user wants it to stop (a program that exits, with whatever code,
// says it handled the key itself, and the loop goes on).
TEST(OstrelHostSignals, CtrlCStopsAShellLoopOfRenders)
{
    RenderProcess render;
    render.StartInShellLoop();
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ReadWholeFile(render.errors);
    const int status = render.End(SIGINT);
    const std::string said = ReadWholeFile(render.errors);
    EXPECT_EQ(DescribeStatus(status), KilledBy(SIGINT)) << said;
    EXPECT_EQ(said.find("next"), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(render.out), "the earlier output");
    EXPECT_EQ(render.Left(), (std::vector<std::string>{"endless.wav", "errors.txt", "out.wav"}));
}

// A pseudo-terminal whose other side the test holds open too, in raw mode (no line-end changes).
class Terminal {
public:
    Terminal()
    {
        mMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0 || !ptsname(mMaster)) {
            return;
        }
        mPath = ptsname(mMaster);
        mSide = open(mPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (mSide < 0 || tcgetattr(mSide, &mode) != 0) {
            mPath.clear();
            return;
        }
        cfmakeraw(&mode);
        tcsetattr(mSide, TCSANOW, &mode);
        fcntl(mMaster, F_SETFL, O_NONBLOCK);
    }
    ~Terminal()
    {
        for (const int fd : {mMaster, mSide}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // The device a program writes to; empty when the terminal could not be made.
    const std::string& Path() const { return mPath; }
    // Appends what was written and can be read now, after a wait of up to waitMs for more.
    void Read(std::string* text, int waitMs) const
    {
        pollfd ready{mMaster, POLLIN, 0};
        poll(&ready, 1, waitMs);
        char buffer[4096];
        ssize_t n;
        while ((n = read(mMaster, buffer, sizeof buffer)) > 0) {
            text->append(buffer, std::size_t(n));
        }
    }

private:
    int mMaster = -1;
    int mSide = -1;
    std::string mPath;
};

// A progress line on a terminal ("\rrendering  10%") is ended first: the signal's line stands on a
// line of its own.
TEST(OstrelHostSignals, TheLineFollowsAProgressLineOnALineOfItsOwn)
{
    RenderProcess render;
    const std::string flac = render.dir.File("out.flac"); // silence: small however long
    Terminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    render.pid =
        ostrel::test::SpawnHost(OSTREL_REAL_BUNDLE, {"render", render.in, flac, "--bypass"}, terminal.Path());
    ASSERT_GT(render.pid, 0);
    std::string shown;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProgressWaitMs);
    while (shown.find("%") == std::string::npos && std::chrono::steady_clock::now() < end &&
           waitpid(render.pid, nullptr, WNOHANG) == 0) {
        terminal.Read(&shown, 100);
    }
    ASSERT_NE(shown.find("rendering  10%"), std::string::npos) << shown;
    EXPECT_EQ(DescribeStatus(render.End(SIGTERM)), KilledBy(SIGTERM));
    terminal.Read(&shown, 0); // all of it: the process has ended
    const std::string line =
        InterruptedLine(SIGTERM, " while rendering " + flac + "; no " + flac + " was written");
    EXPECT_TRUE(EndsWith(shown, "%\n" + line)) << shown;
}

// A write past the file size limit fails ("File too large") instead of killing the process
// without a word (SIGXFSZ): exit code 1, the temporary file removed, the earlier output as it was.
TEST(OstrelHostSignals, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess)
{
    ostrel::test::TempDir dir{"size-limit"};
    const std::string out = dir.File("out.wav");
    std::ofstream(out) << "the earlier output";
    // The test signal's output is a few hundred KiB; the limit is a few ten.
    const std::string command = "ulimit -f 64 && exec " + ostrel::test::ShellQuoted(OSTREL_HOST_PROGRAM) +
                                " --bundle " + ostrel::test::ShellQuoted(OSTREL_REAL_BUNDLE) +
                                " render --test-signal " + ostrel::test::ShellQuoted(out) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        said.append(buffer, n);
    }
    EXPECT_EQ(DescribeStatus(pclose(pipe)), "exit code 1") << said;
    EXPECT_NE(said.find("could not write all of " + out + ": File too large; it was left as it was"),
              std::string::npos)
        << said;
    EXPECT_EQ(ReadWholeFile(out), "the earlier output");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.wav"});
}

// The signals a process ignores or catches, from the kernel's own account of it.
struct Dispositions {
    std::uint64_t ignored = 0, caught = 0;
    static bool Has(std::uint64_t mask, int signal) { return (mask >> (signal - 1)) & 1; }
};

Dispositions DispositionsOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Dispositions d;
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) {
            d.ignored = std::stoull(line.substr(7), nullptr, 16);
        } else if (line.rfind("SigCgt:", 0) == 0) {
            d.caught = std::stoull(line.substr(7), nullptr, 16);
        }
    }
    return d;
}

// Sets a signal's disposition for a scope.
class ScopedDisposition {
public:
    ScopedDisposition(int signal, void (*handler)(int)) : mSignal(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &mSaved);
    }
    ~ScopedDisposition() { sigaction(mSignal, &mSaved, nullptr); }
    ScopedDisposition(const ScopedDisposition&) = delete;
    ScopedDisposition& operator=(const ScopedDisposition&) = delete;

private:
    int mSignal;
    struct sigaction mSaved {};
};

// A parent that ignores SIGCHLD passes that on through exec, and the system would then reap the
// plug-in's zenity before the plug-in could read how it ended: ostrel-host takes the default back.
// A signal the parent ignores on purpose (nohup's SIGHUP) stays ignored: sent, it does nothing, and
// the next signal ends the render by itself.
TEST(OstrelHostSignals, AnIgnoredSigchldIsNotPassedOnAndAnIgnoredHangupStaysIgnored)
{
    OSTREL_NEED_PROC();
    RenderProcess render;
    {
        const ScopedDisposition noChildren(SIGCHLD, SIG_IGN);
        const ScopedDisposition noHangup(SIGHUP, SIG_IGN);
        render.passIgnored = true;
        render.Start();
    }
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ReadWholeFile(render.errors);
    const Dispositions d = DispositionsOf(render.pid);
    EXPECT_FALSE(Dispositions::Has(d.ignored, SIGCHLD)) << std::hex << d.ignored;
    EXPECT_FALSE(Dispositions::Has(d.caught, SIGCHLD)) << std::hex << d.caught;
    EXPECT_TRUE(Dispositions::Has(d.ignored, SIGHUP)) << std::hex << d.ignored;
    EXPECT_TRUE(Dispositions::Has(d.caught, SIGINT) && Dispositions::Has(d.caught, SIGTERM))
        << std::hex << d.caught;
    kill(render.pid, SIGHUP);
    EXPECT_EQ(DescribeStatus(render.End(SIGTERM)), KilledBy(SIGTERM));
}

const std::string kEditorClosed = "; the editor was closed and no screenshot or dump was written";

// The editor signalled while the plug-in waits in a modal loop the test opened with real clicks.
struct EditorSignalCase {
    const char* name;
    int signal;
    int clickX; // opens a menu (screen pixels)
    int clickY;
    const char* item; // then chosen in it; null: the menu stays open
    Shown shown;
};

void PrintTo(const EditorSignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class OstrelHostEditorSignal : public ZenityEditorTest,
                               public ::testing::WithParamInterface<EditorSignalCase> {};

TEST_P(OstrelHostEditorSignal, TheRunEndsAsACloseDoesAndTheProcessByTheSignalWritingNothingMore)
{
    const EditorSignalCase& c = GetParam();
    const std::string shot = dir.File("shot.png");
    Start({"--screenshot", shot});
    ASSERT_NO_FATAL_FAILURE(OpenModalWait(c.clickX, c.clickY, c.item, c.shown));

    kill(pid, c.signal);
    EXPECT_EQ(DescribeStatus(WaitForStatus()), KilledBy(c.signal))
        << "the editor stayed open in its modal wait, or ended otherwise:\n"
        << ReadWholeFile(errors);
    if (c.shown == Shown::Zenity) {
        EXPECT_TRUE(Ends(zenity->Pid())) << "zenity ran on after the editor ended";
    }
    EXPECT_FALSE(std::filesystem::exists(shot)) << "a screenshot was taken after the signal";
    const std::string said = ReadWholeFile(errors);
    EXPECT_TRUE(EndsWith(said, InterruptedLine(c.signal, kEditorClosed))) << said;
}

INSTANTIATE_TEST_SUITE_P(
    ModalWaits, OstrelHostEditorSignal,
    ::testing::Values(
        // Nothing answers the file dialog without a script but zenity, which never does.
        EditorSignalCase{"FileDialogSIGINT", SIGINT, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"FileDialogSIGTERM", SIGTERM, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"FileDialogSIGHUP", SIGHUP, 300, 15, "Save Preset...", Shown::Zenity},
        // Another sender's SIGALRM is an ending signal, not the watchdog's timer.
        EditorSignalCase{"FileDialogSIGALRM", SIGALRM, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"MenuOpenSIGTERM", SIGTERM, 186, 15, nullptr, Shown::Menu}),
    [](const ::testing::TestParamInfo<EditorSignalCase>& info) { return std::string(info.param.name); });

// The words of /proc/PID/syscall: the call a thread waits in and its arguments, or "running".
std::vector<std::string> CurrentCall(pid_t pid, pid_t thread)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/syscall");
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// Whether the process's main thread waits in a poll on a single descriptor: Xlib waiting for its
// server (the editor's loop always waits on several, the signal pipe among them).
bool WaitsOnItsDisplay(pid_t pid)
{
    const std::vector<std::string> call = CurrentCall(pid, pid);
    if (call.size() < 3 || call[0] == "running") {
        return false;
    }
    const long number = std::stol(call[0]);
#ifdef SYS_poll
    const bool poll = number == SYS_poll || number == SYS_ppoll;
#else
    const bool poll = number == SYS_ppoll;
#endif
    return poll && std::stoul(call[2], nullptr, 16) == 1;
}

// Whether the child process has stopped (SIGSTOP), all its threads with it; the stop stays to be
// reported.
bool Stopped(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A process stopped (SIGSTOP) for a scope, and continued after it.
class StoppedProcess {
public:
    explicit StoppedProcess(pid_t pid) : mPid(pid) { kill(mPid, SIGSTOP); }
    ~StoppedProcess() { kill(mPid, SIGCONT); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    pid_t mPid;
};

// The editor over a display that never answers, as a stopped server or an ssh link that died
// without a reset leaves it: a call to the server waits for good, in the loop (which then never
// hears of a signal through its pipe) or in the run's taking down. Its input keeps the meters
// moving, so that the editor draws and waits for the server, unless a file dialog is open (nested
// modal loops leave the meters alone).
class OstrelHostFrozenDisplay : public ZenityEditorTest {
protected:
    void StartWithInput()
    {
        const std::string in = dir.File("in.wav");
        std::vector<float> samples(2 * 48000);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = double(i / 2) / 48000;
            samples[i] = float(std::fmod(4 * t, 1.0) * std::sin(2 * M_PI * 440 * t));
        }
        ostrel::test::WriteWav(in, 48000, 2, samples);
        Start({"--input", in});
    }

    void Freeze() { frozen = std::make_unique<StoppedProcess>(server->Pid()); }

    // What the process ended by, and that it left nothing behind and said so in its last line.
    void ExpectEndedBy(int signal)
    {
        EXPECT_EQ(DescribeStatus(WaitForStatus()), KilledBy(signal)) << ReadWholeFile(errors);
        if (zenity->Pid() > 0) {
            EXPECT_TRUE(Ends(zenity->Pid())) << "zenity ran on after the editor ended";
        }
        const std::string said = ReadWholeFile(errors);
        EXPECT_TRUE(EndsWith(said, InterruptedLine(signal, kEditorClosed))) << said;
        for (const std::string& name : FolderEntries(dir.Path())) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
    }

    // Gone before the fixture's own members: the server goes on before the test's connection to it
    // is closed.
    std::unique_ptr<StoppedProcess> frozen;
};

// The signal ends the process by itself within a bound (about two seconds; the test's bound only
// catches a hang), when the loop waits in a call to the server as when only the run's taking down
// would, zenity with it.
TEST_F(OstrelHostFrozenDisplay, ASignalEndsTheEditorWhileTheLoopWaitsForTheServer)
{
    OSTREL_NEED_PROC();
    ASSERT_NO_FATAL_FAILURE(StartWithInput());
    ASSERT_TRUE(WaitFor([&] { return Drawn(); })) << ReadWholeFile(errors);
    Freeze();
    ASSERT_TRUE(WaitFor([&] { return WaitsOnItsDisplay(pid); })) << ReadWholeFile(errors);
    kill(pid, SIGTERM);
    ExpectEndedBy(SIGTERM);
}

TEST_F(OstrelHostFrozenDisplay, ASignalEndsTheEditorAndZenityWhileTheFileDialogIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInput());
    ASSERT_NO_FATAL_FAILURE(OpenModalWait(300, 15, "Save Preset...", Shown::Zenity));
    Freeze();
    kill(pid, SIGTERM);
    ExpectEndedBy(SIGTERM);
}

// A second signal ends the process at once, by itself, zenity with it before the loop could hear of
// the first: SIGINT and then SIGTERM come to the stopped main thread (a pending signal of a lower
// number comes first) and the process dies by the second rather than by the first, which the
// watchdog would end it by.
TEST_F(OstrelHostFrozenDisplay, ASecondSignalEndsTheEditorAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithInput());
    ASSERT_NO_FATAL_FAILURE(OpenModalWait(300, 15, "Save Preset...", Shown::Zenity));
    Freeze();
    {
        const StoppedProcess editor(pid);
        ASSERT_TRUE(WaitFor([&] { return Stopped(pid); }));
        syscall(SYS_tgkill, pid, pid, SIGTERM);
        syscall(SYS_tgkill, pid, pid, SIGINT);
    }
    ExpectEndedBy(SIGTERM);
}

// A signal that comes once the outputs are in place says that they were written. The render is held
// at its very end: its standard output is a pipe that the test has filled and never reads, so that
// the report's write at exit waits for good, and the signal comes then.
class OstrelHostWrittenSignal : public ::testing::TestWithParam<bool> {};

TEST_P(OstrelHostWrittenSignal, TheLineSaysTheOutputsWereWritten)
{
    OSTREL_NEED_PROC();
    const bool withState = GetParam();
    RenderProcess render;
    const std::string state = render.dir.File("s.state");
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    const UniqueDescriptor reader(ends[0]), writer(ends[1]);
    const char block[4096] = {};
    while (write(writer.Get(), block, sizeof block) > 0) {
    }
    while (write(writer.Get(), block, 1) > 0) {
    }
    fcntl(writer.Get(), F_SETFL, 0);
    std::vector<std::string> more = {"--test-signal"};
    if (withState) {
        more.insert(more.end(), {"--state-out", state});
    }
    render.Start(more, true, ErrorStream::kFile, writer.Get());
    ASSERT_GT(render.pid, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    std::vector<std::string> call;
    while (std::chrono::steady_clock::now() < end && waitpid(render.pid, nullptr, WNOHANG) == 0) {
        call = CurrentCall(render.pid, render.pid);
        if (call.size() > 1 && call[0] == std::to_string(SYS_write) && call[1] == "0x1") {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(call.size() > 1 && call[1] == "0x1") << ReadWholeFile(render.errors);
    EXPECT_EQ(DescribeStatus(render.End(SIGTERM)), KilledBy(SIGTERM));
    const std::string line = withState
                                 ? " while saving the state " + state + "; " + render.out + " was written; " +
                                       state + " was written"
                                 : " while rendering " + render.out + "; " + render.out + " was written";
    EXPECT_EQ(ReadWholeFile(render.errors), InterruptedLine(SIGTERM, line));
    EXPECT_EQ(ReadWholeFile(render.out).rfind("RIFF", 0), 0u);
    std::vector<std::string> left = {"endless.wav", "errors.txt", "out.wav"};
    if (withState) {
        left.push_back("s.state");
    }
    EXPECT_EQ(render.Left(), left);
}

INSTANTIATE_TEST_SUITE_P(AfterTheRename, OstrelHostWrittenSignal, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OutputAndState" : "Output");
                         });

// The ending held off while an output's temporary file is made and while the output is put in
// place. The shim stops the run at an exact call and sends SIGTERM there from a thread of its own:
// during the commit, the signal waits for it and ends the process once the output is in place; an
// ending already under way when a commit or the output's making begins keeps the main thread from
// going on, so that nothing is put in place or made after the clean-up.
struct HeldCase {
    const char* name;
    const char* shimCase; // what the shim does, and where (tests/tools/shim/HostCallShim.cpp)
    bool screenshot;      // the editor's screenshot, else the render's output over an earlier one
    bool written;         // the output is in place once the process has ended, and the line says so
    bool left = false;    // the commit failed and could not remove its temporary file: the line names it
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class OstrelHostEndingHold : public ::testing::TestWithParam<HeldCase> {};

TEST_P(OstrelHostEndingHold, TheOutputIsInPlaceExactlyWhenTheLineSaysSoAndNoTemporaryFileIsLeft)
{
    const HeldCase& c = GetParam();
    RenderProcess run;
    const std::string output = c.screenshot ? run.dir.File("shot.png") : run.out;
    const std::string script = run.dir.File("script.txt");
    std::unique_ptr<ostrel::test::ScopedEnv> display;
    if (c.screenshot) {
        // Started before the shim is preloaded into what the test starts.
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server.Display().c_str());
        std::ofstream(script) << "ticks 2\n";
    }
    // Kept until the run has ended: the run loads it after its start.
    const ostrel::test::CallShim shim(c.shimCase, c.screenshot ? "shot.png" : "out.wav");
    if (c.screenshot) {
        const UniqueDescriptor errors(
            open(run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        run.pid = SpawnAsJob({OSTREL_HOST_PROGRAM, "--bundle", OSTREL_TEST_BUNDLE, "editor", "--script",
                              script, "--screenshot", output},
                             -1, errors.Get());
    } else {
        run.Start({"--test-signal"});
    }
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(DescribeStatus(run.WaitForEnd()), KilledBy(SIGTERM)) << ReadWholeFile(run.errors);
    // The editor's run may say something of its own before the line.
    const std::string doing = c.screenshot ? " while writing the screenshot " : " while rendering ";
    std::string temporary;
    for (const std::string& name : run.Left()) {
        temporary = name.find(".tmp") != std::string::npos ? run.dir.File(name) : temporary;
    }
    const std::string leftClause =
        c.left ? "; the temporary file " + temporary + " could not be removed: Permission denied" : "";
    const std::string line =
        InterruptedLine(SIGTERM, doing + output + "; " + output +
                                     (c.written ? " was written" : " was left as it was") + leftClause);
    const std::string said = ReadWholeFile(run.errors);
    EXPECT_TRUE(EndsWith(said, line)) << said;
    // Enough to tell the earlier output from a new one, short enough to show.
    const std::string start = ReadWholeFile(output).substr(0, 32);
    if (!c.written) {
        EXPECT_EQ(start, "the earlier output");
    } else {
        EXPECT_EQ(start.substr(0, 4), c.screenshot ? "\x89PNG" : "RIFF");
    }
    EXPECT_EQ(temporary.empty(), !c.left) << temporary;
    if (!temporary.empty()) {
        std::filesystem::remove(temporary);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheCall, OstrelHostEndingHold,
    ::testing::Values(HeldCase{"SignalDuringTheOutputsCommit", "signal-in-commit", false, true},
                      HeldCase{"SignalDuringTheScreenshotsCommit", "signal-in-commit", true, true},
                      HeldCase{"EndingUnderWayWhenTheCommitBegins", "ending-before-commit", false, false},
                      HeldCase{"EndingUnderWayWhenTheOutputIsBegun", "ending-before-making", false, false},
                      HeldCase{"SignalDuringAFailedCommit", "signal-in-failed-commit", false, false, true}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A temporary file that the clean-up cannot remove, its folder made read-only meanwhile, is named in
// the line with the reason.
TEST(OstrelHostSignals, TheLineNamesATemporaryFileTheCleanUpCouldNotRemove)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, OSTREL_REAL_BUNDLE);
    RenderProcess render;
    render.program = ostrel::test::ForUnprivileged(OSTREL_HOST_PROGRAM);
    render.bundle = ostrel::test::ForUnprivileged(OSTREL_REAL_BUNDLE);
    // The folder is the unprivileged user's, who may make it read-only, and whom a read-only folder
    // stops.
    ASSERT_TRUE(ostrel::test::GiveToUnprivileged(render.dir.Path())) << std::strerror(errno);
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(render.in)) << std::strerror(errno);
    const std::string answer = ostrel::test::RunUnprivileged([&] {
        render.Start();
        const bool writing = render.pid > 0 && render.Writing();
        chmod(render.dir.Path().c_str(), 0555);
        const int status = render.End(writing ? SIGTERM : SIGKILL);
        chmod(render.dir.Path().c_str(), 0755);
        if (render.pid > 0) {
            // Ran on: it ends with the test, not after it.
            kill(render.pid, SIGKILL);
            waitpid(render.pid, nullptr, 0);
        }
        return DescribeStatus(status) + "\n" + ReadWholeFile(render.errors);
    });
    std::string temporary;
    for (const std::string& name : render.Left()) {
        temporary = name.rfind("out.wav.tmp", 0) == 0 ? name : temporary;
    }
    ASSERT_NE(temporary, "") << answer;
    EXPECT_EQ(answer, KilledBy(SIGTERM) + "\n" +
                          InterruptedLine(SIGTERM, " while rendering " + render.out + "; " + render.out +
                                                       " was left as it was; the temporary file " +
                                                       render.dir.File(temporary) +
                                                       " could not be removed: Permission denied"));
}

} // namespace
