// The editor's window part under a private Xvfb: events from the real X path into the dispatch,
// automation clicks left to the host, double clicks, text entry, tooltips on the manual clock,
// popup menus, alerts and file dialogs modal to the editor and placed over it, choosers cancelled by
// the editor's closing, a part closed inside its own tick, and a server that goes away while the host
// hands the part control.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>

#include <pthread.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "gui/framework/IPopupMenu.h"
#include "gui/mac/IGraphicsCarbon.h"
#include "gui/mac/IGraphicsMac.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPixel.h"
#include "platform/x11/AlertDialog.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/PopupMenuWindow.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/X11Painter.h"
#include "support/ProcMounted.h"
#include "support/ReadWholeFile.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"
#include "tests/platform/x11/FakeZenity.h"
#include "tests/platform/x11/LostServer.h"
#include "tests/platform/x11/X11Fixture.h"
#include "tests/platform/x11/X11Probe.h"

namespace {

class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(2)
    {
        GetParam(0)->DefineDouble("Gain", 0.0, -100.0, 1.0e7, 0.01);
        GetParam(1)->DefineInt("Count", 0, 0, 8);
    }
    ~Plug() override { StopGraphicsThread(); }
    void EditorIdle() override
    {
        ++idles;
        if (onIdle) {
            onIdle();
        }
    }
    int idles = 0;
    std::function<void()> onIdle;
};

// Records the modifiers of presses besides what TestControl records.
class ModControl : public TestControl {
public:
    using TestControl::TestControl;
    void OnMouseDown(int x, int y, IMouseMod* mod) override
    {
        lastMod = *mod;
        TestControl::OnMouseDown(x, y, mod);
    }
    IMouseMod lastMod;
};

// Opens its menu on every press, as the editor's choosers do, and keeps what each showing returned.
class MenuButton : public ModControl {
public:
    MenuButton(PluginBase* plug, IRECT rect) : ModControl(plug, 0, rect)
    {
        menu.AddItem("One");
        menu.AddItem("Two");
    }
    void OnMouseDown(int x, int y, IMouseMod* mod) override
    {
        ModControl::OnMouseDown(x, y, mod);
        IRECT area = GetRECT();
        results.push_back(GetGUI()->CreateIPopupMenu(&menu, &area));
    }
    IPopupMenu menu;
    std::vector<IPopupMenu*> results;
};

class IGraphicsCarbonTest : public X11Fixture {
protected:
    static constexpr int kW = 300;
    static constexpr int kH = 200;

    void SetUp() override
    {
        X11Fixture::SetUp();
        hostWindow = MakeHostWindow(kW, kH, [this](const WindowEvent& e) {
            if (e.kind == WindowEvent::Kind::MouseDown) {
                hostEvents.push_back(e);
            }
        });
        ASSERT_TRUE(hostWindow);
        gui = new IGraphicsMac(&plug, kW, kH, 60);
        plug.ConnectGraphics(gui);
        gui->CreateDrawSurfaces();
        background = Add(-1, IRECT(0, 0, kW, kH));
        knob = Add(0, IRECT(20, 20, 80, 80));
        counter = Add(1, IRECT(100, 20, 160, 80));
        host.display = ostrel::test::SharedXvfb().Display();
        host.window = hostWindow->Id();
        host.loop = &loop;
    }

    ModControl* Add(int param, IRECT rect)
    {
        auto* control = new ModControl(&plug, param, rect);
        gui->AddControl(control);
        return control;
    }

    void Open()
    {
        ASSERT_NE(gui->OpenInCarbonWindow(&host, nullptr, 0, 0), nullptr);
        Settle();
    }

    void Ticks(int n) { loop.Advance(IGraphicsCarbon::TimerPeriodUs(60) * n); }

    // Screen point of a GUI point.
    int SX(int x) const { return kHostX + x; }
    int SY(int y) const { return kHostY + y; }

    Plug plug;
    IGraphicsMac* gui = nullptr;
    HostWindow host;
    std::unique_ptr<X11Window> hostWindow;
    std::vector<WindowEvent> hostEvents;
    ModControl* background = nullptr;
    ModControl* knob = nullptr;
    ModControl* counter = nullptr;
};

TEST_F(IGraphicsCarbonTest, ControlRightClickOnABoundControlGoesToTheHost)
{
    Open();
    XTestInput::Mods control;
    control.control = true;
    input->Click(SX(50), SY(50), 3, control);
    Settle();
    EXPECT_TRUE(knob->mCalls.empty());
    ASSERT_EQ(hostEvents.size(), 1u);
    EXPECT_EQ(hostEvents[0].kind, WindowEvent::Kind::MouseDown);
    EXPECT_EQ(hostEvents[0].x, 50);
    EXPECT_EQ(gui->TakeAutomationClickParam(), 0);
    // Over the background the click is the GUI's own.
    input->Click(SX(250), SY(150), 3, control);
    Settle();
    ASSERT_FALSE(background->mCalls.empty());
    EXPECT_EQ(background->mCalls[0], "down 250,150");
    EXPECT_TRUE(background->lastMod.R);
    EXPECT_TRUE(background->lastMod.C);
}

TEST_F(IGraphicsCarbonTest, SuperWithLeftCountsAsRightWithLeftAlsoSet)
{
    Open();
    XTestInput::Mods super;
    super.super = true;
    input->Click(SX(30), SY(30), 1, super);
    Settle();
    ASSERT_FALSE(knob->mCalls.empty());
    EXPECT_TRUE(knob->lastMod.L);
    EXPECT_TRUE(knob->lastMod.R);
    EXPECT_FALSE(knob->lastMod.C);
}

