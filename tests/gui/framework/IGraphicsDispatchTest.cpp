// Event dispatch: hit search, capture, host gestures, mouse-over, keys, the value editor and typed text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gui/framework/GuiKeyCode.h"
#include "gui/framework/IGraphics.h"
#include "support/CommaLocale.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/PromptRecordingGui.h"
#include "tests/gui/framework/TestControl.h"

namespace {

using Events = std::vector<std::string>;

// Feeds mouse, wheel, key and text input to a GUI object and compares what reaches the controls
// and the host. The fixture's controls and the plug-in write to one event list, so the tests can
// check order across both, such as a gesture beginning before the control's mouse down. A press
// captures the control under it, and later drags, keys and the release go there until the capture
// ends. ParamChanged also notes whether the change arrived on the GUI thread with the left button
// held, which is how a user's change is told from others.
class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(4)
    {
        GetParam(0)->DefineDouble("Gain", 0.0, 0.0, 10.0, 0.1);
        GetParam(1)->DefineDouble("Freq", 1000.0, 20.0, 20000.0, 1.0);
        // Texts defined out of value order.
        GetParam(2)->DefineEnum("Mode", 0, 3);
        GetParam(2)->AddDisplayText(2, "High");
        GetParam(2)->AddDisplayText(0, "Low");
        GetParam(2)->AddDisplayText(1, "Mid");
        GetParam(3)->DefineInt("Count", 0, 0, 8);
    }
    // Stops the graphics thread while the object is still whole: once this body ends, mFlagsSeen
    // is destroyed and ParamChanged no longer resolves to the override below.
    ~Plug() override { StopGraphicsThread(); }
    void ParamChanged(int index) override
    {
        RecordingPlugin::ParamChanged(index);
        // What the handler would read: the mouse flags, trusted only on the GUI thread.
        const IGraphics* gui = GetGUI();
        // One entry per parameter change, true only if all the conditions hold; with no GUI
        // connected it is false.
        mFlagsSeen.push_back(gui && gui->OnGuiThread() && gui->mMouseIsDown.load() &&
                             gui->mLastMouseMod.load().L);
    }
    std::vector<bool> mFlagsSeen;
};

using Gui = PromptRecordingGui<IGraphics>;

// Five controls in a fixed order, which the tests rely on for indexes: background 0, gain 1, freq
// 2, mode 3, label 4. For the three bound ones the parameter index is thus one less than the
// control index. Background and label are bound to nothing.
struct Fixture {
    Fixture()
    {
        gui = new Gui(&plug, 200, 100, 60);
        plug.ConnectGraphics(gui);
        background = Add(-1, IRECT(0, 0, 200, 100));
        gain = Add(0, IRECT(10, 10, 50, 50));
        freq = Add(1, IRECT(60, 10, 100, 50));
        mode = Add(2, IRECT(110, 10, 150, 50));
        label = Add(-1, IRECT(160, 10, 190, 50));
        // Drops whatever connecting and adding recorded, so that each test starts with an empty
        // list.
        plug.mEvents.clear();
    }
    TestControl* Add(int param, IRECT rect)
    {
        TestControl* control = new TestControl(&plug, param, rect);
        // Control calls go into the plug-in's own list, which makes their order relative to begin,
        // send, changed and end visible.
        control->RecordsTo = &plug.mEvents;
        gui->AddControl(control);
        return control;
    }
    Plug plug;
    Gui* gui;
    TestControl* background;
    TestControl* gain;
    TestControl* freq;
    TestControl* mode;
    TestControl* label;
};

const IMouseMod kLeft(true);

} // namespace

TEST(IGraphicsDispatch, GestureBeginsBeforeTheControlsDownAndEndsAfterItsUp)
{
    Fixture f;
    f.gui->OnMouseDown(20, 20, &kLeft);
    EXPECT_TRUE(f.gui->mMouseIsDown.load());
    EXPECT_EQ(f.gui->MouseCapture(), 1);
    f.gui->OnMouseDrag(20, 20, &kLeft); // same position: nothing
    // Drags report the position and the step from the last one: 20,20 to 25,14 is 5 -6, and from
    // there to 120,90 is 95 76.
    f.gui->OnMouseDrag(25, 14, &kLeft);
    f.gui->OnMouseDrag(120, 90, &kLeft); // off the control: still captured
    f.gui->OnMouseUp(120, 90, &kLeft);
    EXPECT_FALSE(f.gui->mMouseIsDown.load());
    EXPECT_EQ(f.plug.mEvents, (Events{"begin 0", "down 20,20", "drag 25,14 5 -6", "drag 120,90 95 76",
                                      "up 120,90", "end 0"}));
    EXPECT_EQ(f.gui->MouseCapture(), -1);
}

