// ostrel-host editor ended from outside while the plug-in may wait in a modal loop: when its X
// server ends under it, the process ends with one line on standard error and exit code 1 instead of
// turning its loop on the dead connection for good; when the desktop closes its window, it ends as a
// close always does, and a file dialog's program that never answers is ended with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/AlertDialog.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Painter.h"
#include "platform/x11/XTestInput.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/platform/x11/FakeZenity.h"
#include "tests/platform/x11/X11Probe.h"
#include "tests/tools/HostRun.h"

// Last: its macros would reach the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

constexpr const char* kLostLine = "ostrel-host: the X display went away\n";
// Generous bounds: the editor's state shows within seconds, and the process ends within one or two
// once the server has gone or the window was closed.
constexpr int kStateWaitMs = 60000;
constexpr int kExitWaitMs = 30000;

// What shows that the editor has reached the state of a case.
enum class Shown {
    Drawn,  // the editor has drawn its picture at the screen's top left
    Marker, // the script reached its "dump" line
    Menu,   // a popup menu is open
    Alert,  // an alert is open
    Zenity, // the fake zenity has started and settled into never answering
};

struct LossCase {
    const char* name;
    const char* options;
    // The script's opening lines (null: no script); a "dump" of the marker file and lines that keep
    // it running for far longer than the test follow.
    const char* script;
    Shown shown;
    // Pressed by the test itself once the editor is drawn (screen pixels); x < 0 for none.
    int clickX = -1;
    int clickY = -1;
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.name;
}

// An editor process under the test's own Xvfb, watched through a connection of the test's own.
class EditorProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<ostrel::test::XvfbServer>();
        ASSERT_TRUE(server->Running()) << "Xvfb: " << server->Error();
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server->Display().c_str());
        watcher = X11Connection::Open(server->Display().c_str());
        ASSERT_TRUE(watcher);
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts ostrel-host over the real bundle with the arguments, standard error into a file.
    void Start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all = {"editor"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        pid = ostrel::test::SpawnHost(OSTREL_REAL_BUNDLE, all, errors);
        ASSERT_GT(pid, 0);
    }

    // Whether the process still runs; one that has ended is reaped and forgotten.
    bool Running()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) {
            pid = -1;
        }
        return pid > 0;
    }

    // Asks until the condition holds, the process has ended, or the bound has passed.
    bool WaitFor(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStateWaitMs);
        while (std::chrono::steady_clock::now() < end && Running()) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Whether the editor has drawn at the screen's top left, where its window lies (there is no
    // window manager to move it); the server's own screen is black there.
    bool Drawn()
    {
        std::vector<std::uint8_t> argb;
        int width = 0, height = 0;
        if (!CaptureScreen(*watcher, 0, 0, 64, 64, &argb, &width, &height)) {
            return false;
        }
        for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
            if (argb[i + 1] || argb[i + 2] || argb[i + 3]) {
                return true;
            }
        }
        return false;
    }

    bool Reached(Shown shown)
    {
        switch (shown) {
        case Shown::Drawn:
            return Drawn();
        case Shown::Marker:
            return std::filesystem::exists(marker);
        case Shown::Menu:
            return !OpenMenuWindows(*watcher).empty();
        case Shown::Alert:
            return !OpenAlertButtons(*watcher).empty();
        case Shown::Zenity:
            return zenity && zenity->Closed();
        }
        return false;
    }

    // Waits for the process to end; its exit code, or -1 when it was still running at the bound (it
    // is then killed) or did not exit by itself.
    int WaitForExit()
    {
        if (pid <= 0) {
            return -1;
        }
        const int fd = int(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            return -1;
        }
        pollfd ended{fd, POLLIN, 0};
        const int ready = poll(&ended, 1, kExitWaitMs);
        close(fd);
        if (ready != 1) {
            return -1;
        }
        int status = 0;
        const pid_t waited = waitpid(pid, &status, 0);
        pid = -1;
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Clicks the middle of the first open menu's item of that text; false when there is none.
    bool ChooseInMenu(const std::string& text)
    {
        const auto menus = OpenMenuWindows(*watcher);
        if (menus.empty()) {
            return false;
        }
        for (const MenuWindowItem& item : menus[0]) {
            if (item.text == text) {
                XTestInput input(*watcher);
                input.Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
                watcher->Sync();
                return true;
            }
        }
        return false;
    }

    ostrel::test::TempDir dir{"editor-process"};
    const std::string errors = dir.File("stderr.txt");
    const std::string marker = dir.File("marker.json");
    std::unique_ptr<ostrel::test::XvfbServer> server;
    std::unique_ptr<ostrel::test::ScopedEnv> display;
    std::unique_ptr<X11Connection> watcher;
    pid_t pid = -1;
    // A stand-in zenity first on PATH, for the cases that open a file dialog.
    std::unique_ptr<FakeZenity> zenity;
};

class OstrelHostDisplayLoss : public EditorProcessTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(OstrelHostDisplayLoss, TheEditorEndsWithOneLineAndExitCodeOne)
{
    const LossCase& c = GetParam();
    std::vector<std::string> arguments;
    const std::string options = c.options;
    if (options == "--input") {
        const std::string in = dir.File("in.wav");
        ostrel::test::WriteWav(in, 48000, 2, std::vector<float>(2 * 4800, 0.25f));
        arguments = {"--input", in};
    } else if (!options.empty()) {
        arguments = {options};
    }
    if (c.script) {
        const std::string path = dir.File("script.txt");
        std::ofstream script(path);
        script << c.script << "dump " << marker << "\n";
        // Each line takes a loop turn: the script is still running when the server ends.
        for (int i = 0; i < 200000; ++i) {
            script << "ticks 1\n";
        }
        arguments.insert(arguments.end(), {"--script", path});
    }
    Start(arguments);
    ASSERT_TRUE(WaitFor([&] { return Drawn(); })) << ostrel::test::ReadWholeFile(errors);
    if (c.clickX >= 0) {
        XTestInput input(*watcher);
        input.Click(c.clickX, c.clickY, 1, {});
        watcher->Sync();
    }
    ASSERT_TRUE(WaitFor([&] { return Reached(c.shown); })) << ostrel::test::ReadWholeFile(errors);