TEST_F(IGraphicsCarbonTest, ADoubleClickArrivesAsDownThenDoubleClick)
{
    Open();
    input->Click(SX(120), SY(40), 1, {});
    input->Click(SX(120), SY(40), 1, {});
    Settle();
    EXPECT_EQ(counter->mCalls,
              (std::vector<std::string>{"down 120,40", "up 120,40", "dblclick 120,40", "up 120,40"}));
}

TEST_F(IGraphicsCarbonTest, TypingIntoAFieldKeepsItsLengthAndTheParameterFilter)
{
    Open();
    IRECT area(20, 20, 80, 40);
    gui->CreateTextEntry(knob, nullptr, &area, "", plug.GetParam(0));
    ASSERT_TRUE(gui->Part()->TextEntryRunning());
    input->MoveTo(SX(50), SY(30));
    ASSERT_TRUE(input->Type("12k345678"));
    input->Key("Return", {});
    Settle();
    EXPECT_FALSE(gui->Part()->TextEntryRunning());
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 1234567.0);
    EXPECT_TRUE(knob->mCalls.empty() || knob->mCalls[0].rfind("key", 0) != 0);
}

TEST_F(IGraphicsCarbonTest, KeysWhileTheFieldIsOpenNeverReachTheControls)
{
    Open();
    IRECT area(100, 20, 160, 40);
    gui->CreateTextEntry(counter, nullptr, &area, "3", plug.GetParam(1));
    input->MoveTo(SX(130), SY(60));
    ASSERT_TRUE(input->Type("a5"));
    input->Key("Up", {});
    Settle();
    for (auto* c : {background, knob, counter}) {
        for (const auto& call : c->mCalls) {
            EXPECT_NE(call.rfind("key", 0), 0u) << call;
        }
    }
    // A wheel turn cancels the entry.
    input->Click(SX(130), SY(60), 4, {});
    Settle();
    EXPECT_FALSE(gui->Part()->TextEntryRunning());
    EXPECT_DOUBLE_EQ(plug.GetParam(1)->Value(), 0.0);
}

TEST_F(IGraphicsCarbonTest, TooltipShowsAfter90TicksFor600AndHidesOnAControlWithout)
{
    knob->SetTooltip("Gain %s of the input");
    gui->SetTooltips(true);
    gui->SetMouseOverHandling(true);
    Open();
    input->MoveTo(SX(40), SY(40));
    Settle();
    Ticks(89);
    EXPECT_FALSE(gui->Part()->TagShown());
    Ticks(1);
    ASSERT_TRUE(gui->Part()->TagShown());
    EXPECT_EQ(gui->Part()->TagText(), "Gain %s of the input");
    const auto tags = WindowsWithProperty(*hostConnection, "_OSTREL_TOOLTIP");
    ASSERT_EQ(tags.size(), 1u);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowScreenRect(*hostConnection, tags[0], &x, &y, &w, &h));
    EXPECT_EQ(x, SX(40));
    EXPECT_EQ(y, SY(40 + 23));
    Ticks(599);
    EXPECT_TRUE(gui->Part()->TagShown());
    Ticks(1);
    EXPECT_FALSE(gui->Part()->TagShown());
    // Onto a control without a tooltip and back: the wait starts again, and a shown tag goes at once.
    input->MoveTo(SX(120), SY(40));
    input->MoveTo(SX(40), SY(40));
    Settle();
    Ticks(90);
    EXPECT_TRUE(gui->Part()->TagShown());
    input->MoveTo(SX(120), SY(40));
    Settle();
    EXPECT_FALSE(gui->Part()->TagShown());
}

TEST_F(IGraphicsCarbonTest, AfterAClickTheTooltipStaysAwayWhileThePointerStays)
{
    knob->SetTooltip("Gain");
    gui->SetTooltips(true);
    gui->SetMouseOverHandling(true);
    Open();
    input->MoveTo(SX(40), SY(40));
    Settle();
    Ticks(10);
    input->Click(SX(41), SY(40), 1, {});
    Settle();
    Ticks(200);
    EXPECT_FALSE(gui->Part()->TagShown());
    gui->SetTooltips(false);
    input->MoveTo(SX(120), SY(40));
    input->MoveTo(SX(40), SY(40));
    Settle();
    Ticks(100);
    EXPECT_FALSE(gui->Part()->TagShown());
}

TEST_F(IGraphicsCarbonTest, APopupOpensBelowTheAreaAndReturnsTheSubmenuChoice)
{
    Open();
    IPopupMenu sub;
    sub.AddItem("100%");
    sub.AddItem("150%");
    IPopupMenu menu;
    menu.AddItem("Title", -1, IPopupMenuItem::kTitle);
    menu.AddSubmenu("GUI Scale", &sub);
    std::vector<std::vector<MenuWindowItem>> seen;
    auto click = [&](const std::string& text) {
        return [&, text] {
            const auto menus = OpenMenuWindows(*hostConnection);
            if (menus.empty()) {
                return false;
            }
            seen = menus;
            for (const auto& item : menus.back()) {
                if (item.text == text) {
                    input->Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
                    return true;
                }
            }
            return false;
        };
    };
    Script({click("GUI Scale"), click("150%")});
    // The press that opens a menu began the control's gesture; the mouse-up after the menu ends it.
    IMouseMod left(true);
    gui->OnMouseDown(30, 30, &left);
    IRECT area(20, 20, 80, 80);
    IPopupMenu* chosen = gui->CreateIPopupMenu(&menu, &area);
    EXPECT_EQ(chosen, &sub);
    EXPECT_EQ(sub.GetChosenItemIdx(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0][0].left, SX(20));
    EXPECT_EQ(seen[0][0].top, SY(80 + 5) + 1);
    EXPECT_EQ(plug.mEvents.back(), "end 0");
    EXPECT_FALSE(gui->mMouseIsDown.load());
}