TEST(IGraphicsDispatch, AnUpWithoutADownStillEndsTheGestureOfTheControlUnderIt)
{
    Fixture f;
    // Sets the button flag but captures nothing, so the drag that follows has no receiver.
    f.gui->OnMouseDown(500, 500, &kLeft); // outside every control
    EXPECT_EQ(f.gui->MouseCapture(), -1);
    EXPECT_TRUE(f.gui->mMouseIsDown.load());
    f.gui->OnMouseDrag(510, 500, &kLeft);
    // Without a capture the release goes to the control under the mouse, here freq, and ends
    // gesture 1 although none was begun.
    f.gui->OnMouseUp(70, 20, &kLeft);
    EXPECT_EQ(f.plug.mEvents, (Events{"up 70,20", "end 1"}));
}

TEST(IGraphicsDispatch, HiddenAndGreyedControlsGetNoCalls)
{
    Fixture f;
    f.gain->Hide(true);
    f.freq->GreyOut(true);
    // Five calls follow, three mouse and one each of wheel and double-click; counting the two
    // releases, all of them fall through to the background.
    f.gui->OnMouseDown(20, 20, &kLeft);
    f.gui->OnMouseUp(20, 20, &kLeft);
    f.gui->OnMouseWheel(70, 20, &kLeft, 1);
    f.gui->OnMouseDoubleClick(70, 20, &kLeft);
    f.gui->OnMouseUp(70, 20, &kLeft);
    EXPECT_TRUE(f.gain->mCalls.empty());
    EXPECT_TRUE(f.freq->mCalls.empty());
    // The background under them takes the clicks.
    EXPECT_EQ(f.background->mCalls.size(), 5u);
    // The greyed control is passed over and the background takes no keys, so the key counts as
    // unhandled.
    EXPECT_FALSE(f.gui->OnKeyDown(70, 20, kGuiKeySpace));
}

TEST(IGraphicsDispatch, AControlHiddenWhileCapturedStillEndsItsGesture)
{
    Fixture f;
    f.gui->OnMouseDown(20, 20, &kLeft);
    // From here the control gets neither the drag nor the release, yet the host must still be told
    // that the gesture it saw begin is over.
    f.gain->Hide(true);
    f.gui->OnMouseDrag(30, 30, &kLeft);
    f.gui->OnMouseUp(30, 30, &kLeft);
    EXPECT_EQ(f.plug.mEvents, (Events{"begin 0", "down 20,20", "end 0"}));
}

TEST(IGraphicsDispatch, DoubleClickIsAPressThatHoldsTheGesture)
{
    Fixture f;
    // Moves the value off its default of 0; otherwise the double-click would change nothing and
    // there would be no send or changed event to check.
    f.gain->ApplyUserValue(0.7);
    f.plug.mEvents.clear();
    f.plug.mFlagsSeen.clear();
    EXPECT_FALSE(f.gui->OnMouseDoubleClick(20, 20, &kLeft));
    EXPECT_TRUE(f.gui->mMouseIsDown.load());
    f.gui->OnMouseUp(20, 20, &kLeft);
    EXPECT_EQ(f.plug.mEvents, (Events{"begin 0", "dblclick 20,20", "send 0 0.000 value 0.000", "changed 0",
                                      "up 20,20", "end 0"}));
    EXPECT_EQ(f.plug.mFlagsSeen, std::vector<bool>{true}) << "the reset counts as the user's change";
    EXPECT_FALSE(f.gui->mMouseIsDown.load());
    // A control that takes a double-click as a press gets a mouse down instead.
    f.freq->SetDblAsSingleClick(true);
    f.plug.mEvents.clear();
    // The result tells the two cases apart: true when the double-click was delivered as a press,
    // false when it went out as a double-click or hit nothing.
    EXPECT_TRUE(f.gui->OnMouseDoubleClick(70, 20, &kLeft));
    EXPECT_EQ(f.plug.mEvents, (Events{"begin 1", "down 70,20"}));
    EXPECT_FALSE(f.gui->OnMouseDoubleClick(500, 500, &kLeft));
}

