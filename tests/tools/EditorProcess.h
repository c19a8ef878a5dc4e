// An ostrel-host editor process under a test's own Xvfb, watched through a connection of the
// test's own, for tests that end it from outside while the plug-in may wait in a modal loop.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/AlertDialog.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XTestInput.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/platform/x11/FakeZenity.h"
#include "tests/tools/HostRun.h"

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

    // Waits for the process to end; its status as waitpid gives it, or -1 when it was still running
    // at the bound (it is then killed).
    int WaitForStatus()
    {
        int status = 0;
        if (pid <= 0 || !ostrel::test::WaitForChild(pid, kExitWaitMs, &status)) {
            return -1;
        }
        pid = -1;
        return status;
    }

    // Its exit code, or -1 when it was still running at the bound or did not exit by itself.
    int WaitForExit()
    {
        const int status = WaitForStatus();
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The same where the editor may start the file dialog's program: a fake zenity first on PATH that
// never answers, and the test as the subreaper of what the editor leaves behind.
class ZenityEditorTest : public EditorProcessTest {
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

    // Brings the started editor into a modal wait with real clicks: a menu opened at the point
    // (screen pixels), then its item chosen (null: the menu stays open), until the wait shows.
    void OpenModalWait(int clickX, int clickY, const char* item, Shown shown)
    {
        ASSERT_TRUE(WaitFor([&] { return Drawn(); })) << ostrel::test::ReadWholeFile(errors);
        XTestInput(*watcher).Click(clickX, clickY, 1, {});
        watcher->Sync();
        ASSERT_TRUE(WaitFor([&] { return Reached(Shown::Menu); })) << ostrel::test::ReadWholeFile(errors);
        if (item) {
            ASSERT_TRUE(ChooseInMenu(item)) << item;
        }
        ASSERT_TRUE(WaitFor([&] { return Reached(shown); })) << ostrel::test::ReadWholeFile(errors);
    }
};
