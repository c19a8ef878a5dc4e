// ostrel-host ended by SIGINT, SIGTERM or SIGHUP: a render leaves no temporary file and an earlier
// output as it was; the editor ends its run as a close does, the file dialog's program with it, and
// writes nothing more; either exits with 128 + the signal's number. A parent's ignored SIGCHLD is not
// passed on to the programs the plug-in starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/tools/EditorProcess.h"
#include "tests/tools/HostRun.h"

namespace {

// Generous: a render makes its output file within a second or two, and ends at once on a signal.
constexpr int kStartWaitMs = 60000;
constexpr int kEndWaitMs = 30000;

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

using ostrel::test::FolderEntries;

// A render of the endless input over an earlier output, in a child of the test's own.
class RenderProcess {
public:
    RenderProcess() { WriteEndlessWav(in); }
    ~RenderProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void Start()
    {
        std::ofstream(out) << "the earlier output";
        pid = ostrel::test::SpawnHost(OSTREL_REAL_BUNDLE, {"render", in, out}, errors);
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

    // Signals the render and waits for its end; its status, or -1 when it ran on.
    int End(int signal)
    {
        kill(pid, signal);
        int status = 0;
        if (!ostrel::test::WaitForChild(pid, kEndWaitMs, &status)) {
            return -1;
        }
        pid = -1;
        return status;
    }

    ostrel::test::TempDir dir{"signal"};
    const std::string in = dir.File("endless.wav"), out = dir.File("out.wav"),
                      errors = dir.File("errors.txt");
    pid_t pid = -1;
};

std::string DescribeStatus(int status)
{
    if (status < 0) {
        return "still running";
    }
    std::ostringstream text;
    if (WIFEXITED(status)) {
        text << "exit code " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        text << "killed by signal " << WTERMSIG(status);
    }
    return text.str();
}

class OstrelHostRenderSignal : public ::testing::TestWithParam<int> {};

TEST_P(OstrelHostRenderSignal, TheUnfinishedFileIsRemovedAndTheEarlierOutputStays)
{
    const int signal = GetParam();
    RenderProcess render;
    render.Start();
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ostrel::test::ReadWholeFile(render.errors);
    const int status = render.End(signal);
    EXPECT_EQ(DescribeStatus(status), "exit code " + std::to_string(128 + signal));
    EXPECT_EQ(ostrel::test::ReadWholeFile(render.out), "the earlier output");
    EXPECT_EQ(FolderEntries(render.dir.Path()),
              (std::vector<std::string>{"endless.wav", "errors.txt", "out.wav"}))
        << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, OstrelHostRenderSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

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
// A signal the parent ignores on purpose (nohup's SIGHUP) stays ignored.
TEST(OstrelHostSignals, AnIgnoredSigchldIsNotPassedOnAndAnIgnoredHangupStaysIgnored)
{
    RenderProcess render;
    {
        const ScopedDisposition noChildren(SIGCHLD, SIG_IGN);
        const ScopedDisposition noHangup(SIGHUP, SIG_IGN);
        render.Start();
    }
    ASSERT_GT(render.pid, 0);
    ASSERT_TRUE(render.Writing()) << ostrel::test::ReadWholeFile(render.errors);
    const Dispositions d = DispositionsOf(render.pid);
    EXPECT_FALSE(Dispositions::Has(d.ignored, SIGCHLD)) << std::hex << d.ignored;
    EXPECT_FALSE(Dispositions::Has(d.caught, SIGCHLD)) << std::hex << d.caught;
    EXPECT_TRUE(Dispositions::Has(d.ignored, SIGHUP)) << std::hex << d.ignored;
    EXPECT_TRUE(Dispositions::Has(d.caught, SIGINT) && Dispositions::Has(d.caught, SIGTERM))
        << std::hex << d.caught;
    EXPECT_EQ(DescribeStatus(render.End(SIGTERM)), "exit code " + std::to_string(128 + SIGTERM));
}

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

TEST_P(OstrelHostEditorSignal, TheRunEndsAsACloseDoesWithTheSignalsStatusAndWritesNothingMore)
{
    const EditorSignalCase& c = GetParam();
    const std::string shot = dir.File("shot.png");
    Start({"--screenshot", shot});
    ASSERT_NO_FATAL_FAILURE(OpenModalWait(c.clickX, c.clickY, c.item, c.shown));

    kill(pid, c.signal);
    EXPECT_EQ(WaitForExit(), 128 + c.signal)
        << "the editor stayed open in its modal wait, or ended otherwise:\n"
        << ostrel::test::ReadWholeFile(errors);
    if (c.shown == Shown::Zenity) {
        EXPECT_TRUE(Ends(zenity->Pid())) << "zenity ran on after the editor ended";
    }
    EXPECT_FALSE(std::filesystem::exists(shot)) << "a screenshot was taken after the signal";
}

INSTANTIATE_TEST_SUITE_P(
    ModalWaits, OstrelHostEditorSignal,
    ::testing::Values(
        // Nothing answers the file dialog without a script but zenity, which never does.
        EditorSignalCase{"FileDialogSIGINT", SIGINT, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"FileDialogSIGTERM", SIGTERM, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"FileDialogSIGHUP", SIGHUP, 300, 15, "Save Preset...", Shown::Zenity},
        EditorSignalCase{"MenuOpenSIGTERM", SIGTERM, 186, 15, nullptr, Shown::Menu}),
    [](const ::testing::TestParamInfo<EditorSignalCase>& info) { return std::string(info.param.name); });

} // namespace
