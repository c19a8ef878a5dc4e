// What ostrel-host render says around a render: refusals that name what differs, the progress (on
// a terminal only) and an error that interrupts it, a side-chain no module listens to, and the
// largest block, whose memory stays bounded.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "support/XvfbServer.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/CallShim.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::HostRun;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;
using ostrel::test::WriteWav;

HostRun Host(const std::string& bundle, const std::string& arguments)
{
    return ostrel::test::RunHost(bundle, arguments);
}

// 11 seconds of a tone at 8 kHz, long enough for a render to show its progress.
std::string WriteLongInput(const TempDir& dir)
{
    std::vector<float> tone(11 * 8000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = float(0.5 * std::sin(0.05 * double(i)));
    }
    const std::string path = dir.File("long.wav");
    WriteWav(path, 8000, 1, tone);
    return path;
}

TEST(OstrelHostRenderMessages, RefusalsNameWhatDiffers)
{
    TempDir dir("differs");
    const std::string mono = dir.File("mono.wav"), stereo = dir.File("stereo.wav"),
                      three = dir.File("three.wav");
    const std::string key = dir.File("key.wav"), out = dir.File("out.wav");
    WriteWav(mono, 48000, 1, std::vector<float>(480, 0.25f));
    WriteWav(stereo, 48000, 2, std::vector<float>(2 * 480, 0.25f));
    WriteWav(three, 48000, 3, std::vector<float>(3 * 480, 0.25f));
    WriteWav(key, 44100, 1, std::vector<float>(441, 0.25f));
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"render " + ShellQuoted(mono) + " " + ShellQuoted(out) + " --sidechain " + ShellQuoted(key),
         "the side-chain's rate, 44100 Hz, differs from the input's, 48000 Hz"},
        {"render " + ShellQuoted(mono) + " " + ShellQuoted(out) + " --type stereo",
         "the input has 1 channel; the stereo type takes 2"},
        {"render " + ShellQuoted(stereo) + " " + ShellQuoted(out) + " --type mono",
         "the input has 2 channels; the mono type takes 1"},
        {"render " + ShellQuoted(three) + " " + ShellQuoted(out),
         "the input has 3 channels; the plug-in type takes 2"},
    };
    for (const auto& c : cases) {
        const HostRun run = Host(OSTREL_TEST_BUNDLE, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.out, "ostrel-host: " + c.message + "\n") << c.arguments;
    }
}

// The progress is a line rewritten in place: on a terminal it reads as one line, in a log it would
// leave a line of carriage returns.
TEST(OstrelHostRenderMessages, TheProgressGoesToATerminalOnly)
{
    TempDir dir("progress");
    const std::string in = WriteLongInput(dir), out = dir.File("out.wav");
    const HostRun logged = Host(OSTREL_TEST_BUNDLE, "render " + ShellQuoted(in) + " " + ShellQuoted(out));
    ASSERT_EQ(logged.exitCode, 0) << logged.out;
    EXPECT_EQ(logged.out.find("rendering"), std::string::npos) << logged.out;

    const HostRun shown = ostrel::test::RunHostOnTerminal(OSTREL_TEST_BUNDLE, {"render", in, out});
    ASSERT_EQ(shown.exitCode, 0) << shown.out;
    // Nothing else: the summary goes to standard output.
    const std::string last = "\rrendering 100%\n";
    EXPECT_EQ(shown.out.substr(0, 10), "\rrendering") << shown.out;
    ASSERT_GE(shown.out.size(), last.size()) << shown.out;
    EXPECT_EQ(shown.out.substr(shown.out.size() - last.size()), last) << shown.out;
}

// An error in the middle of a render starts a line of its own, after the progress.
TEST(OstrelHostRenderMessages, AnErrorDuringARenderStartsALineOfItsOwn)
{
    TempDir dir("interrupted");
    const std::string in = WriteLongInput(dir), out = dir.File("out.wav");
    HostRun run;
    {
        FileSizeLimit limit(100 * 1024); // a third of the output
        ASSERT_TRUE(limit.Active());
        run = ostrel::test::RunHostOnTerminal(OSTREL_TEST_BUNDLE, {"render", in, out});
    }
    EXPECT_EQ(run.exitCode, 1) << run.out;
    const std::string error =
        "ostrel-host: could not write all of " + out + ": File too large; nothing was written\n";
    ASSERT_GE(run.out.size(), error.size() + 1) << run.out;
    EXPECT_EQ(run.out.substr(run.out.size() - error.size() - 2), "%\n" + error) << run.out;
}

