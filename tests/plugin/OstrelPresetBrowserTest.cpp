// The preset strip driven through the GUI object with a scripted menu, file chooser and alert
// double, on the plug-in with its factory presets, its preset parameters and preset files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/IParam.h"
#include "gui/controls/IExtPresetMenuNew1.h"
#include "model/GuiCommand.h"
#include "plugin/FactoryPresetTable.h"
#include "plugin/Ostrel.h"
#include "tests/gui/controls/MenuScriptGui.h"
#include "tests/support/TempDir.h"

namespace {

using ostrel::test::TempDir;

// Counts what reaches the host.
class BrowserPlug : public Ostrel {
public:
    // Neither override passes the call on to the base class, so a gesture round or a value sent is
    // only counted here.
    void SendAllParamGestures() override { ++mGestureRounds; }
    void SendParamToHost(int, double) override { ++mValuesSent; }
    void ParamChanged(int index) override
    {
        // The base class handles the change first. GetGUI() is dereferenced below, so the graphics
        // must be connected before a change arrives here. Calls made while the Ostrel base is
        // under construction run its own version, not this one.
        Ostrel::ParamChanged(index);
        // Indices from kNumParams upwards are menu commands rather than parameters, and are kept
        // in order of arrival.
        if (index >= kNumParams)
            mCommands.push_back(index);
        // Once a change has arrived with the mouse flag set, this stays true for the rest of the
        // test.
        mGestureSeen = mGestureSeen || GetGUI()->mMouseIsDown.load();
    }
    int mGestureRounds = 0;
    int mValuesSent = 0;
    std::vector<int> mCommands;
    bool mGestureSeen = false;
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Touch(const std::string& path, const std::string& text = "")
{
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    // Existing content is replaced, and empty text still creates the file.
    std::ofstream(path) << text;
}

class PresetBrowser : public ::testing::Test {
protected:
    // Click points in the editor's layout at 100 %.
    static constexpr int kPresetsX = 300, kNameX = 400, kPreviousX = 510, kNextX = 540, kY = 10;

    // The plug-in and the folder come from member initialisers, so both exist before this body
    // uses them. The fixture itself deletes neither gui nor browser.
    PresetBrowser()
    {
        gui = new MenuScriptGui(plug.get());
        plug->ConnectGraphics(gui);
        // Two frames of 27 x 23 design units at image scale 2.
        IBitmapRef button(nullptr, 54, 92, 2, false, 0, 2.0, 2.0);
        // The click points follow from these numbers: 300 lies left of the name field, 400 inside
        // its 320 to 499, 510 on the button from 503 to 530 (54 pixels at scale 2 are 27 units),
        // and 540 on the one starting at 531. Moving a rectangle means checking kPresetsX to
        // kNextX as well.
        browser = new IExtPresetMenuNew1(plug.get(), IRECTResize::Scaled(291, 5, 265, 23), 291, 5, &button,
                                         IRECT(320, 5, 499, 28), IText(20), 503, 5, &button, 531, 5, &button,
                                         kCmdSaveAsDefault, kCmdRandomizeParameter,
                                         (folder.Path() + "/").c_str(), "vlp", 15, plug->DefaultPreset(), 0);
        gui->AddControl(browser);
        browser->Rescale(1.0, 1.0);
        // The scaled rectangle is read after Rescale, so that the bounds are those for 100 %.
        browser->SetBounds(browser->GetScaledRect());
    }
    // The pick is queued before the mouse goes down, so it is ready when the menu opens. An empty
    // pick opens the menu just to record its lines.
    void Click(int x, const char* pick = "")
    {
        // The buttons open no menu: only a menu click takes a scripted choice.
        if (x == kPresetsX || x == kNameX)
            gui->mPicks.push_back(pick);
        const IMouseMod left(true);
        gui->OnMouseDown(x, kY, &left);
        gui->OnMouseUp(x, kY, &left);
    }
    std::string WorkingName() { return plug->PresetName(0).Get(); }
    // Slot 0 is the working preset and has no entry in the table, so slot 1 is entry 0.
    std::string FactoryName(int slot) { return FactoryPresetTable::Names()[slot - 1]; }
    // The Factory submenu's lines that are ticked.
    std::vector<std::string> Ticked()
    {
        Click(kPresetsX);
        std::vector<std::string> ticked;
        // A ticked line ends in an asterisk. Separators are "-", so back() has a character to look
        // at there too.
        for (const std::string& line : gui->mMenuLines)
            if (line.back() == '*')
                ticked.push_back(line);
        return ticked;
    }