TEST(IGraphicsDispatch, WheelFlagStaysUntilTheNextMouseCall)
{
    Fixture f;
    f.gui->OnMouseWheel(120, 20, &kLeft, -3);
    EXPECT_EQ(f.mode->mCalls, (Events{"wheel 120,20 -3 W"}));
    EXPECT_TRUE(f.gui->mLastMouseMod.load().W);
    EXPECT_FALSE(f.gui->mMouseIsDown.load());
    f.gui->OnKeyDown(120, 20, kGuiKeyUp); // keys leave the modifiers alone
    EXPECT_TRUE(f.gui->mLastMouseMod.load().W);
    // The modifiers of each mouse call replace the stored ones, and kLeft carries no wheel flag.
    f.gui->OnMouseHover(120, 20, &kLeft);
    EXPECT_FALSE(f.gui->mLastMouseMod.load().W);
}

TEST(IGraphicsDispatch, MouseOverAndLeave)
{
    Fixture f;
    EXPECT_FALSE(f.gui->OnMouseHover(20, 20, &kLeft)) << "off until switched on";
    EXPECT_TRUE(f.gain->mCalls.empty());
    f.gui->SetMouseOverHandling(true);
    EXPECT_TRUE(f.gui->OnMouseHover(20, 20, &kLeft));
    EXPECT_TRUE(f.gui->OnMouseHover(22, 21, &kLeft));
    EXPECT_TRUE(f.gui->OnMouseHover(70, 20, &kLeft));
    // The leave comes once, when the mouse moves on to another control, and not between two
    // positions over the same one.
    EXPECT_EQ(f.gain->mCalls, (Events{"hover 20,20", "hover 22,21", "leave"}));
    EXPECT_EQ(f.gui->MouseOverIndex(), 2);
    // A greyed control is passed over unless it asks for mouse-over while greyed.
    f.mode->GreyOut(true);
    f.gui->OnMouseHover(120, 20, &kLeft);
    EXPECT_TRUE(f.mode->mCalls.empty());
    // With the greyed control skipped, the search goes on to the background below it, index 0.
    EXPECT_EQ(f.gui->MouseOverIndex(), 0);
    f.mode->SetMOWhenGreyed(true);
    f.gui->OnMouseHover(121, 20, &kLeft);
    EXPECT_EQ(f.mode->mCalls, (Events{"hover 121,20"}));
    // Outside every control nothing is told.
    EXPECT_TRUE(f.gui->OnMouseHover(500, 500, &kLeft));
    // The last control keeps its index and gets no leave, so the index does not prove that the
    // mouse is still there.
    EXPECT_EQ(f.gui->MouseOverIndex(), 3);
    // The index must not outlive the controls it points into.
    f.gui->ClearControls();
    EXPECT_EQ(f.gui->MouseOverIndex(), -1);
}

TEST(IGraphicsDispatch, KeysReachTheControlUnderTheMouseButNeverTheBackground)
{
    Fixture f;
    EXPECT_TRUE(f.gui->OnKeyDown(20, 20, GuiKeyCodeForChar('a')));
    EXPECT_EQ(f.gain->mCalls, (Events{"key 20,20 15"}));
    EXPECT_FALSE(f.gui->OnKeyDown(5, 90, kGuiKeySpace));
    EXPECT_TRUE(f.background->mCalls.empty());
    EXPECT_FALSE(f.gui->OnKeyDown(500, 500, kGuiKeySpace));
    // The captured control takes keys wherever the mouse is.
    f.gui->OnMouseDown(70, 20, &kLeft);
    // The position lies over the background, which would refuse the key; the capture takes
    // precedence over the hit search.
    EXPECT_TRUE(f.gui->OnKeyDown(5, 90, kGuiKeyDown));
    EXPECT_EQ(f.freq->mCalls.back(), "key 5,90 2");
}

