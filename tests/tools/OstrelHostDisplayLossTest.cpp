// ostrel-host editor ended from outside while the plug-in may wait in a modal loop: when its X
// server ends under it, the process ends with one line on standard error and exit code 1 instead of
// turning its loop on the dead connection for good; when the desktop closes its window, it ends as a
// close always does, and a file dialog's program that never answers is ended with it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Painter.h"
#include "platform/x11/XTestInput.h"
#include "support/ReadWholeFile.h"
#include "tests/platform/x11/FakeZenity.h"
#include "tests/platform/x11/X11Probe.h"
#include "tests/tools/EditorProcess.h"
#include "tests/tools/HostRun.h"

// Last: its macros would reach the headers above.
#include <X11/Xlib.h>

namespace {

constexpr const char* kLostLine = "ostrel-host: the X display went away\n";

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

class OstrelHostWindowClose : public ZenityEditorTest, public ::testing::WithParamInterface<CloseCase> {
protected:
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
};

TEST_P(OstrelHostWindowClose, TheEditorEndsAsAnyCloseDoesAndZenityWithIt)
{
    const CloseCase& c = GetParam();
    Start({});
    ASSERT_NO_FATAL_FAILURE(OpenModalWait(c.clickX, c.clickY, c.item, c.shown));
    const unsigned long window = EditorWindow();
    ASSERT_NE(window, 0u);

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
