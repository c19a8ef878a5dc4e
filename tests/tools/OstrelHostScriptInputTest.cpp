// A script's pointer and key lines in the shipped plug-in's editor under a private Xvfb: input one
// line sends at once (a double click, a drag) gives what the same input arriving through the server
// gives when the editor keeps up with it, also when its first press opens a menu.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

class OstrelHostScriptInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server.Display().c_str());
    }

    // Runs the script in the editor; a run that hangs is stopped after a minute.
    ostrel::test::HostRun Editor(const std::string& script)
    {
        const std::string path = dir.File("script.txt");
        std::ofstream(path) << script;
        return ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "editor --script " + ShellQuoted(path), true,
                                     kTimeLimitSeconds);
    }

    // Lines that pass only when no menu is open before them: a click on the background and Escape
    // change nothing, then the module chooser's own menu opens first and takes a choice from it.
    static constexpr const char* kNextMenuIsItsOwn = "click 790 120\n"
                                                     "key Escape\n"
                                                     "ticks 2\n"
                                                     "click 341 267\n"
                                                     "menu Gate1\n"
                                                     "ticks 2\n"
                                                     "expect \"Module Display Mode\" \"Gate1\"\n";

    static constexpr int kTimeLimitSeconds = 60;
    ostrel::test::TempDir dir{"script-input"};
    std::unique_ptr<ostrel::test::ScopedEnv> display;
};

// The first press opens the popup's menu and the second, as a user's would, closes it: the window
// looks as it did before the double click, and the next menu opened is the one asked for.
TEST_F(OstrelHostScriptInput, ADoubleClickOnAPopupLeavesNoMenuBehind)
{
    const struct {
        const char* name;
        int x, y;
    } popups[] = {
        {"meter mode", 384, 138},
        {"module display", 341, 267},
        {"theme", 186, 15},
        {"loudness match", 789, 51},
    };
    for (const auto& p : popups) {
        SCOPED_TRACE(p.name);
        const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
        const std::string before = dir.File("before.png"), after = dir.File("after.png");
        const auto run = Editor("ticks 5\nmove " + at + "\nticks 2\nscreenshot " + before + "\ndblclick " +
                                at + "\nticks 2\nscreenshot " + after + "\n" + kNextMenuIsItsOwn);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const std::string shown = ostrel::test::ReadWholeFile(after);
        EXPECT_FALSE(shown.empty());
        EXPECT_TRUE(shown == ostrel::test::ReadWholeFile(before)) << "the window changed: a menu stays drawn";
    }
}

// A drag that starts on a popup opens its menu; the drag's moves are the menu's, highlighting the
// item they end on, and Return chooses it.
TEST_F(OstrelHostScriptInput, ADragFromAPopupMovesThroughItsMenu)
{
    // The meter mode's menu opens below the popup: PEAK, then RMS at 170 to 190.
    const auto run = Editor("ticks 5\ndrag 384 138 400 180\nkey Return\nticks 2\n"
                            "expect \"Meter Mode\" \"RMS\"\n" +
                            std::string(kNextMenuIsItsOwn));
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

} // namespace
