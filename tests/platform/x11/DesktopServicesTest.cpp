// File and colour choosers and the link opener: argument vectors (never a shell), answers, missing
// programs, answers read with a bound, programs that do not end when they should, and answers of a
// zenity that a parent ignoring SIGCHLD leaves to the system to reap.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <ostream>

#include "platform/x11/DesktopServices.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/ProcessSpawner.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/platform/x11/FakeZenity.h"

namespace {

// Records what would be started; starts nothing.
class RecordingSpawner : public ProcessSpawner {
public:
    pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) override
    {
        calls.push_back(argv);
        if (fail) {
            *error = ENOENT;
            return -1;
        }
        if (outFd >= 0) {
            close(outFd); // nothing to write: the reader sees the end at once
        }
        return 4242;
    }
    pid_t SpawnAwaited(const std::vector<std::string>& argv, int outFd, int* error) override
    {
        return Spawn(argv, outFd, error);
    }
    bool Ended(pid_t, int* status) override
    {
        *status = 1;
        return true;
    }
    void Signal(pid_t, int) override {}
    void Abandon(pid_t) override {}

    std::vector<std::vector<std::string>> calls;
    bool fail = false;
};

// The test process ignores SIGCHLD while this lives, as a host may: the system then reaps its children
// itself and no exit status can be read.
class IgnoredSigchld {
public:
    IgnoredSigchld()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGCHLD, &ignore, &mBefore);
    }
    ~IgnoredSigchld() { sigaction(SIGCHLD, &mBefore, nullptr); }
    IgnoredSigchld(const IgnoredSigchld&) = delete;
    IgnoredSigchld& operator=(const IgnoredSigchld&) = delete;

private:
    struct sigaction mBefore {};
};

TEST(DesktopServicesTest, LinksOpenThroughXdgOpenWithTheTextAsOneArgument)
{
    RecordingSpawner spawner;
    EXPECT_TRUE(OpenLinkWith(spawner, "https://example.org/a b;rm -rf ~"));
    EXPECT_TRUE(OpenLinkWith(spawner, "/tmp/manual.pdf"));
    ASSERT_EQ(spawner.calls.size(), 2u);
    EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf ~"}));
    EXPECT_EQ(spawner.calls[1], (std::vector<std::string>{"xdg-open", "/tmp/manual.pdf"}));
}

TEST(DesktopServicesTest, EmptyOrOptionLikeLinksOpenNothingAndAnswerFalse)
{
    RecordingSpawner spawner;
    EXPECT_FALSE(OpenLinkWith(spawner, ""));
    EXPECT_FALSE(OpenLinkWith(spawner, "--help"));
    EXPECT_FALSE(OpenLinkWith(spawner, "-x"));
    EXPECT_TRUE(spawner.calls.empty());
    spawner.fail = true;
    EXPECT_FALSE(OpenLinkWith(spawner, "http://example.org"));
}

TEST(DesktopServicesTest, ZenityArgumentsForOpeningAndSaving)
{
    ostrel::test::ScopedEnv home("HOME", "/home/tester");
    FileRequest open;
    open.folder = "~/Presets";
    open.extensions = {"vlp"};
    EXPECT_EQ(ZenityFileChooser::Arguments(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--filename=/home/tester/Presets/",
                                        "--file-filter=*.vlp"}));
    FileRequest save;
    save.save = true;
    save.folder = "/data/";
    save.name = "-odd name.vlp";
    save.extensions = {"vlp"};
    EXPECT_EQ(ZenityFileChooser::Arguments(save),
              (std::vector<std::string>{"zenity", "--file-selection", "--save",
                                        "--filename=/data/-odd name.vlp", "--file-filter=*.vlp"}));
}

TEST(DesktopServicesTest, HomeIsExpandedOnlyAtTheStart)
{
    ostrel::test::ScopedEnv home("HOME", "/h");
    EXPECT_EQ(ExpandHome("~"), "/h");
    EXPECT_EQ(ExpandHome("~/x"), "/h/x");
    EXPECT_EQ(ExpandHome("~user/x"), "~user/x");
    EXPECT_EQ(ExpandHome("/a/~/b"), "/a/~/b");
}

TEST(DesktopServicesTest, WithoutZenityTheDialogAnswersCancelAndAnAlertSaysWhy)
{
    EventLoop loop(EventLoop::Clock::Manual);
    RecordingSpawner spawner;
    spawner.fail = true;
    std::vector<std::string> alerts;
    ZenityFileChooser chooser(loop, spawner, [&](const std::string& text) { alerts.push_back(text); });
    std::string path = "stale";
    EXPECT_FALSE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("zenity"), std::string::npos);
}