// The summary names what was written, which need not be what was read: a render writes the format its
// output's name asks for, 32-bit float WAV or 24-bit FLAC, at the input's channels and rate. What
// libsndfile reads from the file agrees.
TEST(OstrelHostRenderMessages, TheSummaryNamesWhatWasWritten)
{
    TempDir dir("summary");
    const std::string stereo16 = dir.File("stereo16.wav"), mono16 = dir.File("mono16.wav");
    for (const auto& [path, channels, rate] :
         {std::tuple{stereo16, 2, 44100}, std::tuple{mono16, 1, 48000}}) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        const std::vector<short> samples(std::size_t(channels) * 480, 8192);
        sf_writef_short(file, samples.data(), 480);
        sf_close(file);
    }
    const struct {
        std::string render; // before the output
        std::string out;
        std::string written;
        int format, channels, rate; // as libsndfile reads the output
    } cases[] = {
        {"render " + ShellQuoted(stereo16), dir.File("a.wav"), "WAV, 32-bit float, 2 channels, 44100 Hz",
         SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
        {"render " + ShellQuoted(mono16), dir.File("b.flac"), "FLAC, 24-bit integer, 1 channel, 48000 Hz",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 48000},
        {"render --test-signal --type mono --rate 8000", dir.File("c.WAV"),
         "WAV, 32-bit float, 1 channel, 8000 Hz", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000},
    };
    for (const auto& c : cases) {
        const std::string& out = c.out;
        const std::string arguments = c.render + " " + ShellQuoted(out);
        const HostRun run = Host(OSTREL_TEST_BUNDLE, arguments);
        ASSERT_EQ(run.exitCode, 0) << arguments << "\n" << run.out;
        EXPECT_NE(run.out.find("\nwritten:     " + out + ": " + c.written + "\n"), std::string::npos)
            << arguments << "\n"
            << run.out;
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << out;
        sf_close(file);
        EXPECT_EQ(info.format, c.format) << out;
        EXPECT_EQ(info.channels, c.channels) << out;
        EXPECT_EQ(info.samplerate, c.rate) << out;
    }
}

// A side-chain reaches only the modules whose SC Mode In/Ext is external; with none, the tool says
// once that it changes nothing, and renders as asked.
TEST(OstrelHostRenderMessages, ASideChainNoModuleListensToIsWarnedOf)
{
    TempDir dir("unheard");
    const std::string in = dir.File("in.wav"), key = dir.File("key.wav"), out = dir.File("out.wav");
    WriteWav(in, 48000, 2, std::vector<float>(2 * 480, 0.25f));
    WriteWav(key, 48000, 1, std::vector<float>(480, 0.5f));
    const std::string render = "render " + ShellQuoted(in) + " " + ShellQuoted(out);
    const std::string warning = "ostrel-host: warning: no module listens to the side-chain " + key +
                                " (none has its SC Mode In/Ext set to external); it changes nothing";
    const struct {
        const char* bundle;
        std::string arguments;
        bool warned;
    } cases[] = {
        {OSTREL_TEST_BUNDLE, render + " --sidechain " + ShellQuoted(key), true},
        {OSTREL_REAL_BUNDLE, render + " --sidechain " + ShellQuoted(key), true},
        {OSTREL_REAL_BUNDLE,
         render + " --sidechain " + ShellQuoted(key) + " --set 'Comp0 SC Mode In/Ext=internal'", true},
        {OSTREL_REAL_BUNDLE,
         render + " --sidechain " + ShellQuoted(key) + " --set 'Comp0 SC Mode In/Ext=external'", false},
        {OSTREL_REAL_BUNDLE,
         render + " --sidechain " + ShellQuoted(key) + " --set 'Gate1 SC Mode In/Ext=external'", false},
        {OSTREL_REAL_BUNDLE,
         render + " --sidechain " + ShellQuoted(key) + " --set 'Dees0 SC Mode In/Ext=external'", false},
        {OSTREL_REAL_BUNDLE, render, false},
    };
    for (const auto& c : cases) {
        const HostRun run = Host(c.bundle, c.arguments);
        ASSERT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out;
        auto count = [&](const std::string& text) {
            std::size_t found = 0;
            for (std::size_t at = 0; (at = run.out.find(text, at)) != std::string::npos; at += text.size()) {
                ++found;
            }
            return found;
        };
        EXPECT_EQ(count(warning), c.warned ? 1u : 0u) << c.arguments << "\n" << run.out;
        EXPECT_EQ(count("warning"), c.warned ? 1u : 0u) << c.arguments << "\n" << run.out;
    }
}

// The largest block the refusal names keeps a render at 4x oversampling, with the side-chain heard,
// well under half a gigabyte.
TEST(OstrelHostRenderMessages, TheLargestBlockKeepsTheMemoryBounded)
{
    TempDir dir("block");
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    WriteWav(in, 48000, 2, std::vector<float>(2 * 4800, 0.25f));
    const HostRun refused = Host(OSTREL_REAL_BUNDLE, "render " + ShellQuoted(in) + " " + ShellQuoted(out) +
                                                         " --block 2000000000");
    ASSERT_EQ(refused.exitCode, 2) << refused.out;
    const std::string up = "up to ";
    const std::size_t at = refused.out.find(up);
    ASSERT_NE(at, std::string::npos) << refused.out;
    const std::string largest = std::to_string(std::stol(refused.out.substr(at + up.size())));
    EXPECT_NE(refused.out.find("up to " + largest + " (the largest block)"), std::string::npos)
        << refused.out;

    const long peakKiB = ostrel::test::PeakResidentKiB(
        OSTREL_REAL_BUNDLE, {"render", in, out, "--block", largest, "--set", "OS Off/2x/4x=4x", "--sidechain",
                             in, "--set", "Comp0 SC Mode In/Ext=external"});
    ASSERT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 512 * 1024) << "at a block of " << largest;
}