    std::unique_ptr<BrowserPlug> plug = std::make_unique<BrowserPlug>();
    TempDir folder{"presets"};
    MenuScriptGui* gui;
    IExtPresetMenuNew1* browser;
};

TEST_F(PresetBrowser, PreviousAndNextStepThroughTheFactoryPresetsWithoutWrapping)
{
    // Slot 0 is the working preset, which makes the highest slot number also the number of factory
    // presets.
    const int last = plug->NPresets() - 1;
    // With nothing chosen yet the position is -1, and Previous must leave it there without telling
    // the host.
    Click(kPreviousX);
    EXPECT_EQ(browser->BrowsePosition(), -1);
    EXPECT_EQ(plug->mGestureRounds, 0);
    // Next goes from -1 straight to 1, passing over the working slot. The preset's name shows up
    // in slot 0 while the current index stays 0: browsing fills the working slot instead of
    // switching slots.
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    EXPECT_EQ(WorkingName(), FactoryName(1));
    EXPECT_EQ(plug->CurrentPresetIndex(), 0);
    // The counters run from construction, so these totals belong to the single effective step: one
    // gesture round and one value per parameter.
    EXPECT_EQ(plug->mGestureRounds, 1);
    EXPECT_EQ(plug->mValuesSent, kNumParams);
    Click(kPreviousX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    // Choosing from the menu moves the browse position too, which brings the test to the upper end
    // in one click.
    Click(kPresetsX, ("Factory/" + FactoryName(last)).c_str());
    EXPECT_EQ(browser->BrowsePosition(), last);
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), last);
    Click(kPreviousX);
    EXPECT_EQ(browser->BrowsePosition(), last - 1);
    EXPECT_EQ(WorkingName(), FactoryName(last - 1));
    EXPECT_FALSE(plug->mGestureSeen);
    // The factory slots themselves are never written.
    EXPECT_STREQ(plug->GetPresetSlot(last)->mName, FactoryName(last).c_str());
}

TEST_F(PresetBrowser, TheFactoryChoiceIsTickedUntilAnotherActionAndNextContinuesFromIt)
{
    // The name field opens the same menu as the presets button.
    Click(kNameX, ("Factory/" + FactoryName(3)).c_str());
    // Ticked() opens the menu with an empty pick. That must not disturb the position, because Next
    // is expected to go from 3 to 4 afterwards.
    EXPECT_EQ(Ticked(), std::vector<std::string>{"  " + FactoryName(3) + "*"});
    Click(kNextX);
    EXPECT_EQ(WorkingName(), FactoryName(4));
    Click(kPresetsX, "Reset to Default");
    EXPECT_EQ(WorkingName(), "Factory Default");
    EXPECT_TRUE(Ticked().empty());
    // The reset also forgot the position: Next starts again at 1 instead of going on from 4 to 5.
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    Click(kPresetsX, "Randomize Parameter");
    Click(kPresetsX, "Save as Default");
    EXPECT_EQ(plug->mCommands, (std::vector<int>{kCmdRandomizeParameter, kCmdSaveAsDefault}));
    EXPECT_TRUE(Ticked().empty());
    const std::vector<std::string> top = {"Load Preset...",
                                          "Reset to Default",
                                          "-",
                                          "Save Preset...",
                                          "Save as Default",
                                          "-",
                                          "Randomize Parameter",
                                          "-",
                                          "Factory"};
    // These lines were recorded by the Ticked() call above, which was the last to open the menu.
    EXPECT_EQ(std::vector<std::string>(gui->mMenuLines.begin(), gui->mMenuLines.begin() + 9), top);
    // Nine fixed lines plus one for each factory preset; with 18 slots that is 9 + 17 = 26.
    EXPECT_EQ(gui->mMenuLines.size(), top.size() + plug->NPresets() - 1) << "no User submenu without files";
}

TEST_F(PresetBrowser, ARefusedFileKeepsTheEditsAndIsNamedInAnAlert)
{
    // Picking "c.vlp" is expected to look for "c.vlp.vlp", which this test never creates, so it
    // covers a file that cannot be opened. The second file opens but breaks off inside a tag.
    Touch(folder.File("c.vlp.bak"));
    Touch(folder.File("broken.vlp"), "<VSTPreset><Param");
    IParam* gain = plug->GetParam(kInVolL);
    gain->SetFromNormalized(0.3);
    // The value is read back in the parameter's own units, so the check after each refusal can be
    // exact.
    const double edited = gain->Value();
    plug->RenamePreset(0, "My edit");
    for (const char* pick : {"User/c.vlp", "User/broken"}) {
        Click(kPresetsX, pick);
        EXPECT_EQ(gain->Value(), edited) << pick;
        EXPECT_EQ(WorkingName(), "My edit") << pick;
    }
    // A fatal check, since the lines below index both alerts.
    ASSERT_EQ(gui->mAlerts.size(), 2u);
    EXPECT_NE(gui->mAlerts[0].find(folder.File("c.vlp.vlp")), std::string::npos) << gui->mAlerts[0];
    EXPECT_NE(gui->mAlerts[1].find(folder.File("broken.vlp")), std::string::npos) << gui->mAlerts[1];
    EXPECT_NE(gui->mAlerts[1].find("well-formed"), std::string::npos) << gui->mAlerts[1];
    EXPECT_EQ(plug->mGestureRounds, 0);
}

TEST_F(PresetBrowser, SavedFilesHoldEveryParameterAndLoadingAppliesPresetParametersOnly)
{
    // A preset parameter with a continuous range, and a setting that presets leave alone.
    IParam* gain = nullptr;
    // Takes the first preset parameter whose range exceeds 2.0, which passes over on/off switches
    // and three-way choices such as 0 to 2.
    for (int i = 0; i < kNumParams && !gain; ++i)
        if (plug->GetParam(i)->IsPresetParam() && plug->GetParam(i)->Max() - plug->GetParam(i)->Min() > 2.0)
            gain = plug->GetParam(i);
    IParam* scale = plug->GetParam(kGUI_scale);
    ASSERT_TRUE(gain);
    ASSERT_FALSE(scale->IsPresetParam());
    gain->SetFromNormalized(0.3);
    scale->SetValue(4);
    const double savedGain = gain->Value();
    // The same scripted answer serves the save and the later load.
    gui->mFileAnswer = folder.File("mine.vlp");
    Click(kPresetsX, "Save Preset...");
    EXPECT_EQ(gui->mChooserActions, std::vector<int>{IGraphics::kFileSave});
    EXPECT_EQ(gui->mChooserFolder, folder.Path() + "/");
    EXPECT_EQ(gui->mChooserTypes, "vlp");
    const std::string saved = ReadFile(folder.File("mine.vlp"));
    int params = 0;
    // The space after "<Param" keeps longer tag names out of the count, and starting at at + 1
    // moves past the match just found.
    for (size_t at = saved.find("<Param "); at != std::string::npos; at = saved.find("<Param ", at + 1))
        ++params;
    EXPECT_EQ(params, kNumParams);

    // Both values now differ from those in the file, so the load shows which one it restores: the
    // gain returns, while the scale stays at 2 although 4 was saved.
    gain->SetFromNormalized(0.8);
    scale->SetValue(2);
    Click(kPresetsX, "Load Preset...");
    EXPECT_EQ(gain->Value(), savedGain);
    EXPECT_EQ(scale->Value(), 2.0);
    EXPECT_EQ(WorkingName(), "mine");
    EXPECT_EQ(plug->mGestureRounds, 1);
    // Unlike a factory step, which sends kNumParams values, loading a file gives one gesture round
    // and no single values.
    EXPECT_EQ(plug->mValuesSent, 0);
    EXPECT_TRUE(gui->mAlerts.empty());
    // The chooser moved its copy of the folder: the User list still comes from the preset folder.
    Click(kPresetsX);
    // User files follow the factory presets, and the loaded file carries no tick.
    EXPECT_EQ(gui->mMenuLines.back(), "  mine");
    EXPECT_EQ(gui->mChooserFolder, folder.Path() + "/");
}

TEST_F(PresetBrowser, AFailedSaveAlertsAndKeepsTheEarlierFile)
{
    gui->mFileAnswer = folder.File("missing/mine.vlp");
    Click(kPresetsX, "Save Preset...");
    ASSERT_EQ(gui->mAlerts.size(), 1u);
    EXPECT_NE(gui->mAlerts[0].find(folder.File("missing/mine.vlp")), std::string::npos) << gui->mAlerts[0];
    // Root is not bound by directory permissions, so the read-only folder would not make the save
    // fail.
    if (geteuid() != 0) {
        gui->mFileAnswer = folder.File("mine.vlp");
        Click(kPresetsX, "Save Preset...");
        const std::string earlier = ReadFile(folder.File("mine.vlp"));
        // Without write permission on the folder no entry can be created or renamed in it, though
        // an existing file could still be written in place. The expected alert therefore depends
        // on the save needing a new entry.
        chmod(folder.Path().c_str(), 0555);
        // Changes what would be saved, so that an overwritten file would differ from the earlier
        // one.
        plug->GetParam(kInVolL)->SetFromNormalized(0.9);
        Click(kPresetsX, "Save Preset...");
        // Restored before the checks and before TempDir goes away, so the folder can be emptied
        // again.
        chmod(folder.Path().c_str(), 0755);
        EXPECT_EQ(gui->mAlerts.size(), 2u);
        EXPECT_EQ(ReadFile(folder.File("mine.vlp")), earlier);
    }
    // A path too long to take is refused, never cut.
    gui->mFileAnswer = folder.Path() + "/" + std::string(IExtPresetMenuNew1::kMaxPathLength, 'x') + ".vlp";
    // The count so far is 1 or 2, depending on whether the read-only part ran, so the check is
    // relative.
    const size_t alerts = gui->mAlerts.size();
    Click(kPresetsX, "Load Preset...");
    EXPECT_EQ(gui->mAlerts.size(), alerts + 1);
    EXPECT_NE(gui->mAlerts.back().find("too long"), std::string::npos);
}

} // namespace