// Prints its last argument's path, or fails for "cancel".
constexpr const char* kEchoingZenity = R"(for a; do last="$a"; done
case "$last" in *cancel*) exit 1;; esac
printf '%s\n' "${last#--filename=}")";

TEST(DesktopServicesTest, ZenityAnswersAreReadFromItsOutputWhileTheLoopRuns)
{
    FakeZenity fake(kEchoingZenity);
    EventLoop loop(EventLoop::Clock::Manual);
    int turns = 0;
    loop.SetTurnHook([&] { ++turns; });
    ZenityFileChooser chooser(loop, DefaultSpawner(), {});
    FileRequest request;
    request.folder = "/tmp/some folder";
    request.name = "preset one.vlp";
    std::string path;
    EXPECT_TRUE(chooser.Choose(request, &path));
    EXPECT_EQ(path, "/tmp/some folder/preset one.vlp");
    EXPECT_GT(turns, 0);
    request.name = "cancel";
    EXPECT_FALSE(chooser.Choose(request, &path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(DefaultSpawner().Running(), 0u);
}

TEST(DesktopServicesTest, ScriptedChooserAnswersFromItsQueueOrWaitsInTheLoop)
{
    EventLoop loop(EventLoop::Clock::Manual);
    ScriptedFileChooser chooser(loop);
    chooser.Answer(std::string("/p/a.vlp"));
    chooser.Answer(std::nullopt);
    std::string path;
    EXPECT_TRUE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "/p/a.vlp");
    EXPECT_FALSE(chooser.Choose(FileRequest{}, &path));
    int turns = 0;
    loop.SetTurnHook([&] {
        if (++turns == 3) {
            EXPECT_TRUE(chooser.Waiting());
            chooser.Answer(std::string("/late.vlp"));
        }
    });
    EXPECT_TRUE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "/late.vlp");
    EXPECT_EQ(chooser.Requests().size(), 3u);
}