    watcher.reset();
    server.reset();
    const auto lost = std::chrono::steady_clock::now();
    const int code = WaitForExit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - lost).count();
    const std::string said = ostrel::test::ReadWholeFile(errors);
    ASSERT_EQ(code, 1) << "the editor went on without its X server (or ended otherwise):\n" << said;
    // The line ends the output, once; what the editor said before (its resize) may precede it.
    ASSERT_GE(said.size(), std::string(kLostLine).size()) << said;
    EXPECT_EQ(said.substr(said.size() - std::string(kLostLine).size()), kLostLine) << said;
    EXPECT_EQ(said.find(kLostLine), said.rfind(kLostLine)) << said;
    // Within a second or two on a quiet machine; the bound here leaves room for a loaded one.
    EXPECT_LT(seconds, 15.0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryEditorState, OstrelHostDisplayLoss,
    ::testing::Values(LossCase{"NoScript", "", nullptr, Shown::Drawn},
                      LossCase{"Input", "--input", nullptr, Shown::Drawn},
                      LossCase{"OwnWindow", "--own-window", nullptr, Shown::Drawn},
                      // The theme chooser opened by the test's own click, the loop on a real clock.
                      LossCase{"MenuWithoutScript", "", nullptr, Shown::Menu, 186, 15},
                      LossCase{"RunningScript", "", "ticks 10\n", Shown::Marker},
                      LossCase{"MenuOpen", "", "ticks 10\nclick 186 15\n", Shown::Menu},
                      LossCase{"AboutBox", "", "ticks 10\nclick 40 15\nmenu About ...\n", Shown::Alert},
                      // The script stands in for the file dialog and gives no answer.
                      LossCase{"FileDialog", "", "ticks 10\nclick 300 15\nmenu Load Preset...\n",
                               Shown::Marker},
                      // The value entry of the first de-esser's ratio knob, which a right click opens.
                      LossCase{"TextEntry", "", "ticks 10\nclick 310 690 right\nticks 2\n", Shown::Marker}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// The editor's host window closed by the desktop (its close button: WM_DELETE_WINDOW) while the
// plug-in waits in a modal loop the test opened with real clicks.
struct CloseCase {
    const char* name;
    int clickX; // opens a menu (screen pixels)
    int clickY;
    const char* item; // then chosen in it; null: the menu stays open
    Shown shown;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class OstrelHostWindowClose : public EditorProcessTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    void SetUp() override
    {
        EditorProcessTest::SetUp();
        // Children the editor leaves behind come to the test, which can then see that they have
        // ended whatever the system's first process does with orphans.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        zenity = std::make_unique<FakeZenity>(": > \"$0.closed\"\nexec sleep 3600");
    }

    void TearDown() override
    {
        EditorProcessTest::TearDown();
        const pid_t left = zenity->Pid();
        if (left > 0 && !zenity->Gone()) {
            kill(left, SIGKILL);
            waitpid(left, nullptr, 0);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // The editor's top-level window: the root's child named as the host names it.
    unsigned long EditorWindow()
    {
        for (const unsigned long window : WindowsWithProperty(*watcher, "WM_NAME")) {
            if (TextProperty(*watcher, window, "WM_NAME") == "Ostrel") {
                return window;
            }
        }
        return 0;
    }

    // Whether the process ends (reaped by its parent or, orphaned, by the test) within the bound.
    bool Ends(pid_t process)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExitWaitMs);
        while (std::chrono::steady_clock::now() < end) {
            waitpid(process, nullptr, WNOHANG);
            if (kill(process, 0) != 0 && errno == ESRCH) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_P(OstrelHostWindowClose, TheEditorEndsAsAnyCloseDoesAndZenityWithIt)
{
    const CloseCase& c = GetParam();
    Start({});
    ASSERT_TRUE(WaitFor([&] { return Drawn(); })) << ostrel::test::ReadWholeFile(errors);
    const unsigned long window = EditorWindow();
    ASSERT_NE(window, 0u);
    XTestInput(*watcher).Click(c.clickX, c.clickY, 1, {});
    watcher->Sync();
    ASSERT_TRUE(WaitFor([&] { return Reached(Shown::Menu); })) << ostrel::test::ReadWholeFile(errors);
    if (c.item) {
        ASSERT_TRUE(ChooseInMenu(c.item)) << c.item;
    }
    ASSERT_TRUE(WaitFor([&] { return Reached(c.shown); })) << ostrel::test::ReadWholeFile(errors);

    x11probe::SendDeleteWindow(*watcher, window);
    const int code = WaitForExit();
    EXPECT_EQ(code, 0) << "the editor stayed open in its modal wait (or ended otherwise):\n"
                       << ostrel::test::ReadWholeFile(errors);
    if (c.shown == Shown::Zenity) {
        EXPECT_TRUE(Ends(zenity->Pid())) << "zenity ran on after the editor closed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModalWaits, OstrelHostWindowClose,
    ::testing::Values(CloseCase{"MenuOpen", 186, 15, nullptr, Shown::Menu},
                      CloseCase{"AboutBox", 40, 15, "About ...", Shown::Alert},
                      // Nothing answers the file dialog without a script but zenity, which never does.
                      CloseCase{"FileDialogZenityNeverAnswers", 300, 15, "Save Preset...", Shown::Zenity}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
