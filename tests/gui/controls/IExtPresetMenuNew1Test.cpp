// The preset strip driven through the GUI object with a scripted menu, file chooser and alert
// double, on a plug-in with factory presets, parameters that presets leave alone, and preset files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/IParam.h"
#include "core/IPresetSlot.h"
#include "gui/controls/IExtPresetMenuNew1.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/controls/MenuScriptGui.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace {

using ostrel::test::TempDir;

// A plug-in with presets: a few parameters, one of them left alone by presets, the working slot
// followed by factory presets, and a "Factory Default" slot of the defaults. It counts what reaches
// the host and the change handler.
class BrowserPlug : public RecordingPlugin {
public:
    // kNParams is 4 and the commands start at 300, so an index alone tells a parameter from a
    // command in ParamChanged.
    enum Param { kGain, kMix, kChoice, kScale, kNParams };
    // The command numbers the strip sends for "Save as Default" and "Randomize Parameter".
    enum Command { kSaveAsDefault = 300, kRandomize };
    // The name at index k belongs to preset slot k + 1, because slot 0 is the working slot.
    static constexpr const char* kFactoryNames[] = {"Warm", "Bright", "Clean", "Dark", "Easy"};

    // Parameters are defined before the presets that refer to them. "Init" takes slot 0 and the
    // factory presets are appended behind it, an order that FactoryName and the browse positions
    // in the tests depend on.
    BrowserPlug() : RecordingPlugin(kNParams)
    {
        SetPresetFileIdentity(StrBuf("maker"), StrBuf("product"), StrBuf("1.0"));
        GetParam(kGain)->DefineDouble("Gain", 0.0, -24.0, 24.0, 0.1, "dB");
        GetParam(kMix)->DefineDouble("Mix", 100.0, 0.0, 100.0, 1.0, "%");
        GetParam(kChoice)->DefineEnum("Choice", 0, 3);
        GetParam(kScale)->DefineEnum("GUI Scale", 2, 7);
        GetParam(kScale)->SetIsPresetParam(false);
        MakePresetFromNamedParams("Init", {});
        // Each slot gets its own gain, 3 dB for slot 1 up to 15 dB for slot 5, inside the 24 dB
        // limit. The choice cycles through 0, 1 and 2, the three values it has.
        for (int k = 0; k < int(std::size(kFactoryNames)); ++k)
            AppendPresetFromNamedParams(kFactoryNames[k], {{kGain, 3.0 * (k + 1)}, {kChoice, k % 3}});
        FillPresetWithDefaults(&mDefault, "Factory Default");
    }
    // Counts calls instead of passing them on; the tests expect one round for each preset applied
    // and none for a refused or ignored action.
    void SendAllParamGestures() override { ++mGestureRounds; }
    // Counts values sent one at a time, which lets the tests tell a factory preset (one per
    // parameter) from a loaded file (none).
    void SendParamToHost(int, double) override { ++mValuesSent; }
    void ParamChanged(int index) override
    {
        if (index >= kNParams)
            mCommands.push_back(index);
        // Sticks at true once a change arrives while the GUI reports the mouse as down. It needs a
        // connected GUI, so no change may be reported before ConnectGraphics.
        mGestureSeen = mGestureSeen || GetGUI()->mMouseIsDown.load();
    }
    // Points into this object, and the strip receives it at construction, so the plug-in has to
    // outlive the strip's use of it.
    IPresetSlot* DefaultPreset() { return &mDefault; }

    int mGestureRounds = 0;
    int mValuesSent = 0;
    std::vector<int> mCommands;
    bool mGestureSeen = false;

private:
    IPresetSlot mDefault;
};

// A file that cannot be opened reads as an empty string, so a test comparing contents should also
// know that the file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the file, or replaces the contents of an existing one; without text the file ends up
// empty.
void Touch(const std::string& path, const std::string& text = "")
{
    std::ofstream(path) << text;
}

class PresetBrowser : public ::testing::Test {
protected:
    // Click points in the editor's layout at 100 %.
    static constexpr int kPresetsX = 300, kNameX = 400, kPreviousX = 510, kNextX = 540, kY = 10;