TEST(GuiKeyCode, CharactersToKeyValues)
{
    // Letters run from 15 to 40 in either case and digits from 5 to 14, space is 0, and a
    // character without a key value gives -1.
    EXPECT_EQ(GuiKeyCodeForChar('a'), 15);
    EXPECT_EQ(GuiKeyCodeForChar('A'), 15);
    EXPECT_EQ(GuiKeyCodeForChar('z'), 40);
    EXPECT_EQ(GuiKeyCodeForChar('Z'), 40);
    EXPECT_EQ(GuiKeyCodeForChar('0'), 5);
    EXPECT_EQ(GuiKeyCodeForChar('9'), 14);
    EXPECT_EQ(GuiKeyCodeForChar(' '), 0);
    EXPECT_EQ(GuiKeyCodeForChar('-'), -1);
    EXPECT_EQ(GuiKeyCodeForChar('\n'), -1);
}

TEST(IGraphicsDispatch, AutomationClickOverTheBackgroundFindsNothing)
{
    Fixture f;
    EXPECT_EQ(f.gui->FindParamForAutomationClick(5, 90), -1);
    EXPECT_EQ(f.gui->FindParamForAutomationClick(170, 20), -1); // unbound
    EXPECT_EQ(f.gui->FindParamForAutomationClick(70, 20), 1);
    // The index found last is kept for whoever asks for it afterwards.
    EXPECT_EQ(f.gui->TakeAutomationClickParam(), 1);
}

TEST(IGraphicsDispatch, RightClickPromptsWithAMenuInValueOrder)
{
    Fixture f;
    f.mode->DisablePrompt(false);
    // The current value decides which menu item is marked, here Mid.
    f.plug.GetParam(2)->SetValue(1.0);
    f.gui->mChoice = 2;
    const IMouseMod right(true, true);
    f.gui->OnMouseDown(120, 20, &right);
    EXPECT_EQ(f.gui->mMenuTexts, (Events{"Low", "Mid*", "High"}));
    EXPECT_EQ(f.gui->mMenuArea, IRECT(110, 10, 150, 50));
    // The third item stands for value 2, whatever the order the texts were defined in.
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 2.0);
    // Value 2 of 0 to 2 is 1.0 on the control's scale.
    EXPECT_EQ(f.mode->GetValue(), 1.0);
    EXPECT_TRUE(f.mode->WantsRedraw());
    // Dismissed: nothing changes.
    f.gui->mChoice = -1;
    f.gui->OnMouseDown(120, 20, &right);
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 2.0);
}

TEST(IGraphicsDispatch, PromptForANumberOpensATextEntryCentredOnTheControl)
{
    Fixture f;
    // A side of 41 makes the centre a rounded one: (100 + 141) / 2 is 120 and (50 + 91) / 2 is 70.
    // The entry of 40 x 16 around it spans 100 to 140 and 62 to 78.
    TestControl* knob = f.Add(1, IRECT(100, 50, 141, 91));
    knob->DisablePrompt(false);
    f.plug.GetParam(1)->SetValue(440.0);
    knob->PromptForValue();
    EXPECT_EQ(f.gui->mEntryControl, knob);
    EXPECT_EQ(f.gui->mEntryArea, IRECT(100, 62, 140, 78));
    EXPECT_EQ(f.gui->mEntryText, "440");
    // Prompting disabled, or no parameter: nothing opens.
    f.gui->mEntryControl = nullptr;
    f.gain->PromptForValue();
    f.label->PromptForValue();
    EXPECT_EQ(f.gui->mEntryControl, nullptr);
}