class IGraphicsCarbonMenuTest : public IGraphicsCarbonTest {
protected:
    void SetUp() override
    {
        IGraphicsCarbonTest::SetUp();
        button = new MenuButton(&plug, IRECT(200, 100, 260, 140));
        gui->AddControl(button);
        Open();
    }

    bool MenuOpen() { return !OpenMenuWindows(*hostConnection).empty(); }

    // Clicks the menu's item with this text; false while no menu shows it.
    bool ClickItem(const std::string& text)
    {
        for (const auto& menu : OpenMenuWindows(*hostConnection)) {
            for (const auto& item : menu) {
                if (item.text == text) {
                    input->Click((item.left + item.right) / 2, (item.top + item.bottom) / 2, 1, {});
                    return true;
                }
            }
        }
        return false;
    }

    // Runs the script's steps to their end (the menus' modal loops included); false when they do
    // not end, with the loop told to quit so that no menu holds the test.
    bool RunScript()
    {
        for (int i = 0; i < 200 && !ScriptDone(); ++i) {
            loop.Turn(10);
        }
        if (!ScriptDone()) {
            loop.Quit();
            return false;
        }
        Settle();
        return true;
    }

    MenuButton* button = nullptr;
};

// The press that dismisses a menu lands on the counter and is released only after the menu has
// closed, as a user's slower click is: neither half reaches a control or starts a gesture.
TEST_F(IGraphicsCarbonMenuTest, TheClickThatDismissesAMenuReachesNoControl)
{
    button->menu.SetChosenItemIdx(1);
    Script({[&] {
                input->Click(SX(230), SY(120), 1, {});
                return true;
            },
            [&] {
                if (!MenuOpen()) {
                    return false;
                }
                input->MoveTo(SX(130), SY(50));
                input->Press(1, {});
                return true;
            },
            [&] {
                if (MenuOpen()) {
                    return false;
                }
                input->MoveTo(SX(135), SY(55));
                input->Release(1, {});
                return true;
            }});
    ASSERT_TRUE(RunScript()) << "the menu stayed open";
    ASSERT_EQ(button->results.size(), 1u);
    EXPECT_EQ(button->results[0], nullptr);
    EXPECT_EQ(button->menu.GetChosenItemIdx(), 1);
    EXPECT_TRUE(counter->mCalls.empty()) << counter->mCalls.front();
    EXPECT_FALSE(gui->mMouseIsDown.load());
    EXPECT_EQ(gui->MouseCapture(), -1);
    // The gesture the button's press began was ended once, by the mouse-up after its menu.
    EXPECT_EQ(plug.mEvents, (std::vector<std::string>{"begin 0", "end 0"}));
}

// A chooser clicked again right after a choice from its menu opens its menu again: the press on
// the menu window ended the window's click sequence.
TEST_F(IGraphicsCarbonMenuTest, AClickRightAfterAChoiceIsANewClick)
{
    Script({[&] {
                input->Click(SX(230), SY(120), 1, {});
                return true;
            },
            [&] { return ClickItem("Two"); },
            [&] {
                if (MenuOpen()) {
                    return false;
                }
                input->Click(SX(230), SY(120), 1, {});
                return true;
            },
            [&] { return ClickItem("One"); }});
    ASSERT_TRUE(RunScript()) << "the menu stayed open";
    EXPECT_EQ(button->results, (std::vector<IPopupMenu*>{&button->menu, &button->menu}));
    EXPECT_EQ(button->menu.GetChosenItemIdx(), 0);
    EXPECT_EQ(std::count(button->mCalls.begin(), button->mCalls.end(), "dblclick 230,120"), 0);
}

// An alert and the file and colour choosers are modal to the whole application: while one waits, a
// click, a wheel step and a key on the editor (its window given the keyboard, as a window manager
// gives it to a window clicked) reach no control; once it is answered the editor takes them again.
struct ModalKind {
    enum Wait { kAlert, kFile, kColour };
    const char* name;
    Wait wait;
};

