// The Info menu driven through the GUI object with a scripted menu, alert and link double.
#include <gtest/gtest.h>

#include "gui/controls/IMyHelpMenuTTScaleOS.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/controls/MenuScriptGui.h"

namespace {

// The editor's indices of the three settings.
enum { kScale = 1, kTooltips = 4, kTolerances = 264, kParams = 265 };

// Drives the Info menu as a user would. Click queues a scripted choice and sends a press and
// release; the menu double records the lines it was given and answers with the queued choice.
// InfoPlug holds the three settings the menu works on and logs what reaches the change handler,
// while InfoMenu connects plug-in, GUI object and menu control before each test. The tests compare
// the recorded lines, links, alerts and events with expected text.
class InfoPlug : public RecordingPlugin {
public:
    // kParams is one more than the highest index in use, which makes 264 the last valid parameter.
    InfoPlug() : RecordingPlugin(kParams)
    {
        // The second argument is the default index and the third the number of values. Scale
        // therefore starts at 100%, tooltips on and tolerances off, which decides the ticks
        // expected in the first menu.
        GetParam(kScale)->DefineEnum("GUI Scale", 2, 7);
        const char* scales[] = {"50%", "75%", "100%", "125%", "150%", "175%", "200%"};
        for (int i = 0; i < 7; ++i)
            GetParam(kScale)->AddDisplayText(i, scales[i]);
        GetParam(kTooltips)->DefineEnum("Toggle Tooltips", 1, 2);
        GetParam(kTolerances)->DefineEnum("EQ Component Tolerances Off/On", 0, 2);
    }
    // Runs while mGestureSeen and the ParamChanged override still exist; both are gone once this
    // destructor has finished.
    ~InfoPlug() override { StopGraphicsThread(); }
    void ParamChanged(int index) override
    {
        RecordingPlugin::ParamChanged(index);
        // Stays true once a change has arrived with the mouse-down flag set. The GUI object is
        // dereferenced, so it has to be connected before a change is announced.
        mGestureSeen = mGestureSeen || GetGUI()->mMouseIsDown.load();
    }
    bool mGestureSeen = false;
};

class InfoMenu : public ::testing::Test {
protected:
    InfoMenu()
    {
        gui = new MenuScriptGui(&plug);
        plug.ConnectGraphics(gui);
        // The About box prints this rate as 44100.00 Hz.
        plug.StoreSampleRate(44100.0);
        menu = new IMyHelpMenuTTScaleOS(&plug, IRECT(0, 0, 144, 32), "https://manual", "https://changes",
                                        kTooltips, -1, kScale, -1, kTolerances);
        gui->AddControl(menu);
        // The bounds are taken from the scaled rectangle, so the rescale has to come first.
        menu->Rescale(1.0, 1.0);
        menu->SetBounds(menu->GetScaledRect());
    }
    // A click as the window delivers it: the mouse-down flag is set before the control sees it.
    void Click(const char* pick)
    {
        // Queued before the press because the menu takes the front of the queue while the click is
        // handled. An empty string dismisses the menu.
        gui->mPicks.push_back(pick);
        const IMouseMod left(true);
        gui->OnMouseDown(10, 10, &left);
        gui->OnMouseUp(10, 10, &left);
    }

    InfoPlug plug;
    MenuScriptGui* gui;
    IMyHelpMenuTTScaleOS* menu;
};

TEST_F(InfoMenu, ItemsAndTicksWithTheEditorsArguments)
{
    Click("");
    const std::vector<std::string> expected = {"#Info",
                                               "-",
                                               "About ...",
                                               "Open Manual ...",
                                               "Check Version ...",
                                               "-",
                                               "Enable Tooltips*",
                                               "-",
                                               "Enable EQ Component Tolerances",
                                               "-",
                                               "GUI Scale",
                                               "  50%",
                                               "  75%",
                                               "  100%*",
                                               "  125%",
                                               "  150%",
                                               "  175%",
                                               "  200%"};
    EXPECT_EQ(gui->mMenuLines, expected);
    // The double starts with this flag true, so false also proves that a menu was opened and
    // stored the flag it saw.
    EXPECT_FALSE(gui->mFlagWhileOpen);
    EXPECT_TRUE(plug.mEvents.empty()) << "dismissing changes nothing";
    // Rebuilt on every click: a changed setting shows at once, and no entry is doubled.
    plug.GetParam(kTooltips)->SetValue(0);
    plug.GetParam(kTolerances)->SetValue(1);
    Click("");
    EXPECT_EQ(gui->mMenuLines[6], "Enable Tooltips");
    EXPECT_EQ(gui->mMenuLines[8], "Enable EQ Component Tolerances*");
    EXPECT_EQ(gui->mMenuLines.size(), expected.size());
}

TEST_F(InfoMenu, ChoicesChangeSettingsWithoutTellingTheHost)
{
    Click("GUI Scale/150%");
    // Counting from 0 at "50%", the entry "150%" has index 4, and the parameter holds that index,
    // not the percentage.
    EXPECT_EQ(plug.GetParam(kScale)->Value(), 4.0);
    Click("Enable Tooltips");
    EXPECT_EQ(plug.GetParam(kTooltips)->Value(), 0.0);
    Click("Enable Tooltips");
    EXPECT_EQ(plug.GetParam(kTooltips)->Value(), 1.0);
    Click("Enable EQ Component Tolerances");
    EXPECT_EQ(plug.GetParam(kTolerances)->Value(), 1.0);
    // Only the change handler hears of them: no host gesture or value, and no user gesture.
    const std::vector<std::string> expected = {"changed 1", "changed 4", "changed 4", "changed 264"};
    EXPECT_EQ(plug.mEvents, expected);
    EXPECT_FALSE(plug.mGestureSeen);
}

TEST_F(InfoMenu, LinksAndTheAboutBox)
{
    Click("Open Manual ...");
    Click("Check Version ...");
    EXPECT_EQ(gui->mLinks, (std::vector<std::string>{"https://manual", "https://changes"}));
    Click("About ...");
    // Stops the test if no alert was shown, since the next checks read element 0.
    ASSERT_EQ(gui->mAlerts.size(), 1u);
    EXPECT_EQ(gui->mAlertTypes[0], 0);
    EXPECT_EQ(gui->mAlerts[0], "About: Manufacturer: Velmorande\nPlugin name: Ostrel\nVersion: 1.4.13\n"
                               "Build date: Dec 28 2020\nFormat: RTAS x32\nHost: Unknown\n"
                               "Channels: 3-2 (3-2)\nPlugin delay: 0 smp\nSample Rate: 44100.00 Hz\n");
    // Marks one input as unconnected. The first figure drops from 3 to 2, while the figures in
    // brackets stay as they were.
    plug.MarkInputsConnected(2, 1, false);
    EXPECT_NE(std::string(menu->AboutText().Get()).find("Channels: 2-2 (3-2)\n"), std::string::npos);
}

} // namespace