TEST(IGraphicsDispatch, TypedTextIsOneUserGesture)
{
    Fixture f;
    f.plug.mFlagsSeen.clear();
    f.gui->ApplyEnteredText(f.freq, f.plug.GetParam(1), "2k5");
    EXPECT_EQ(f.plug.GetParam(1)->Value(), 2500.0);
    // Entry 1, between begin and changed, is left uncompared here.
    ASSERT_EQ(f.plug.mEvents.size(), 4u);
    EXPECT_EQ(f.plug.mEvents[0], "begin 1");
    EXPECT_EQ(f.plug.mEvents[2], "changed 1");
    EXPECT_EQ(f.plug.mEvents[3], "end 1");
    // The typed change is seen with the left button down, as if dragged, and both flags must be
    // off again afterwards, or later changes would pass for the user's.
    EXPECT_EQ(f.plug.mFlagsSeen, std::vector<bool>{true});
    EXPECT_FALSE(f.gui->mMouseIsDown.load());
    EXPECT_FALSE(f.gui->mLastMouseMod.load().L);
    f.gui->ApplyEnteredText(f.freq, f.plug.GetParam(1), "1.5k");
    EXPECT_EQ(f.plug.GetParam(1)->Value(), 1500.0);
    // Text that is no number leaves the value alone.
    f.plug.mEvents.clear();
    for (const char* text : {"abc", "", "k", "nan"})
        f.gui->ApplyEnteredText(f.freq, f.plug.GetParam(1), text);
    EXPECT_EQ(f.plug.GetParam(1)->Value(), 1500.0);
    // Rejected text must not even open a gesture.
    EXPECT_TRUE(f.plug.mEvents.empty());
    // Display texts of enumerations match exactly; a number is taken as the value.
    f.gui->ApplyEnteredText(f.mode, f.plug.GetParam(2), "High");
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 2.0);
    f.gui->ApplyEnteredText(f.mode, f.plug.GetParam(2), "1");
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 1.0);
    // Neither an exact display text nor a number, so the value set just before stays.
    f.gui->ApplyEnteredText(f.mode, f.plug.GetParam(2), "high");
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 1.0);
}

namespace {

// Value texts as a user types them, read in the C locale whatever the process's locale is.
void ExpectValueTextsParsed()
{
    struct Case {
        const char* text;
        double value;
    };
    // A k between digits is the decimal point and the factor at once: 2k5 is 2.5 times 1000. In
    // 1k2K the second K adds no further factor. Text after the number is ignored, and text without
    // a leading number gives 0.
    const Case cases[] = {{"2k5", 2500.0}, {"1.5k", 1500.0}, {"3K", 3000.0},  {"-2k", -2000.0},
                          {"k", 0.0},      {"1k2K", 1200.0}, {" 12.5", 12.5}, {"7 dB", 7.0},
                          {"x1", 0.0},     {"1e3", 1000.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(IGraphics::ParseValueText(c.text), c.value) << c.text;
}

} // namespace

TEST(IGraphicsDispatch, ParseValueText)
{
    ExpectValueTextsParsed();
    double value = 5.0;
    // This form reports failure and leaves the caller's value alone, whereas the one above returns
    // 0.0 for the same text.
    EXPECT_FALSE(IGraphics::ParseValueText("k", &value));
    EXPECT_FALSE(IGraphics::ParseValueText(nullptr, &value));
    EXPECT_EQ(value, 5.0);
}

TEST(IGraphicsDispatch, TypedTextIgnoresACommaDecimalLocale)
{
    // Under such a locale the C library's number parsing stops at the point and would read 1.5k as
    // 1.
    CommaLocale comma;
    OSTREL_NEED_COMMA_LOCALE(comma);
    ExpectValueTextsParsed();
    Fixture f;
    f.gui->ApplyEnteredText(f.freq, f.plug.GetParam(1), "1.5k");
    EXPECT_EQ(f.plug.GetParam(1)->Value(), 1500.0);
}

TEST(IGraphicsDispatch, MouseFlagsAreTrustedOnlyOnTheGuiThread)
{
    Fixture f;
    f.gui->OnMouseDown(20, 20, &kLeft);
    EXPECT_TRUE(f.gui->OnGuiThread());
    // Starts as true so that the false expected below must have come from the thread. Joining
    // before the read makes the plain bool sufficient.
    bool seenElsewhere = true;
    std::thread host([&] { seenElsewhere = f.gui->OnGuiThread(); });
    host.join();
    EXPECT_FALSE(seenElsewhere);
    // The thread that dispatches events becomes the GUI thread.
    std::thread other([&] {
        f.gui->OnMouseUp(20, 20, &kLeft);
        seenElsewhere = f.gui->OnGuiThread();
    });
    other.join();
    EXPECT_TRUE(seenElsewhere);
    // The role has moved to the other thread, even though this one created the GUI object and sent
    // it the first event.
    EXPECT_FALSE(f.gui->OnGuiThread());
}