void PrintTo(const ModalKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class IGraphicsCarbonModalTest : public IGraphicsCarbonTest, public ::testing::WithParamInterface<ModalKind> {
protected:
    void SetUp() override
    {
        IGraphicsCarbonTest::SetUp();
        host.chooser = &chooser;
        host.colorChooser = &colorChooser;
        Open();
    }

    bool ModalUp()
    {
        switch (GetParam().wait) {
        case ModalKind::kAlert:
            return !OpenAlertButtons(*hostConnection).empty();
        case ModalKind::kFile:
            return chooser.Waiting();
        default:
            return colorChooser.Waiting();
        }
    }

    // Cancels a chooser, or presses the alert's one button.
    void Answer()
    {
        if (GetParam().wait == ModalKind::kFile) {
            chooser.Answer(std::nullopt);
        } else if (GetParam().wait == ModalKind::kColour) {
            colorChooser.Answer(std::nullopt);
        } else {
            const AlertWindowButton ok = OpenAlertButtons(*hostConnection).at(0);
            input->Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2, 1, {});
        }
    }

    // Runs the modal wait to its answer; the answer it gave (the alert's result, 1 for a chosen
    // file or colour, else 0).
    int RunModal()
    {
        if (GetParam().wait == ModalKind::kAlert) {
            return gui->ShowAlert("Version 1", "About", 0);
        }
        if (GetParam().wait == ModalKind::kColour) {
            IColor colour;
            return gui->ChooseColor(&colour) ? 1 : 0;
        }
        StrBuf file, folder;
        file.Set("preset.vlp");
        gui->ChooseFile(&file, 0, &folder, "vlp");
        return file.Get()[0] == '\0' ? 0 : 1;
    }

    // The pointer onto the knob, a click, a wheel step up and the key Up there.
    void InputOnKnob()
    {
        input->MoveTo(SX(45), SY(45));
        input->MoveTo(SX(50), SY(50));
        input->Click(SX(50), SY(50), 1, {});
        input->Click(SX(50), SY(50), 4, {});
        input->Key("Up", {});
    }

    std::vector<std::string> KnobCalls(const std::string& kind) const
    {
        std::vector<std::string> calls;
        for (const auto& call : knob->mCalls) {
            if (call.rfind(kind + " ", 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    ScriptedFileChooser chooser{loop};
    ScriptedColorChooser colorChooser{loop};
};

TEST_P(IGraphicsCarbonModalTest, TheEditorTakesNoInputUntilTheWaitIsAnswered)
{
    int quietTurns = 0;
    Script({[&] {
                if (!ModalUp()) {
                    return false;
                }
                hostWindow->Focus();
                InputOnKnob();
                hostConnection->Sync();
                return true;
            },
            // The input arrives and is handled in the modal loop's turns.
            [&] {
                quietTurns = loop.TurnBusy() ? 0 : quietTurns + 1;
                return quietTurns >= 3;
            },
            [&] {
                Answer();
                return true;
            }});
    EXPECT_EQ(RunModal(), GetParam().wait == ModalKind::kAlert ? 1 : 0);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(knob->mCalls, std::vector<std::string>{});
    EXPECT_EQ(plug.mEvents, std::vector<std::string>{});
    // Answered: the same input reaches the knob.
    InputOnKnob();
    Settle();
    EXPECT_EQ(KnobCalls("down"), std::vector<std::string>{"down 50,50"});
    EXPECT_EQ(KnobCalls("up"), std::vector<std::string>{"up 50,50"});
    EXPECT_EQ(KnobCalls("wheel"), std::vector<std::string>{"wheel 50,50 1 W"});
    EXPECT_EQ(KnobCalls("key"), std::vector<std::string>{"key 50,50 1"});
}

INSTANTIATE_TEST_SUITE_P(AlertAndChoosers, IGraphicsCarbonModalTest,
                         ::testing::Values(ModalKind{"Alert", ModalKind::kAlert},
                                           ModalKind{"FileDialog", ModalKind::kFile},
                                           ModalKind{"ColourChooser", ModalKind::kColour}),
                         [](const ::testing::TestParamInfo<ModalKind>& info) {
                             return std::string(info.param.name);
                         });

// The alert stands over the top-level window the editor is in, wherever the editor sits inside it:
// transient for that window, centred on it (a centre off by half a pixel lies up and to the left),
// and pushed onto the screen where centring would put it past an edge.
struct AlertPlace {
    enum Fit { kCentred, kAtStart, kAtEnd };
    const char* name;
    // The host's top-level window: its top left (negative: that far from the screen's right or bottom
    // edge) and size; a width of 0 opens the editor in its own top-level window instead.
    int x, y, width, height;
    // The editor opens in a child window of the host's window rather than in that window.
    bool nested;
    Fit horizontal, vertical;
};

void PrintTo(const AlertPlace& place, std::ostream* out)
{
    *out << place.name;
}

const AlertPlace kAlertPlaces[] = {
    {"OverTheHostsWindow", 500, 300, 701, 451, false, AlertPlace::kCentred, AlertPlace::kCentred},
    {"InAChildOfTheHostsWindow", 500, 300, 700, 450, true, AlertPlace::kCentred, AlertPlace::kCentred},
    {"InItsOwnWindow", 0, 0, 0, 0, false, AlertPlace::kCentred, AlertPlace::kCentred},
    {"AtTheTopLeftCorner", 0, 0, 90, 50, false, AlertPlace::kAtStart, AlertPlace::kAtStart},
    {"AtTheBottomRightCorner", -90, -50, 90, 50, false, AlertPlace::kAtEnd, AlertPlace::kAtEnd},
};

class IGraphicsCarbonAlertTest : public IGraphicsCarbonTest,
                                 public ::testing::WithParamInterface<AlertPlace> {
protected:
    // Opens the editor as the row asks; the top-level window the alert must stand over.
    unsigned long OpenForRow()
    {
        const AlertPlace& place = GetParam();
        if (place.width == 0) {
            host.window = 0;
            EXPECT_NE(gui->OpenInView(&host), nullptr);
            Settle();
            return gui->Part() ? gui->Part()->WindowId() : 0;
        }
        const int x = place.x >= 0 ? place.x : connection->ScreenWidth() + place.x;
        const int y = place.y >= 0 ? place.y : connection->ScreenHeight() + place.y;
        topLevel =
            X11Window::Create(*connection, X11Window::Form::TopLevel, 0, x, y, place.width, place.height, {});
        EXPECT_TRUE(topLevel);
        topLevel->Map();
        host.window = topLevel->Id();
        if (place.nested) {
            inner = X11Window::Create(*connection, X11Window::Form::Child, topLevel->Id(), 30, 20,
                                      place.width - 60, place.height - 40, {});
            EXPECT_TRUE(inner);
            inner->Map();
            host.window = inner->Id();
        }
        Open();
        return topLevel->Id();
    }

    // Where one axis of the alert lies: from start, length long, on a screen of screen pixels, over
    // an owner from ownerStart, ownerLength long.
    static void ExpectFit(AlertPlace::Fit fit, int start, int length, int screen, int ownerStart,
                          int ownerLength, const char* axis)
    {
        EXPECT_GE(start, 0) << axis;
        EXPECT_LE(start + length, screen) << axis;
        switch (fit) {
        case AlertPlace::kCentred: {
            // Twice the distance between the centres, in pixels.
            const int offset = (2 * start + length) - (2 * ownerStart + ownerLength);
            EXPECT_TRUE(offset == 0 || offset == -1)
                << axis << ": centres apart by " << offset << " half pixels";
            break;
        }
        case AlertPlace::kAtStart:
            EXPECT_EQ(start, 0) << axis;
            break;
        case AlertPlace::kAtEnd:
            EXPECT_EQ(start + length, screen) << axis;
            break;
        }
    }

    std::unique_ptr<X11Window> topLevel;
    std::unique_ptr<X11Window> inner;
};

TEST_P(IGraphicsCarbonAlertTest, TheAlertIsTransientForTheEditorsTopLevelWindowAndCentredOverIt)
{
    const unsigned long owner = OpenForRow();
    ASSERT_NE(owner, 0u);
    int ox = 0, oy = 0, ow = 0, oh = 0;
    ASSERT_TRUE(WindowScreenRect(*hostConnection, owner, &ox, &oy, &ow, &oh));
    unsigned long alert = 0;
    Window transientFor = 0;
    int ax = 0, ay = 0, aw = 0, ah = 0;
    Script({[&] {
        const auto alerts = WindowsWithProperty(*hostConnection, kAlertProperty);
        if (alerts.size() != 1) {
            return false;
        }
        alert = alerts[0];
        XGetTransientForHint(x11probe::Dpy(*hostConnection), alert, &transientFor);
        WindowScreenRect(*hostConnection, alert, &ax, &ay, &aw, &ah);
        const AlertWindowButton ok = OpenAlertButtons(*hostConnection).at(0);
        input->Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2, 1, {});
        return true;
    }});
    EXPECT_EQ(gui->ShowAlert("Version 1", "About", 0), 1);
    ASSERT_TRUE(ScriptDone());
    EXPECT_EQ(transientFor, owner);
    // The corner rows need an alert larger than their window.
    EXPECT_GT(aw, 90);
    EXPECT_GT(ah, 50);
    const AlertPlace& place = GetParam();
    ExpectFit(place.horizontal, ax, aw, connection->ScreenWidth(), ox, ow, "x");
    ExpectFit(place.vertical, ay, ah, connection->ScreenHeight(), oy, oh, "y");
}

INSTANTIATE_TEST_SUITE_P(Places, IGraphicsCarbonAlertTest, ::testing::ValuesIn(kAlertPlaces),
                         [](const ::testing::TestParamInfo<AlertPlace>& info) {
                             return std::string(info.param.name);
                         });

// The host's own work that the part runs while it waits (the turns of the host's loop in an alert, a
// menu or a chooser, and a chooser of the host's) sees the thread's mask as the host keeps it, and so
// does a program the part starts: the guard the part holds while it handles the press that opened the
// wait is lifted for them.
struct LiftedWait {
    enum Kind { kAlert, kMenu, kHostsChooser, kHostsColourChooser, kZenity };
    const char* name;
    Kind kind;
};

void PrintTo(const LiftedWait& w, std::ostream* out)
{
    *out << w.name;
}

bool PipeBlockedHere()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

// Opens the wait of its kind when pressed, inside the part's handling of the press.
class WaitingControl : public TestControl {
public:
    WaitingControl(PluginBase* plug, IRECT rect, LiftedWait::Kind kind)
        : TestControl(plug, -1, rect), mKind(kind)
    {
        mMenu.AddItem("One");
    }
    void OnMouseDown(int x, int y, IMouseMod* mod) override
    {
        TestControl::OnMouseDown(x, y, mod);
        IGraphics* gui = GetGUI();
        IRECT area = GetRECT();
        StrBuf file, folder;
        IColor colour;
        switch (mKind) {
        case LiftedWait::kAlert:
            gui->ShowAlert("Version 1", "About", 0);
            break;
        case LiftedWait::kMenu:
            gui->CreateIPopupMenu(&mMenu, &area);
            break;
        case LiftedWait::kHostsColourChooser:
            gui->ChooseColor(&colour);
            break;
        default:
            gui->ChooseFile(&file, IGraphics::kFileOpen, &folder, "vlp");
            break;
        }
    }

private:
    LiftedWait::Kind mKind;
    IPopupMenu mMenu;
};

class IGraphicsCarbonLiftTest : public IGraphicsCarbonTest,
                                public ::testing::WithParamInterface<LiftedWait> {};

TEST_P(IGraphicsCarbonLiftTest, TheHostsOwnWorkInAWaitSeesTheHostsOwnMask)
{
    const LiftedWait::Kind kind = GetParam().kind;
    if (kind == LiftedWait::kZenity)
        OSTREL_NEED_PROC();
    // zenity leaves its blocked signals in a file and closes its output, then answers cancel once the
    // test lets it (or after a minute): the turns while it runs on are the reaping's.
    FakeZenity fake(
        "grep SigBlk /proc/$$/status > \"$0.mask\"\nexec >&-\n: > \"$0.closed\"\n"
        "i=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\nexit 1",
        "/bin/bash");
    ScriptedFileChooser hostsChooser(loop);
    ScriptedColorChooser hostsColourChooser(loop);
    if (kind == LiftedWait::kHostsChooser) {
        host.chooser = &hostsChooser;
    }
    if (kind == LiftedWait::kHostsColourChooser) {
        host.colorChooser = &hostsColourChooser;
    }
    gui->AddControl(new WaitingControl(&plug, IRECT(200, 120, 260, 160), kind));
    Open();
    const auto up = [&] {
        switch (kind) {
        case LiftedWait::kAlert:
            return !OpenAlertButtons(*hostConnection).empty();
        case LiftedWait::kMenu:
            return !OpenMenuWindows(*hostConnection).empty();
        case LiftedWait::kHostsChooser:
            return hostsChooser.Waiting();
        case LiftedWait::kHostsColourChooser:
            return hostsColourChooser.Waiting();
        default:
            return fake.Closed();
        }
    };
    const auto end = [&] {
        if (kind == LiftedWait::kAlert) {
            const AlertWindowButton ok = OpenAlertButtons(*hostConnection).at(0);
            input->Click((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2, 1, {});
        } else if (kind == LiftedWait::kMenu) {
            input->Key("Escape", {});
        } else if (kind == LiftedWait::kHostsChooser) {
            hostsChooser.Answer(std::nullopt);
        } else if (kind == LiftedWait::kHostsColourChooser) {
            hostsColourChooser.Answer(std::nullopt);
        } else {
            std::ofstream(fake.File("zenity.go")).flush();
        }
    };
    // Every turn of the host's loop records the mask; the wait ends two turns after it came up.
    int turnsUp = 0;
    bool ended = false;
    bool blockedInATurn = false;
    loop.SetTurnHook([&] {
        blockedInATurn = blockedInATurn || PipeBlockedHere();
        if (!ended && up() && ++turnsUp == 3) {
            end();
            ended = true;
        }
    });
    // The wait runs inside the turn that handles the press, and has ended when that turn returns.
    input->Click(SX(230), SY(140), 1, {});
    for (int turn = 0; turn < 2000 && !ended; ++turn) {
        loop.Turn(20);
    }
    loop.SetTurnHook({});
    ASSERT_TRUE(ended) << "the wait never came up";
    EXPECT_FALSE(blockedInATurn) << "a turn of the host's loop ran with SIGPIPE blocked";
    if (kind == LiftedWait::kZenity) {
        const std::string mask = ostrel::test::ReadWholeFile(fake.File("zenity.mask"));
        const unsigned long long blocked = std::stoull(mask.substr(mask.find(':') + 1), nullptr, 16);
        EXPECT_EQ(blocked & (1ull << (SIGPIPE - 1)), 0u) << "zenity started with SIGPIPE blocked: " << mask;
    }
    EXPECT_FALSE(PipeBlockedHere());
}

INSTANTIATE_TEST_SUITE_P(Waits, IGraphicsCarbonLiftTest,
                         ::testing::Values(LiftedWait{"Alert", LiftedWait::kAlert},
                                           LiftedWait{"Menu", LiftedWait::kMenu},
                                           LiftedWait{"HostsChooser", LiftedWait::kHostsChooser},
                                           LiftedWait{"HostsColourChooser", LiftedWait::kHostsColourChooser},
                                           LiftedWait{"Zenity", LiftedWait::kZenity}),
                         [](const ::testing::TestParamInfo<LiftedWait>& info) {
                             return std::string(info.param.name);
                         });

// A file or colour chooser whose zenity never answers ends as a cancel when the editor closes, by
// the host's hand or by the close button of the editor's own window, and zenity is ended and reaped
// before the chooser returns.
struct ClosingCase {
    const char* name;
    bool ownWindow; // the editor in its own top-level window, closed through it; else the host closes it
    bool colour;
};

void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class IGraphicsCarbonClosingTest : public IGraphicsCarbonTest,
                                   public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(IGraphicsCarbonClosingTest, ClosingTheEditorCancelsTheChooserAndEndsZenity)
{
    const ClosingCase& c = GetParam();
    FakeZenity fake(": > \"$0.closed\"\nexec sleep 120");
    if (c.ownWindow) {
        HostWindow own = host;
        own.window = 0;
        ASSERT_NE(gui->OpenInView(&own), nullptr);
        Settle();
    } else {
        Open();
    }
    // Far more turns than the closing needs; a zenity still running then is killed from here.
    constexpr int kRescueTurns = 1000;
    int turns = 0;
    bool rescued = false;
    Script({[&] {
                if (!fake.Closed()) {
                    return false;
                }
                if (c.ownWindow) {
                    x11probe::SendDeleteWindow(*hostConnection, gui->Part()->WindowId());
                } else {
                    gui->CloseEditorWindow();
                }
                return true;
            },
            [&] {
                if (++turns == kRescueTurns) {
                    rescued = true;
                    kill(fake.Pid(), SIGKILL);
                }
                return false;
            }});
    if (c.colour) {
        IColor colour(255, 1, 2, 3);
        EXPECT_FALSE(gui->ChooseColor(&colour));
        EXPECT_EQ(colour, IColor(255, 1, 2, 3));
    } else {
        StrBuf file, folder;
        file.Set("preset.vlp");
        gui->ChooseFile(&file, 0, &folder, "vlp");
        EXPECT_STREQ(file.Get(), "");
    }
    EXPECT_FALSE(rescued) << "zenity ran on after the editor closed";
    EXPECT_TRUE(fake.Gone());
    EXPECT_FALSE(gui->IsWindowOpen());
}

INSTANTIATE_TEST_SUITE_P(HostOrWindow, IGraphicsCarbonClosingTest,
                         ::testing::Values(ClosingCase{"HostClosesTheFileDialog", false, false},
                                           ClosingCase{"WindowClosedUnderTheColourChooser", true, true}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(IGraphicsCarbonTest, APartClosedInItsOwnTickGoesAfterTheTick)
{
    Open();
    plug.onIdle = [&] { gui->CloseEditorWindow(); };
    Ticks(1);
    EXPECT_EQ(plug.idles, 1);
    EXPECT_FALSE(gui->IsWindowOpen());
    Ticks(5);
    EXPECT_EQ(plug.idles, 1);
    // Reopening works, and the window draws again.
    plug.onIdle = nullptr;
    Open();
    Ticks(2);
    EXPECT_EQ(plug.idles, 3);
}

TEST_F(IGraphicsCarbonTest, ClosingMidDragEndsTheGesture)
{
    Open();
    input->MoveTo(SX(40), SY(40));
    input->Press(1, {});
    input->MoveTo(SX(45), SY(50));
    Settle();
    ASSERT_TRUE(gui->mMouseIsDown.load());
    gui->CloseEditorWindow();
    EXPECT_FALSE(gui->mMouseIsDown.load());
    EXPECT_EQ(gui->MouseCapture(), -1);
    EXPECT_EQ(plug.mEvents.back(), "end 0");
    input->Release(1, {});
}

TEST_F(IGraphicsCarbonTest, WithoutAHostWindowOrDisplayNoPartIsMade)
{
    HostWindow none;
    none.loop = &loop;
    EXPECT_EQ(gui->OpenInCarbonWindow(&none, nullptr, 0, 0), nullptr);
    HostWindow badDisplay = host;
    badDisplay.display = ":999";
    EXPECT_EQ(gui->OpenInCarbonWindow(&badDisplay, nullptr, 0, 0), nullptr);
    EXPECT_FALSE(gui->IsWindowOpen());
    EXPECT_STREQ(gui->GetWindowSystemName(), "Cocoa GUI");
    StrBuf file, folder;
    file.Set("x.vlp");
    gui->ChooseFile(&file, 0, &folder, "vlp");
    EXPECT_STREQ(file.Get(), "");
}

TEST_F(IGraphicsCarbonTest, TheBackBufferIsShownInTheWindow)
{
    Open();
    EXPECT_STREQ(gui->GetWindowSystemName(), "Carbon Composited GUI");
    RasterSysBitmap* buffer = gui->GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer->Row(10)[10] = RasterColor(255, 12, 34, 56);
    IRECT all(0, 0, kW, kH);
    ASSERT_TRUE(gui->BlitToScreen(&all));
    std::vector<std::uint8_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(*hostConnection, SX(10), SY(10), 1, 1, &argb, &w, &h));
    EXPECT_EQ(argb[1], 12);
    EXPECT_EQ(argb[2], 34);
    EXPECT_EQ(argb[3], 56);
}

// The host's loop on a manual clock, whose test calls what the part registered with it, as the loop
// does when a descriptor is ready or a timer falls due.
class CallableLoop : public EventLoop {
public:
    CallableLoop() : EventLoop(Clock::Manual) {}
    int WatchFd(int fd, Callback callback) override
    {
        const int id = EventLoop::WatchFd(fd, callback);
        watches[id] = callback;
        return id;
    }
    void UnwatchFd(int id) override
    {
        watches.erase(id);
        EventLoop::UnwatchFd(id);
    }
    int AddTimer(long periodUs, Callback callback) override
    {
        const int id = EventLoop::AddTimer(periodUs, callback);
        timers[id] = {periodUs, callback};
        return id;
    }
    void RemoveTimer(int id) override
    {
        timers.erase(id);
        EventLoop::RemoveTimer(id);
    }
    // Calls the one watch, or the timer of that period; false when there is none.
    bool FireWatch()
    {
        if (watches.size() != 1) {
            return false;
        }
        Callback callback = watches.begin()->second;
        callback();
        return true;
    }
    bool FireTimer(long periodUs)
    {
        for (const auto& [id, timer] : timers) {
            if (timer.first == periodUs) {
                Callback callback = timer.second;
                callback();
                return true;
            }
        }
        return false;
    }

    std::map<int, Callback> watches;
    std::map<int, std::pair<long, Callback>> timers;
};

// An open editor whose connection is one the test made and parked (so that its descriptor and
// display are known here) on a private server, with the host's own window on another connection.
struct PartSide {
    std::unique_ptr<ostrel::test::XvfbServer> server;
    std::string display;
    std::unique_ptr<X11Connection> hostConnection;
    std::unique_ptr<X11Window> hostWindow;
    X11Connection* partConnection = nullptr;
    CallableLoop loop;
    Plug plug;
    IGraphicsMac* gui = nullptr;
    HostWindow host;
};

struct PartEntry {
    const char* name;
    // Opens the editor in the host's window (or as a window kept above it) and does what comes
    // before the server goes.
    std::function<void(PartSide&)> before;
    // Hands the part control: the write that meets the lost server. A message when the host's side
    // of it went wrong.
    std::function<std::string(PartSide&)> entry;
    // It connects to the display again: the server stays, and only the part's connection meets the
    // loss.
    bool reconnects = false;
};

void PrintTo(const PartEntry& e, std::ostream* out)
{
    *out << e.name;
}

void OpenInTheHostsWindow(PartSide& s)
{
    s.gui->OpenInCarbonWindow(&s.host, nullptr, 0, 0);
}

const PartEntry kPartEntries[] = {
    // The opening's events handled first, so that the watch finds none queued and reads (which
    // sends what is queued to go out).
    {"TheConnectionIsReadable",
     [](PartSide& s) {
         OpenInTheHostsWindow(s);
         s.partConnection->Sync();
         s.loop.FireWatch();
     },
     [](PartSide& s) {
         if (!s.loop.FireWatch()) {
             return std::string("no watch");
         }
         // Only a write can have told the part here: the lost connection closed it.
         return std::string(s.gui->IsWindowOpen() ? "the part stayed open" : "");
     }},
    {"TheTickDraws", OpenInTheHostsWindow,
     [](PartSide& s) {
         s.gui->MarkAllControlsDirty(false);
         if (!s.loop.FireTimer(IGraphicsCarbon::TimerPeriodUs(60))) {
             return std::string("no tick");
         }
         return std::string(s.partConnection->Broken() ? "" : "the tick wrote nothing");
     }},
    {"TheChildWindowComesToTheFront", [](PartSide& s) { s.gui->OpenAsChildWindow(&s.host); },
     [](PartSide& s) {
         if (!s.loop.FireTimer(50000)) {
             return std::string("no raise");
         }
         return std::string(s.partConnection->Broken() ? "" : "the raise wrote nothing");
     }},
    {"TheHostClosesTheEditor", OpenInTheHostsWindow,
     [](PartSide& s) {
         s.gui->CloseEditorWindow();
         return std::string();
     }},
    {"TheEditorOpensOnTheParkedConnection",
     [](PartSide& s) {
         OpenInTheHostsWindow(s);
         s.gui->CloseEditorWindow();
     },
     [](PartSide& s) {
         OpenInTheHostsWindow(s);
         return std::string(s.gui->IsWindowOpen() ? "" : "the editor did not open on a new connection");
     },
     true},
};

std::string RunPartEntry(const PartEntry& e)
{
    PartSide s;
    s.server = std::make_unique<ostrel::test::XvfbServer>(640, 480);
    if (!s.server->Running()) {
        return "Xvfb: " + s.server->Error();
    }
    s.display = s.server->Display();
    s.hostConnection = X11Connection::Open(s.display.c_str());
    auto parked = X11Connection::Open(s.display.c_str());
    if (!s.hostConnection || !parked) {
        return "no connection";
    }
    s.hostWindow = X11Window::Create(*s.hostConnection, X11Window::Form::TopLevel, 0, 10, 10, 300, 200, {});
    if (!s.hostWindow) {
        return "no host window";
    }
    s.hostWindow->Map();
    s.partConnection = parked.get();
    X11Connection::Park(std::move(parked));
    s.gui = new IGraphicsMac(&s.plug, 300, 200, 60);
    s.plug.ConnectGraphics(s.gui);
    s.gui->CreateDrawSurfaces();
    s.gui->AddControl(new ModControl(&s.plug, -1, IRECT(0, 0, 300, 200)));
    s.host.display = s.display;
    s.host.window = s.hostWindow->Id();
    s.host.loop = &s.loop;
    e.before(s);
    std::unique_ptr<ostrel::test::XvfbServer> kept;
    if (e.reconnects) {
        kept = std::move(s.server);
    }
    return lostserver::WriteToTheLostServer(s.server, s.partConnection->XDisplay(), s.partConnection->Fd(),
                                            [&] { return e.entry(s); });
}

class IGraphicsCarbonLostServerTest : public ::testing::TestWithParam<PartEntry> {};

// Wherever the host hands the part control when its server has gone, with the output buffer full of
// requests not yet sent and a window and its presenter alive, the host lives (SIGPIPE at its default
// disposition) and the thread's signal mask and pending signals are as they were.
TEST_P(IGraphicsCarbonLostServerTest, ALostServerNeverKillsTheHost)
{
    const PartEntry& e = GetParam();
    EXPECT_EQ(lostserver::InChild([&e] { return RunPartEntry(e); }), "");
}

INSTANTIATE_TEST_SUITE_P(Entries, IGraphicsCarbonLostServerTest, ::testing::ValuesIn(kPartEntries),
                         [](const ::testing::TestParamInfo<PartEntry>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