    // Connects the GUI to the plug-in before adding the strip. Both objects are made with new and
    // handed over, so tests use the two pointers but do not delete them.
    PresetBrowser()
    {
        gui = new MenuScriptGui(plug.get());
        plug->ConnectGraphics(gui);
        // Two frames of 27 x 23 design units at image scale 2.
        IBitmapRef button(nullptr, 54, 92, 2, false, 0, 2.0, 2.0);
        // The folder is passed with its trailing slash, and the chooser is later expected to
        // receive it in that form. The 15 is the longest name length given to the strip.
        browser = new IExtPresetMenuNew1(plug.get(), IRECTResize::Scaled(291, 5, 265, 23), 291, 5, &button,
                                         IRECT(320, 5, 499, 28), IText(20), 503, 5, &button, 531, 5, &button,
                                         BrowserPlug::kSaveAsDefault, BrowserPlug::kRandomize,
                                         (folder.Path() + "/").c_str(), "vlp", 15, plug->DefaultPreset(), 0);
        gui->AddControl(browser);
        // The scaled rectangle is read only after rescaling, so the bounds match the 100 % layout
        // that the click points assume.
        browser->Rescale(1.0, 1.0);
        browser->SetBounds(browser->GetScaledRect());
    }
    // Presses and releases at one point. The pick is the menu path to choose, such as
    // "Factory/Warm", and an empty one chooses nothing. It is queued before the press because the
    // menu opens while the mouse events are handled.
    void Click(int x, const char* pick = "")
    {
        // The buttons open no menu: only a menu click takes a scripted choice.
        if (x == kPresetsX || x == kNameX)
            gui->mPicks.push_back(pick);
        const IMouseMod left(true);
        gui->OnMouseDown(x, kY, &left);
        gui->OnMouseUp(x, kY, &left);
    }
    // Slot 0 holds the sound being edited, and applying a preset also renames it.
    std::string WorkingName() { return plug->PresetName(0).Get(); }
    // Slots count from 1 here: slot 1 gives index 0, "Warm". Slot 0 has no factory name and must
    // not be passed.
    std::string FactoryName(int slot) { return BrowserPlug::kFactoryNames[slot - 1]; }
    // The Factory submenu's lines that are ticked.
    std::vector<std::string> Ticked()
    {
        // Opens the menu without choosing, so looking at the ticks does not change the browse
        // position. The scripted GUI ends a ticked line with an asterisk.
        Click(kPresetsX);
        std::vector<std::string> ticked;
        for (const std::string& line : gui->mMenuLines)
            if (line.back() == '*')
                ticked.push_back(line);
        return ticked;
    }

    // Declared before the other members, so it is built first and destroyed last; the constructor
    // body needs both the plug-in and the folder.
    std::unique_ptr<BrowserPlug> plug = std::make_unique<BrowserPlug>();
    TempDir folder{"presets"};
    MenuScriptGui* gui;
    IExtPresetMenuNew1* browser;
};

TEST(ShortenName, CutsOnCodePointsAtTheMaximum)
{
    // A name is cut once it reaches the maximum, not only beyond it. Each side keeps (maximum - 5)
    // / 2 characters around the five of " ... ": 15 keeps 5 and 5, 7 keeps 1 and 1, and 6 would
    // keep none, so the name stays whole. An umlaut counts as one character although it takes two
    // bytes.
    struct Case {
        const char* name;
        int maximum;
        const char* shown;
    } cases[] = {
        {"Analog fresh up", 15, "Analo ... sh up"},
        {"Fourteen chars", 15, "Fourteen chars"},
        {"A much longer preset name", 15, "A muc ...  name"},
        {"Ännäßöü fresh üp", 15, "Ännäß ... sh üp"},
        {"Analog fresh up", 6, "Analog fresh up"},
        {"Analog", 7, "Analog"},
        {"Analogx", 7, "A ... x"},
    };
    for (const Case& c : cases) {
        const StrBuf name(c.name);
        EXPECT_STREQ(IExtPresetMenuNew1::ShortenName(&name, c.maximum).Get(), c.shown) << c.name;
    }
}