TEST(DesktopServicesTest, ZenityColourAnswersAreReadAndAnythingElseRefused)
{
    const std::pair<std::string, std::optional<RgbColor>> cases[] = {
        {"rgb(12,34,56)", RgbColor{12, 34, 56}},
        {"rgba(0,128,255,0.5)", RgbColor{0, 128, 255}},
        {"#0a0B0c", RgbColor{10, 11, 12}},
        {"rgb(255,0,255)", RgbColor{255, 0, 255}},
        {"rgb(256,0,0)", std::nullopt},
        {"rgb(4294967551,2,3)", std::nullopt},
        {"rgb(1,4294967298,3)", std::nullopt},
        {"rgba(1,2,18446744073709551619,0.5)", std::nullopt},
        {"rgb(00000000000000000000012,0,0)", RgbColor{12, 0, 0}},
        {"rgb(,2,3)", std::nullopt},
        {"rgba(1,2,3,)", std::nullopt},
        {"rgba(1,2,3,0.5.5)", std::nullopt},
        {std::string("rgb(1,2,3)\0junk", 15), std::nullopt},
        {"rgb(-1,0,0)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3) trailing", std::nullopt},
        {"#12345", std::nullopt},
        {"#12345g", std::nullopt},
        {"", std::nullopt},
        {"red", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        RgbColor color{7, 7, 7};
        EXPECT_EQ(ZenityColorChooser::ParseColor(text, &color), expected.has_value()) << text;
        EXPECT_EQ(color, expected.value_or(RgbColor{7, 7, 7})) << text;
    }
}

TEST(DesktopServicesTest, TheColourChooserRunsZenityWithThePromptAndTheStartingColour)
{
    ostrel::test::TempDir dir("zenity", ostrel::test::PlainTempBase());
    ostrel::test::ScopedEnv path("PATH", (dir.Path() + ":" + std::getenv("PATH")).c_str());
    {
        std::ofstream script(dir.File("zenity"));
        script << R"(#!/bin/sh
printf '%s\n' "$@" > "$0.args"
case "$2" in *Cancel*) exit 1;; esac
echo 'rgba(1,2,3,0.25)'
)";
    }
    chmod(dir.File("zenity").c_str(), 0755);
    EventLoop loop(EventLoop::Clock::Manual);
    ZenityColorChooser chooser(loop, DefaultSpawner());
    RgbColor color{200, 100, 50};
    EXPECT_TRUE(chooser.Choose("Select Color", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    std::ifstream args(dir.File("zenity.args"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(args, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"--color-selection", "--title=Select Color",
                                               "--color=rgb(200,100,50)"}));
    EXPECT_FALSE(chooser.Choose("Cancel", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    EXPECT_EQ(DefaultSpawner().Running(), 0u);
}

// How a dialog ended: its answer, what it said on standard error, and whether the loop had to be
// rescued from a zenity that nothing here ended.
struct DialogRun {
    bool chosen = false;
    std::string path;
    std::string errors;
    int ticks = 0;
    bool rescued = false;
    std::size_t running = 0;
};

// Runs the file dialog against the fake on a manual clock. The clock, and with it a 16 ms drawing
// timer and the grace given to zenity, moves on only once the fake has settled (closed its output
// or begun never answering): a grace can never run out before that, however slow the machine.
// cancelAfterTicks > 0 cancels the dialog once the timer has run that often.
DialogRun RunFileDialog(const FakeZenity& fake, int cancelAfterTicks)
{
    // Far more turns than any grace needs (ten turns see both out); a zenity still running then is
    // killed from here, long before its sleep would end.
    constexpr int kRescueTurns = 1000;
    EventLoop loop(EventLoop::Clock::Manual);
    PosixSpawner spawner;
    DialogRun run;
    loop.AddTimer(16000, [&] { ++run.ticks; });
    int turns = 0;
    loop.SetTurnHook([&] {
        if (fake.Closed()) {
            loop.Advance(100000);
        }
        if (++turns == kRescueTurns && fake.Pid() > 0) {
            run.rescued = true;
            kill(fake.Pid(), SIGKILL);
        }
    });
    ZenityFileChooser chooser(loop, spawner, {},
                              [&] { return cancelAfterTicks > 0 && run.ticks >= cancelAfterTicks; });
    testing::internal::CaptureStderr();
    run.chosen = chooser.Choose(FileRequest{}, &run.path);
    run.errors = testing::internal::GetCapturedStderr();
    run.running = spawner.Running();
    return run;
}

struct ZenityBehaviour {
    const char* name;
    const char* lines;
    std::string answer;   // what it finds to print
    const char* path;     // the path chosen, or null for a cancel
    bool cutShort;        // no line end after it: with the exit status unknown, no answer
    bool tooLong;         // one line on standard error says the answer was too long
    bool settles;         // it settles into running on: the loop turns (the timer runs) meanwhile
    int cancelAfterTicks; // the caller cancels (the editor closes) after this many timer runs
};

void PrintTo(const ZenityBehaviour& b, std::ostream* out)
{
    *out << b.name;
}

const std::string kLongestPath = "/" + std::string(PATH_MAX - 2, 'p');

const ZenityBehaviour kZenityBehaviours[] = {
    {"AnswersAndExits", R"(exec cat "$0.answer")", "/tmp/a b.vlp\n", "/tmp/a b.vlp", false, false, false, 0},
    {"AnswersTheLongestPath", R"(exec cat "$0.answer")", kLongestPath + "\r\n", kLongestPath.c_str(), false,
     false, false, 0},
    {"AnswersWithoutALineEnd", R"(exec cat "$0.answer")", "/tmp/a b.vlp", "/tmp/a b.vlp", true, false, false,
     0},
    {"CancelsAndExits", "exit 1", "", nullptr, false, false, false, 0},
    {"AnswersOneByteTooLong", R"(exec cat "$0.answer")", kLongestPath + "p\n", nullptr, false, true, false,
     0},
    {"AnswersWithANul", R"(exec cat "$0.answer")", std::string("/x/safe.vlp\0/../../etc/passwd\n", 30),
     nullptr, false, false, false, 0},
    {"Floods", "exec head -c 50000000 /dev/zero", "", nullptr, false, true, false, 0},
    {"ClosesItsOutputAndSleeps", "exec >&-\n: > \"$0.closed\"\nexec sleep 120", "", nullptr, false, false,
     true, 0},
    {"AnswersClosesItsOutputAndSleeps", "cat \"$0.answer\"\nexec >&-\n: > \"$0.closed\"\nexec sleep 120",
     "/tmp/a.vlp\n", nullptr, false, false, true, 0},
    {"ClosesItsOutputAndIgnoresSigterm", "trap '' TERM\nexec >&-\n: > \"$0.closed\"\nexec sleep 120", "",
     nullptr, false, false, true, 0},
    {"NeverAnswersAndTheEditorCloses", ": > \"$0.closed\"\nexec sleep 120", "", nullptr, false, false, true,
     3},
};

class ZenityBehaviourTest : public ::testing::TestWithParam<ZenityBehaviour> {
protected:
    // The dialog's run against the fake, whose answer is expected: the one it gives when its exit
    // status is seen, or, when not, the one its output gives alone.
    void ExpectTheDialogEnds(bool statusSeen)
    {
        const ZenityBehaviour& b = GetParam();
        FakeZenity fake(b.lines);
        fake.SetAnswer(b.answer);
        const DialogRun run = RunFileDialog(fake, b.cancelAfterTicks);
        const char* path = statusSeen || !b.cutShort ? b.path : nullptr;
        EXPECT_FALSE(run.rescued) << "zenity was left running";
        EXPECT_EQ(run.chosen, path != nullptr);
        EXPECT_EQ(run.path, path ? path : "");
        const std::string told = "Ostrel: the file dialog's answer is longer than " +
                                 std::to_string(PATH_MAX - 1) + " bytes: taken as a cancel\n";
        EXPECT_EQ(run.errors, b.tooLong ? told : "");
        if (b.settles) {
            EXPECT_GE(run.ticks, 1) << "nothing was drawn while zenity ran on";
        }
        EXPECT_EQ(run.running, 0u);
        EXPECT_TRUE(fake.Gone());
    }
};

// Whatever zenity does, the dialog ends with its answer or a cancel, the loop keeps turning while
// zenity runs on, and zenity is ended and reaped before the dialog returns.
TEST_P(ZenityBehaviourTest, TheDialogEndsAndZenityIsReaped)
{
    ExpectTheDialogEnds(true);
}

// A parent that ignores SIGCHLD: the system reaps zenity and its exit status is lost, but not its
// answer; a cancel, which prints nothing, stays a cancel, and nothing waits for a status that never
// comes.
TEST_P(ZenityBehaviourTest, UnderAParentIgnoringSigchldTheAnswerIsWhatZenityPrinted)
{
    const IgnoredSigchld ignored;
    ExpectTheDialogEnds(false);
}

INSTANTIATE_TEST_SUITE_P(Zenity, ZenityBehaviourTest, ::testing::ValuesIn(kZenityBehaviours),
                         [](const ::testing::TestParamInfo<ZenityBehaviour>& info) {
                             return std::string(info.param.name);
                         });

// A loop told to quit turns no more: the dialog ends as a cancel at once, and zenity, killed, is left
// for the spawner's reaping.
TEST(DesktopServicesTest, WhenTheLoopQuitsZenityIsKilledAndLeftForTheReaping)
{
    FakeZenity fake(": > \"$0.closed\"\nexec sleep 120");
    EventLoop loop(EventLoop::Clock::Manual);
    PosixSpawner spawner;
    loop.SetTurnHook([&] {
        if (fake.Closed()) {
            loop.Quit();
        }
    });
    ZenityFileChooser chooser(loop, spawner, {});
    std::string path = "stale";
    EXPECT_FALSE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "");
    // Bounded: SIGKILL ends it at once.
    for (int i = 0; i < 2000 && spawner.Running() > 0; ++i) {
        usleep(5000);
        spawner.ReapFinished();
    }
    EXPECT_EQ(spawner.Running(), 0u);
    EXPECT_TRUE(fake.Gone());
}

TEST(DesktopServicesTest, UnderAParentIgnoringSigchldTheColourChooserAnswersAndCancels)
{
    FakeZenity fake("case \"$2\" in *Cancel*) exit 1;; esac\necho 'rgb(1,2,3)'");
    const IgnoredSigchld ignored;
    EventLoop loop(EventLoop::Clock::Manual);
    PosixSpawner spawner;
    ZenityColorChooser chooser(loop, spawner);
    RgbColor color{200, 100, 50};
    EXPECT_TRUE(chooser.Choose("Select Color", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    EXPECT_FALSE(chooser.Choose("Cancel", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    EXPECT_EQ(spawner.Running(), 0u);
}

TEST(DesktopServicesTest, AColourAnswerLongerThanAnyColourIsACancel)
{
    FakeZenity fake(R"(exec cat "$0.answer")");
    fake.SetAnswer("rgb(1,2,3)" + std::string(55, ' ') + "\n");
    EventLoop loop(EventLoop::Clock::Manual);
    PosixSpawner spawner;
    ZenityColorChooser chooser(loop, spawner);
    RgbColor color{9, 9, 9};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(chooser.Choose("Select Color", &color));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ostrel: the colour chooser's answer is longer than 64 bytes: taken as a cancel\n");
    EXPECT_EQ(color, (RgbColor{9, 9, 9}));
    EXPECT_EQ(spawner.Running(), 0u);
}

TEST(ProcessSpawnerTest, FinishedChildrenAreReapedWithoutSignalHandlers)
{
    PosixSpawner spawner;
    int error = 0;
    ASSERT_GT(spawner.Spawn({"true"}, -1, &error), 0);
    for (int i = 0; i < 200 && spawner.Running() > 0; ++i) {
        usleep(5000);
        spawner.ReapFinished();
    }
    EXPECT_EQ(spawner.Running(), 0u);
    EXPECT_EQ(spawner.Spawn({}, -1, &error), -1);
    EXPECT_EQ(spawner.SpawnAwaited({}, -1, &error), -1);
}

// The reaping of finished children (on every tick of an open editor) leaves an awaited child alone:
// its caller learns its exit status, however the two calls fall.
TEST(ProcessSpawnerTest, AnAwaitedChildsExitStatusIsKeptForItsCaller)
{
    PosixSpawner spawner;
    int error = 0;
    const pid_t pid = spawner.SpawnAwaited({"sh", "-c", "exit 3"}, -1, &error);
    ASSERT_GT(pid, 0);
    siginfo_t info{};
    // Waits for its end without reaping it.
    ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
    spawner.ReapFinished();
    int status = 0;
    EXPECT_TRUE(spawner.Ended(pid, &status));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(spawner.Running(), 0u);
    // Unknown now: answered as ended, without a status, and never signalled.
    EXPECT_TRUE(spawner.Ended(pid, &status));
    EXPECT_EQ(status, -1);
}

// Whether the child ends within the bound (only a hang's catch), without reaping it; how, in *info.
bool EndsUnreaped(pid_t pid, siginfo_t* info)
{
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{pidfd, POLLIN, 0};
    const bool ready = pidfd >= 0 && poll(&ended, 1, 30000) == 1;
    if (pidfd >= 0) {
        close(pidfd);
    }
    return ready && waitid(P_PID, id_t(pid), info, WEXITED | WNOWAIT) == 0;
}

// A process that ends at once on a signal kills the programs it waits for (a chooser whose answer
// nobody will read) and leaves a program it only started (what a link was opened with) running.
TEST(ProcessSpawnerTest, KillingAwaitedChildrenLeavesTheOthersRunning)
{
    PosixSpawner spawner;
    int error = 0;
    const pid_t awaited = spawner.SpawnAwaited({"sleep", "3600"}, -1, &error);
    const pid_t started = spawner.Spawn({"sleep", "3600"}, -1, &error);
    ASSERT_GT(awaited, 0);
    ASSERT_GT(started, 0);
    KillAwaitedChildren();
    siginfo_t info{};
    ASSERT_TRUE(EndsUnreaped(awaited, &info));
    EXPECT_EQ(info.si_code, CLD_KILLED);
    EXPECT_EQ(info.si_status, SIGKILL);
    int status = 0;
    EXPECT_TRUE(spawner.Ended(awaited, &status));
    EXPECT_EQ(status, -1);
    info = {};
    EXPECT_EQ(waitid(P_PID, id_t(started), &info, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(info.si_pid, 0) << "a program that was only started was killed";
    kill(started, SIGKILL);
    ASSERT_TRUE(EndsUnreaped(started, &info));
    spawner.ReapFinished();
    EXPECT_EQ(spawner.Running(), 0u);
}

// A child that someone else reaped (the system, for a parent that ignores SIGCHLD) has ended with a
// status nobody here can know: not the -1 of a child a signal ended.
TEST(ProcessSpawnerTest, AChildReapedElsewhereEndsWithAnUnknownStatus)
{
    PosixSpawner spawner;
    int error = 0;
    const pid_t pid = spawner.SpawnAwaited({"sh", "-c", "exit 0"}, -1, &error);
    ASSERT_GT(pid, 0);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    int status = 0;
    EXPECT_TRUE(spawner.Ended(pid, &status));
    EXPECT_EQ(status, kExitUnknown);
    EXPECT_EQ(spawner.Running(), 0u);
}

} // namespace