// A write that fails where its output would be put in place, its folder made read-only meanwhile,
// cannot remove its temporary file either: the message names the file that was left, also for the
// editor's dump, which the plug-in writes.
TEST(OstrelHostRenderMessages, ATemporaryFileAFailedWriteCouldNotRemoveIsNamed)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, OSTREL_TEST_BUNDLE, OSTREL_CALL_SHIM);
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    TempDir dir("left");
    // The folder is the unprivileged user's, who may make it read-only, and whom a read-only folder
    // stops.
    ASSERT_TRUE(ostrel::test::GiveToUnprivileged(dir.Path())) << std::strerror(errno);
    const std::string out = dir.File("out.wav"), state = dir.File("s.state"), dump = dir.File("dump.json");
    std::ofstream(dir.File("script.txt")) << "ticks 1\n";
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(dir.File("script.txt"))) << std::strerror(errno);
    const struct {
        const char* file;
        std::string arguments;
        std::string message; // before the clause that names the file left
    } cases[] = {
        {"out.wav", "render --test-signal " + ShellQuoted(out),
         "could not complete " + out + ": Permission denied; nothing was written"},
        {"s.state", "render --test-signal " + ShellQuoted(out) + " --state-out " + ShellQuoted(state),
         "cannot write " + state + ": Permission denied; nothing was written"},
        {"dump.json",
         "editor --script " + ShellQuoted(dir.File("script.txt")) + " --dump " + ShellQuoted(dump),
         "cannot write the dump " + dump + ": Permission denied; nothing was written"},
    };
    for (const auto& c : cases) {
        const std::string answer = ostrel::test::RunUnprivileged([&] {
            const ostrel::test::CallShim shim("read-only-at-commit", c.file,
                                              ostrel::test::ForUnprivileged(OSTREL_CALL_SHIM));
            const HostRun run = ostrel::test::RunHostForUnprivileged(OSTREL_TEST_BUNDLE, c.arguments);
            chmod(dir.Path().c_str(), 0755);
            return std::to_string(run.exitCode) + "\n" + run.out;
        });
        std::string left;
        for (const std::string& name : ostrel::test::FolderEntries(dir.Path())) {
            left = name.rfind(std::string(c.file) + ".tmp", 0) == 0 ? name : left;
        }
        ASSERT_NE(left, "") << answer;
        // The editor's run may say something of its own before the message.
        const std::string message = "ostrel-host: " + c.message + "; the temporary file " + dir.File(left) +
                                    " could not be removed: Permission denied\n";
        EXPECT_EQ(answer.substr(0, 2), "1\n") << answer;
        EXPECT_TRUE(answer.ends_with("\n" + message)) << answer;
        std::filesystem::remove(dir.File(left));
    }
}

// A replacement that cannot give the new file the set-ID bits of the file it replaces (the shim refuses
// them) puts it in place without them, and every writer says so once, naming the file, the bits and
// the system's reason.
TEST(OstrelHostRenderMessages, SetIdBitsAReplacementCouldNotKeepAreWarnedOf)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    TempDir dir("set-id");
    const std::string out = dir.File("out.wav"), state = dir.File("s.state"), shot = dir.File("shot.png");
    std::ofstream(dir.File("script.txt")) << "ticks 1\n";
    const std::string render = "render --test-signal --rate 8000 ";
    const struct {
        const char* file;
        std::string arguments;
        mode_t mode;
        const char* bits;
    } cases[] = {
        {"out.wav", render + ShellQuoted(out), 04755, "set-user-ID bit"},
        {"s.state", render + ShellQuoted(dir.File("o.wav")) + " --state-out " + ShellQuoted(state), 02755,
         "set-group-ID bit"},
        {"s.state", "state save " + ShellQuoted(state), 06755, "set-user-ID and set-group-ID bits"},
        {"shot.png",
         "editor --script " + ShellQuoted(dir.File("script.txt")) + " --screenshot " + ShellQuoted(shot),
         02755, "set-group-ID bit"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.file);
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        HostRun run;
        {
            const ostrel::test::CallShim shim("set-id-refused", c.file);
            run = Host(OSTREL_TEST_BUNDLE, c.arguments);
        }
        EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out;
        const std::string warning = "ostrel-host: warning: " + path + " was written without its " + c.bits +
                                    " (Operation not permitted)\n";
        EXPECT_NE(run.out.find(warning), std::string::npos) << c.arguments << "\n" << run.out;
        EXPECT_EQ(run.out.find("warning"), run.out.rfind("warning"))
            << "one warning alone: " << c.arguments << "\n"
            << run.out;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u) << c.arguments;
        EXPECT_GT(st.st_size, 3) << "the file was replaced: " << c.arguments;
        std::filesystem::remove(path);
    }
}

} // namespace