TEST_F(PresetBrowser, PreviousAndNextStepThroughTheFactoryPresetsWithoutWrapping)
{
    // Slot 0 plus five factory presets make six, so the last slot is 5.
    const int last = plug->NPresets() - 1;
    Click(kPreviousX);
    // -1 means that nothing has been browsed yet. Previous has nowhere to go from there and must
    // not reach the host.
    EXPECT_EQ(browser->BrowsePosition(), -1);
    EXPECT_EQ(plug->mGestureRounds, 0);
    // The first Next goes to slot 1, passing over the working slot.
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    EXPECT_EQ(WorkingName(), FactoryName(1));
    // The factory values are copied into slot 0 and the current index stays there, so later edits
    // do not land in a factory slot.
    EXPECT_EQ(plug->CurrentPresetIndex(), 0);
    EXPECT_EQ(plug->mGestureRounds, 1);
    // One value for each parameter, four in all, including the scale that presets leave alone.
    EXPECT_EQ(plug->mValuesSent, BrowserPlug::kNParams);
    // Slot 1 is the lower end: Previous stays there and does not step into slot 0 or wrap to the
    // last.
    Click(kPreviousX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    Click(kPresetsX, ("Factory/" + FactoryName(last)).c_str());
    EXPECT_EQ(browser->BrowsePosition(), last);
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), last);
    Click(kPreviousX);
    EXPECT_EQ(browser->BrowsePosition(), last - 1);
    EXPECT_EQ(WorkingName(), FactoryName(last - 1));
    // No change handler call during all these clicks may have found the mouse marked as down.
    EXPECT_FALSE(plug->mGestureSeen);
    // The factory slots themselves are never written.
    EXPECT_STREQ(plug->GetPresetSlot(last)->mName, FactoryName(last).c_str());
}

TEST_F(PresetBrowser, TheFactoryChoiceIsTickedUntilAnotherActionAndNextContinuesFromIt)
{
    // The name area opens the same menu as the presets button. The chosen slot becomes the browse
    // position, so Next goes from 3 to 4.
    Click(kNameX, ("Factory/" + FactoryName(3)).c_str());
    EXPECT_EQ(Ticked(), std::vector<std::string>{"  " + FactoryName(3) + "*"});
    Click(kNextX);
    EXPECT_EQ(WorkingName(), FactoryName(4));
    // Any action other than a factory choice ends browsing: the tick disappears, and the next step
    // starts again at slot 1.
    Click(kPresetsX, "Reset to Default");
    EXPECT_EQ(WorkingName(), "Factory Default");
    EXPECT_TRUE(Ticked().empty());
    Click(kNextX);
    EXPECT_EQ(browser->BrowsePosition(), 1);
    Click(kPresetsX, "Randomize Parameter");
    Click(kPresetsX, "Save as Default");
    // Both entries reach the plug-in only as command numbers through ParamChanged, in the order
    // they were chosen.
    EXPECT_EQ(plug->mCommands, (std::vector<int>{BrowserPlug::kRandomize, BrowserPlug::kSaveAsDefault}));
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
    // These lines come from the menu that Ticked opened last. Nine top entries are followed by one
    // line for each factory slot, 14 lines in total.
    EXPECT_EQ(std::vector<std::string>(gui->mMenuLines.begin(), gui->mMenuLines.begin() + 9), top);
    EXPECT_EQ(gui->mMenuLines.size(), top.size() + plug->NPresets() - 1) << "no User submenu without files";
}

TEST_F(PresetBrowser, UserListShowsRegularPresetFilesInNameOrder)
{
    // Fixes the sort order to byte values, so "B" comes before "a" whatever locale the test
    // machine uses.
    ostrel::test::ScopedEnv collate("LC_COLLATE", "C");
    // "c.vlp.bak" is listed as well: the extension need not stand at the end, and the label drops
    // only the last suffix, leaving "c.vlp".
    for (const char* name : {"b.vlp", "a.vlp", "notes.txt", "c.vlp.bak", "B.vlp"})
        Touch(folder.File(name));
    // A folder and a symbolic link with matching names must both be left out, as only regular
    // files count.
    mkdir(folder.File("d.vlp").c_str(), 0755);
    ASSERT_EQ(symlink(folder.File("a.vlp").c_str(), folder.File("e.vlp").c_str()), 0);
    IPopupMenu menu;
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&menu, (folder.Path() + "/").c_str(), ".vlp", 20), 4);
    std::vector<std::string> items;
    MenuScriptGui::Describe(menu, items);
    EXPECT_EQ(items, (std::vector<std::string>{"B", "a", "b", "c.vlp"}));

    TempDir many("many");
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.vlp", i);
        Touch(many.File(name));
    }
    IPopupMenu long_list;
    // With a limit of 20 the list holds 21 entries, p00 to p20, and the remaining nine files are
    // dropped.
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&long_list, many.Path().c_str(), ".vlp", 20), 21);
    EXPECT_STREQ(long_list.GetItemText(20), "p20");
    IPopupMenu none;
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&none, folder.File("missing").c_str(), ".vlp", 20), 0);
}

TEST_F(PresetBrowser, ARefusedFileKeepsTheEditsAndIsNamedInAnAlert)
{
    // The menu shows this file as "c.vlp". Choosing it adds the extension to the label again,
    // giving "c.vlp.vlp", which does not exist, so the load fails and the alert names that path.
    Touch(folder.File("c.vlp.bak"));
    // Cut off inside a tag, so the file opens but cannot be parsed.
    Touch(folder.File("broken.vlp"), "<VSTPreset><Param");
    IParam* gain = plug->GetParam(BrowserPlug::kGain);
    gain->SetFromNormalized(0.3);
    const double edited = gain->Value();
    // An edited value and an own name make it visible if a refused load changes the working slot
    // even partly.
    plug->RenamePreset(0, "My edit");
    for (const char* pick : {"User/c.vlp", "User/broken"}) {
        Click(kPresetsX, pick);
        EXPECT_EQ(gain->Value(), edited) << pick;
        EXPECT_EQ(WorkingName(), "My edit") << pick;
    }
    ASSERT_EQ(gui->mAlerts.size(), 2u);
    EXPECT_NE(gui->mAlerts[0].find(folder.File("c.vlp.vlp")), std::string::npos) << gui->mAlerts[0];
    EXPECT_NE(gui->mAlerts[1].find(folder.File("broken.vlp")), std::string::npos) << gui->mAlerts[1];
    EXPECT_NE(gui->mAlerts[1].find("well-formed"), std::string::npos) << gui->mAlerts[1];
    EXPECT_EQ(plug->mGestureRounds, 0);
}

TEST_F(PresetBrowser, SavedFilesHoldEveryParameterAndLoadingAppliesPresetParametersOnly)
{
    // A preset parameter with a continuous range, and a setting that presets leave alone.
    IParam* gain = plug->GetParam(BrowserPlug::kGain);
    IParam* scale = plug->GetParam(BrowserPlug::kScale);
    ASSERT_TRUE(gain->IsPresetParam());
    ASSERT_FALSE(scale->IsPresetParam());
    gain->SetFromNormalized(0.25); // -12 dB: the file's six decimals hold it exactly
    scale->SetValue(4);
    const double savedGain = gain->Value();
    // The scripted chooser gives this path for the save and again for the load further down.
    gui->mFileAnswer = folder.File("mine.vlp");
    Click(kPresetsX, "Save Preset...");
    EXPECT_EQ(gui->mChooserActions, std::vector<int>{IGraphics::kFileSave});
    EXPECT_EQ(gui->mChooserFolder, folder.Path() + "/");
    EXPECT_EQ(gui->mChooserTypes, "vlp");
    const std::string saved = ReadFile(folder.File("mine.vlp"));
    int params = 0;
    // The space after "<Param" keeps longer tag names out of the count. Searching on from at + 1
    // moves past the match just found.
    for (size_t at = saved.find("<Param "); at != std::string::npos; at = saved.find("<Param ", at + 1))
        ++params;
    EXPECT_EQ(params, BrowserPlug::kNParams);

    // Both parameters move away from their saved values. Loading must bring the gain back to -12
    // dB but leave the scale at 2, although the file holds 4 for it.
    gain->SetFromNormalized(0.8);
    scale->SetValue(2);
    Click(kPresetsX, "Load Preset...");
    EXPECT_EQ(gain->Value(), savedGain);
    EXPECT_EQ(scale->Value(), 2.0);
    EXPECT_EQ(WorkingName(), "mine");
    EXPECT_EQ(plug->mGestureRounds, 1);
    // A loaded file is announced by one gesture round alone, unlike a factory preset, which also
    // sends each value.
    EXPECT_EQ(plug->mValuesSent, 0);
    EXPECT_TRUE(gui->mAlerts.empty());
    // The chooser moved its copy of the folder: the User list still comes from the preset folder.
    Click(kPresetsX);
    EXPECT_EQ(gui->mMenuLines.back(), "  mine");
    EXPECT_EQ(gui->mChooserFolder, folder.Path() + "/");
}

TEST_F(PresetBrowser, AFailedSaveAlertsAndKeepsTheEarlierFile)
{
    gui->mFileAnswer = folder.File("missing/mine.vlp");
    Click(kPresetsX, "Save Preset...");
    ASSERT_EQ(gui->mAlerts.size(), 1u);
    EXPECT_NE(gui->mAlerts[0].find(folder.File("missing/mine.vlp")), std::string::npos) << gui->mAlerts[0];
    // Root may write regardless of mode bits, so the read-only folder would not refuse the save.
    if (geteuid() != 0) {
        gui->mFileAnswer = folder.File("mine.vlp");
        Click(kPresetsX, "Save Preset...");
        const std::string earlier = ReadFile(folder.File("mine.vlp"));
        // Only the folder loses its write permission; the existing file keeps its own mode. The
        // save is refused all the same, so it needs to create an entry in the folder and does not
        // simply write over the old file.
        chmod(folder.Path().c_str(), 0555);
        plug->GetParam(BrowserPlug::kGain)->SetFromNormalized(0.9);
        Click(kPresetsX, "Save Preset...");
        // Restored before any check, so the temporary folder can be emptied again whatever the
        // results are.
        chmod(folder.Path().c_str(), 0755);
        EXPECT_EQ(gui->mAlerts.size(), 2u);
        EXPECT_EQ(ReadFile(folder.File("mine.vlp")), earlier);
    }
    // A path too long to take is refused, never cut.
    gui->mFileAnswer = folder.Path() + "/" + std::string(IExtPresetMenuNew1::kMaxPathLength, 'x') + ".vlp";
    // The number of alerts so far depends on whether the read-only part ran, so only the increase
    // is checked.
    const size_t alerts = gui->mAlerts.size();
    Click(kPresetsX, "Load Preset...");
    EXPECT_EQ(gui->mAlerts.size(), alerts + 1);
    EXPECT_NE(gui->mAlerts.back().find("too long"), std::string::npos);
}

} // namespace

namespace {

// The alert of a failed "Save Preset..." gives the reason of the write itself, not a guess from the
// folder: a folder that can be written may still refuse the file. Run as nobody where the test runs as
// root, since root may write a file whatever its mode says; a read-only file stays as it was.
TEST_F(PresetBrowser, AFailedSaveGivesTheReasonOfTheWrite)
{
    OSTREL_NEED_UNPRIVILEGED();
    Touch(folder.File("notes.txt"));
    const std::string theirs = folder.File("theirs.vlp");
    Touch(theirs, "protected");
    ASSERT_TRUE(ostrel::test::GiveToUnprivileged(theirs)) << std::strerror(errno);
    ASSERT_EQ(chmod(theirs.c_str(), 0444), 0);
    // Everyone may write in the folder, so the refusal for the first case can only come from that
    // file's own mode.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
    struct Case {
        std::string chosen;
        const char* reason;
    };
    // Each path fails for a different reason: a read-only file, a name of 304 characters where
    // common file systems allow 255, a regular file used as a folder, and a folder that does not
    // exist. The reasons are the system's own error texts.
    const Case cases[] = {
        {theirs, "Permission denied"},
        {folder.File(std::string(300, 'n') + ".vlp"), "File name too long"},
        {folder.File("notes.txt/mine.vlp"), "Not a directory"},
        {folder.File("missing/mine.vlp"), "No such file or directory"},
    };
    std::string expected;
    for (const Case& c : cases)
        expected += "Presets: Could not save the preset file \"" + c.chosen + "\": " + c.reason + ".\n";
    // The alerts are gathered into one string and compared afterwards, so a missing, extra or
    // reordered alert shows up as a difference in the text.
    const std::string alerts = ostrel::test::RunUnprivileged([&] {
        std::string shown;
        for (const Case& c : cases) {
            // Cleared for each case so that an earlier alert is not added twice.
            gui->mAlerts.clear();
            gui->mFileAnswer = c.chosen;
            Click(kPresetsX, "Save Preset...");
            for (const std::string& alert : gui->mAlerts)
                shown += alert + "\n";
        }
        return shown;
    });
    EXPECT_EQ(alerts, expected);
    EXPECT_EQ(ReadFile(theirs), "protected");
}

} // namespace
