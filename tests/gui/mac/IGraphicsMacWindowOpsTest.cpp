// The GUI object's window operations under a private Xvfb, checked from a second client: the colour
// chooser, pointer shapes, hiding and showing the pointer, the resize path, and the view path's
// timer rate, opacity, tooltip areas, horizontal wheel, dropped files, text entry and child window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/IParam.h"
#include "gui/mac/IGraphicsCarbon.h"
#include "gui/mac/IGraphicsMac.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/x11/DesktopServices.h"
#include "platform/x11/ScreenCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"
#include "tests/platform/x11/X11Fixture.h"
#include "tests/platform/x11/X11Probe.h"
#include "tests/platform/x11/XdndTestSource.h"

namespace {

// A plug-in with one double and one integer parameter, which the text entry tests need because the
// field filters its keys by type. It counts idle calls to measure the timer, and can run a hook in
// the middle of a resize request.
class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(2)
    {
        // The upper limit of ten million leaves room for the seven-digit value 9876543 that a text
        // entry test types in.
        GetParam(0)->DefineDouble("Gain", 0.0, -100.0, 1.0e7, 0.01);
        GetParam(1)->DefineInt("Count", 0, 0, 100);
    }
    // The thread is stopped here, while idles and onResize still exist. Once the base destructor
    // runs, a call to EditorIdle would no longer reach this class.
    ~Plug() override { StopGraphicsThread(); }
    void EditorIdle() override { ++idles; }
    bool RequestEditorResize(int w, int h, int keep) override
    {
        // The hook runs before the base class handles the request, so a test can close the editor
        // while ResizeGUI is still waiting for the answer.
        if (onResize) {
            onResize();
        }
        return RecordingPlugin::RequestEditorResize(w, h, keep);
    }
    int idles = 0;
    std::function<void()> onResize;
};

// The GUI object with file drops switched on, which nothing in the plug-in does.
class DropsGui : public IGraphicsMac {
public:
    using IGraphicsMac::IGraphicsMac;
    void AllowFileDrops() { mEnableFileDrops = true; }
};

// Holds one GUI of 300 x 200 with three controls and a host window of the same size. SetUp opens
// no editor: each test picks the host's path with OpenCarbon or the view path with OpenView, since
// many expectations differ between the two.
class IGraphicsMacWindowOpsTest : public X11Fixture {
protected:
    static constexpr int kW = 300;
    static constexpr int kH = 200;

    void SetUp() override
    {
        X11Fixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked before its connections are used here.
        if (HasFatalFailure()) {
            return;
        }
        hostWindow = MakeHostWindow(kW, kH);
        ASSERT_TRUE(hostWindow);
        gui = new DropsGui(&plug, kW, kH, 60);
        // From here on the plug-in holds the GUI, and the fixture never deletes it.
        plug.ConnectGraphics(gui);
        gui->CreateDrawSurfaces();
        // Added first, so it is control 0 and lies under the other two. It covers the whole window
        // and is tied to no parameter.
        gui->AddControl(new TestControl(&plug, -1, IRECT(0, 0, kW, kH)));
        knob = Add(0, IRECT(20, 20, 80, 80));
        counter = Add(1, IRECT(100, 20, 160, 80));
        host.display = ostrel::test::SharedXvfb().Display();
        host.window = hostWindow->Id();
        host.loop = &loop;
    }

    TestControl* Add(int param, IRECT rect)
    {
        auto* control = new TestControl(&plug, param, rect);
        gui->AddControl(control);
        return control;
    }

    // A failed ASSERT in this helper ends the helper, not the test that called it.
    void OpenCarbon()
    {
        ASSERT_NE(gui->OpenInCarbonWindow(&host, nullptr, 0, 0), nullptr);
        Settle();
    }
    // The view path inside the host's window, or in an own top-level window at the screen's origin.
    void OpenView(bool ownWindow = false)
    {
        // Works on a copy, so clearing the window for a top-level view leaves host ready for a
        // later opening inside the host's window.
        HostWindow where = host;
        if (ownWindow) {
            where.window = 0;
        }
        ASSERT_NE(gui->OpenInView(&where), nullptr);
        Settle();
    }
    // Needs an open editor. Each opening may give another window, so tests ask again after
    // reopening and do not keep the number.
    unsigned long PartWindow() { return gui->Part()->WindowId(); }

    // Counts in periods of 60 frames a second, the rate the GUI is built with, whatever UpdateFPS
    // has set since.
    void Ticks(int n) { loop.Advance(IGraphicsCarbon::TimerPeriodUs(60) * n); }
    // Turns a GUI column into a screen column for an editor inside the host window. An own
    // top-level view sits at the screen's origin and takes plain GUI coordinates.
    int SX(int x) const { return kHostX + x; }
    int SY(int y) const { return kHostY + y; }

    Plug plug;
    DropsGui* gui = nullptr;
    HostWindow host;
    std::unique_ptr<X11Window> hostWindow;
    TestControl* knob = nullptr;
    TestControl* counter = nullptr;
};

// ---- Colour chooser

TEST_F(IGraphicsMacWindowOpsTest, AChosenColourReplacesRedGreenAndBlueAndACancelChangesNothing)
{
    ScriptedColorChooser chooser(loop);
    host.colorChooser = &chooser;
    // The first value, alpha 77, is not the chooser's to change: the answer 12, 34, 56 must come
    // back as 77, 12, 34, 56.
    IColor color(77, 1, 2, 3);
    EXPECT_FALSE(gui->ChooseColor(&color)); // no window open
    OpenCarbon();
    chooser.Answer(RgbColor{12, 34, 56});
    EXPECT_TRUE(gui->ChooseColor(&color));
    EXPECT_EQ(color, IColor(77, 12, 34, 56));
    chooser.Answer(std::nullopt);
    EXPECT_FALSE(gui->ChooseColor(&color));
    EXPECT_EQ(color, IColor(77, 12, 34, 56));
    // Two prompts for three calls: the call made before a window was open never reached the
    // chooser.
    EXPECT_EQ(chooser.Prompts(), (std::vector<std::string>{"Select Color", "Select Color"}));
}

TEST_F(IGraphicsMacWindowOpsTest, WithoutAColourChooserTheColourStays)
{
    ostrel::test::TempDir empty("nozenity", ostrel::test::PlainTempBase());
    // The search path holds one empty directory, so no chooser program can be found, and
    // host.colorChooser is left unset. The call must then fail and leave the colour alone.
    ostrel::test::ScopedEnv path("PATH", empty.Path().c_str());
    OpenCarbon();
    IColor color(255, 9, 8, 7);
    EXPECT_FALSE(gui->ChooseColor(&color));
    EXPECT_EQ(color, IColor(255, 9, 8, 7));
}

// ---- Pointer shapes

// The resize cursor as the server must show it: the table's "ff" and "f8" white, "0f" black and
// "00" clear.
std::vector<std::uint32_t> ExpectedResizeCursor()
{
    std::vector<std::uint32_t> argb;
    for (std::uint8_t byte : IGraphicsMac::kResizeCursor) {
        // Any other byte in the table fails the test, as it would otherwise pass silently for
        // white.
        EXPECT_TRUE(byte == 0xff || byte == 0xf8 || byte == 0x0f || byte == 0x00) << int(byte);
        argb.push_back(byte == 0x00 ? 0u : byte == 0x0f ? 0xff000000u : 0xffffffffu);
    }
    return argb;
}

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathShowsTheArrowOrTheResizeCursor)
{
    // The server's own arrow, seen over a window of the probe's.
    std::optional<x11probe::CursorImage> arrow;
    {
        // The probe window lives only in this block and is gone before the view opens; the image
        // is kept outside it for the last comparison.
        x11probe::FontCursorWindow probe(*hostConnection, 700, 500, XC_left_ptr);
        input->MoveTo(710, 510);
        Settle();
        arrow = x11probe::CurrentCursor(*hostConnection);
    }
    ASSERT_TRUE(arrow);
    OpenView();
    input->MoveTo(SX(50), SY(50));
    gui->SetCursorShape(1);
    Settle();
    const auto resize = x11probe::CurrentCursor(*hostConnection);
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->width, 16);
    EXPECT_EQ(resize->height, 16);
    EXPECT_EQ(resize->hotX, 8);
    EXPECT_EQ(resize->hotY, 8);
    EXPECT_EQ(resize->argb, ExpectedResizeCursor());
    gui->SetCursorShape(7); // no such shape: nothing changes
    Settle();
    // Compared with the image taken before the call, so an unknown shape must neither change the
    // cursor nor fall back to the arrow.
    EXPECT_EQ(x11probe::CurrentCursor(*hostConnection), resize);
    gui->SetCursorShape(0);
    Settle();
    EXPECT_EQ(x11probe::CurrentCursor(*hostConnection), arrow);
}

TEST_F(IGraphicsMacWindowOpsTest, TheHostsPathKeepsItsPointerShape)
{
    OpenCarbon();
    input->MoveTo(SX(50), SY(50));
    Settle();
    const auto before = x11probe::CurrentCursor(*hostConnection);
    ASSERT_TRUE(before);
    // On the host's path the call has no visible effect: the cursor seen before and after must be
    // the same image.
    gui->SetCursorShape(1);
    Settle();
    EXPECT_EQ(x11probe::CurrentCursor(*hostConnection), before);
}

TEST_F(IGraphicsMacWindowOpsTest, AHiddenPointerComesBackWhereItWasHidden)
{
    OpenView();
    // The resize shape is set first so that showing the pointer has to restore this shape, and not
    // just the arrow.
    gui->SetCursorShape(1);
    input->MoveTo(SX(40), SY(30));
    Settle();
    gui->HideCursor();
    Settle();
    EXPECT_TRUE(gui->CursorHidden());
    EXPECT_EQ(gui->SavedCursorX(), SX(40));
    EXPECT_EQ(gui->SavedCursorY(), SY(30));
    const auto hidden = x11probe::CurrentCursor(*hostConnection);
    ASSERT_TRUE(hidden);
    // The top byte is alpha. A hidden pointer is still a cursor image for the server, but one with
    // each pixel fully transparent.
    for (std::uint32_t pixel : hidden->argb) {
        ASSERT_EQ(pixel >> 24, 0u);
    }
    // Hiding again keeps the first position.
    input->MoveTo(SX(200), SY(150));
    Settle();
    gui->HideCursor();
    // The pointer is at column 200 by now. Had the second call saved again, showing the pointer
    // would bring it back to the wrong place.
    EXPECT_EQ(gui->SavedCursorX(), SX(40));
    gui->ShowCursor();
    Settle();
    EXPECT_FALSE(gui->CursorHidden());
    int x = 0, y = 0;
    // Showing moves the real pointer from 200,150 back to the saved 40,30, which is checked
    // through the server and not through the GUI's own fields.
    ASSERT_TRUE(hostConnection->PointerPosition(&x, &y));
    EXPECT_EQ(x, SX(40));
    EXPECT_EQ(y, SY(30));
    const auto shown = x11probe::CurrentCursor(*hostConnection);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->argb, ExpectedResizeCursor());
    // Showing a pointer that is not hidden moves nothing.
    input->MoveTo(SX(210), SY(160));
    Settle();
    gui->ShowCursor();
    Settle();
    ASSERT_TRUE(hostConnection->PointerPosition(&x, &y));
    EXPECT_EQ(x, SX(210));
}

TEST_F(IGraphicsMacWindowOpsTest, WithoutAWindowThePointerCannotBeHidden)
{
    gui->HideCursor();
    EXPECT_FALSE(gui->CursorHidden());
    // -1 is the value before a position has been saved; a call without a window must leave it so.
    EXPECT_EQ(gui->SavedCursorX(), -1);
    OpenCarbon();
    input->MoveTo(SX(10), SY(12));
    Settle();
    gui->HideCursor();
    EXPECT_TRUE(gui->CursorHidden());
    EXPECT_EQ(gui->SavedCursorY(), SY(12));
}

// ---- Resize path

TEST_F(IGraphicsMacWindowOpsTest, ResizingTheGuiResizesTheOpenWindowAndAnswersFalse)
{
    for (bool view : {false, true}) {
        SCOPED_TRACE(view ? "view path" : "host's path");
        view ? OpenView() : OpenCarbon();
        // The bool adds one pixel: the host's path goes to 340 x 210 and the view path to 341 x
        // 210. The GUI keeps its size between the passes, so without this the second pass would
        // ask for the size it already has. False is the answer even though the resize works.
        EXPECT_FALSE(gui->ResizeGUI(kW + 40 + view, kH + 10, true));
        Settle();
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(WindowScreenRect(*hostConnection, PartWindow(), &x, &y, &w, &h));
        EXPECT_EQ(w, kW + 40 + view);
        EXPECT_EQ(h, kH + 10);
        EXPECT_EQ(gui->Width(), kW + 40 + view);
        // Resizing keeps the background, knob and counter; they are not dropped or added again.
        EXPECT_EQ(gui->NControls(), 3);
        gui->CloseEditorWindow();
    }
    // A host that closes the editor while it resizes (and opens it again later) leaves nothing to
    // resize here.
    OpenCarbon();
    // Closes the window from inside the host's resize call, so ResizeGUI comes back to find its
    // window gone and must not touch it.
    plug.onResize = [this] { gui->CloseEditorWindow(); };
    EXPECT_FALSE(gui->ResizeGUI(kW, kH, true));
    EXPECT_FALSE(gui->IsWindowOpen());
}

// ---- The view path's operations

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathsTimerFollowsANewFrameRate)
{
    OpenView();
    // One second in microseconds, so the number of idle calls equals the frame rate.
    loop.Advance(1000000);
    EXPECT_EQ(plug.idles, 60);
    gui->UpdateFPS(30);
    EXPECT_EQ(gui->FPS(), 30);
    // Cleared so that the next second is counted at the new rate alone.
    plug.idles = 0;
    loop.Advance(1000000);
    EXPECT_EQ(plug.idles, 30);
    gui->UpdateFPS(0); // no rate: nothing changes
    EXPECT_EQ(gui->FPS(), 30);
}

TEST_F(IGraphicsMacWindowOpsTest, TheHostsPathKeepsItsFrameRate)
{
    OpenCarbon();
    gui->UpdateFPS(30);
    // The new rate is ignored here, both in the value reported and in the timer, which still gives
    // 60 idle calls a second.
    EXPECT_EQ(gui->FPS(), 60);
    loop.Advance(1000000);
    EXPECT_EQ(plug.idles, 60);
}

TEST_F(IGraphicsMacWindowOpsTest, TransparencySetsTheOpacityOfTheWindowTheViewIsIn)
{
    const char* kOpacity = "_NET_WM_WINDOW_OPACITY";
    OpenCarbon();
    gui->SetWindowTransparency(128);
    Settle();
    // The host's path sets the property on neither window, the host's or its own.
    EXPECT_FALSE(x11probe::CardinalProperty(*hostConnection, host.window, kOpacity));
    EXPECT_FALSE(x11probe::CardinalProperty(*hostConnection, PartWindow(), kOpacity));
    gui->CloseEditorWindow();
    // In the host's window, the host's window is the one shown translucent.
    OpenView();
    gui->SetWindowTransparency(128);
    Settle();
    // The alpha byte is repeated in all four bytes of the property: 128 is 0x80 and becomes
    // 0x80808080.
    EXPECT_EQ(x11probe::CardinalProperty(*hostConnection, host.window, kOpacity), 0x80808080u);
    gui->CloseEditorWindow();
    OpenView(true);
    // Values outside 0 to 255 are clamped: 300 counts as 255 and gives full opacity, -5 counts as
    // 0.
    const std::pair<int, std::uint32_t> cases[] = {
        {255, 0xffffffffu}, {1, 0x01010101u}, {0, 0u}, {300, 0xffffffffu}, {-5, 0u}};
    for (const auto& [alpha, opacity] : cases) {
        gui->SetWindowTransparency(alpha);
        Settle();
        // In an own top-level window the property belongs on the view's window itself, as there is
        // no host window around it.
        EXPECT_EQ(x11probe::CardinalProperty(*hostConnection, PartWindow(), kOpacity), opacity) << alpha;
    }
}

TEST_F(IGraphicsMacWindowOpsTest, TooltipsShowOnlyOverTheAreasLastRegistered)
{
    gui->SetTooltips(true);
    gui->SetMouseOverHandling(true);
    // Hidden controls have no area (the background's would cover the whole window).
    gui->GetControl(0)->Hide(true);
    OpenView();
    // The areas follow the order in which the controls were added.
    EXPECT_EQ(gui->Part()->TooltipAreas(),
              (std::vector<IRECT>{IRECT(20, 20, 80, 80), IRECT(100, 20, 160, 80)}));
    // A control added after the opening has no area until the areas are refreshed.
    TestControl* late = Add(-1, IRECT(20, 120, 80, 180));
    late->SetTooltip("Late");
    input->MoveTo(SX(50), SY(150));
    Settle();
    // Longer than the 90 ticks that are enough further down, so a missing tag here means a missing
    // area and not too short a wait.
    Ticks(100);
    EXPECT_FALSE(gui->Part()->TagShown());
    gui->RefreshTooltipRects();
    // The pointer goes to the knob and back, so that it enters the refreshed area anew; it was
    // already resting there before the area existed.
    input->MoveTo(SX(50), SY(50));
    input->MoveTo(SX(50), SY(150));
    Settle();
    Ticks(90);
    EXPECT_TRUE(gui->Part()->TagShown());
    EXPECT_EQ(gui->Part()->TagText(), "Late");
    // With tooltips off the areas stay as they are.
    gui->SetTooltips(false);
    late->Hide(true);
    gui->RefreshTooltipRects();
    // Late is hidden, so a real refresh would leave two areas. Three shows that the call did
    // nothing.
    EXPECT_EQ(gui->Part()->TooltipAreas().size(), 3u);
}

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathTurnsTheHorizontalWheelTheHostsPathDoesNot)
{
    IRECT area(100, 20, 160, 40);
    for (bool view : {false, true}) {
        SCOPED_TRACE(view ? "view path" : "host's path");
        // The same counter serves both passes, so calls from the first must not be left in the
        // second.
        counter->mCalls.clear();
        view ? OpenView() : OpenCarbon();
        // The entry covers only rows 20 to 40 of the counter. The clicks at row 60 are outside the
        // field but still over the control.
        gui->CreateTextEntry(counter, nullptr, &area, "3", plug.GetParam(1));
        // X11 reports wheel turns as buttons: 6 and 7 are the horizontal directions, 4 is a turn
        // up.
        input->Click(SX(130), SY(60), 6, {});
        Settle();
        // Only a turn the path takes ends the entry.
        EXPECT_EQ(gui->Part()->TextEntryRunning(), !view);
        input->Click(SX(130), SY(60), 7, {});
        input->Click(SX(130), SY(60), 4, {});
        Settle();
        // The view path records 6 and 4 as 1 and 7 as -1. The host's path records only button 4.
        EXPECT_EQ(counter->mCalls, view ? (std::vector<std::string>{"wheel 130,60 1 W", "wheel 130,60 -1 W",
                                                                    "wheel 130,60 1 W"})
                                        : (std::vector<std::string>{"wheel 130,60 1 W"}));
        gui->CloseEditorWindow();
    }
}

TEST_F(IGraphicsMacWindowOpsTest, DroppedFilesReachTheControlUnderTheDropOnTheViewPathOnly)
{
    // A URI list as a file manager sends it. The control must get a plain path: scheme and line
    // end removed, and %20 turned into a space.
    const std::string list = "file:///tmp/My%20Preset.vlp\r\n";
    // Plays the drag source from the second client. The callback lets the GUI answer between the
    // steps of the exchange; x and y are screen coordinates.
    auto drop = [&](int x, int y) {
        XdndTestSource source(*hostConnection);
        return source.Drop(PartWindow(), x, y, {"text/uri-list"}, list, [this] { Settle(); });
    };
    // Drops are off in the plug-in: the view does not even announce itself.
    OpenView(true);
    EXPECT_FALSE(drop(30, 40).aware);
    gui->CloseEditorWindow();
    gui->AllowFileDrops();
    OpenCarbon();
    // Even with drops allowed, a window on the host's path does not announce that it takes them.
    EXPECT_FALSE(drop(SX(30), SY(40)).aware);
    gui->CloseEditorWindow();
    OpenView(true);
    const auto outcome = drop(30, 40);
    EXPECT_TRUE(outcome.finishedAccepted);
    // Point 30,40 lies in the knob and 130,40 in the counter, so each drop must reach one control.
    // The background under both is no target.
    EXPECT_EQ(knob->mCalls, (std::vector<std::string>{"drop /tmp/My Preset.vlp"}));
    EXPECT_TRUE(counter->mCalls.empty());
    drop(130, 40);
    EXPECT_EQ(counter->mCalls, (std::vector<std::string>{"drop /tmp/My Preset.vlp"}));
}

// ---- The view path's text entry

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathsFieldTakesThousandsForDoublesAndDigitsForIntegers)
{
    OpenView();
    IRECT area(20, 20, 80, 40);
    gui->CreateTextEntry(knob, nullptr, &area, "0.50", plug.GetParam(0));
    input->MoveTo(SX(50), SY(30));
    // The x is refused and "2k5" is left. The k stands for thousands and also marks the decimal
    // point, so the value is 2.5 thousand, or 2500.
    ASSERT_TRUE(input->Type("2k5x"));
    input->Key("Return", {});
    Settle();
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 2500.0);
    // Integers: no point, no thousands.
    gui->CreateTextEntry(counter, nullptr, &area, "", plug.GetParam(1));
    // The point and the k are both refused in an integer field, which leaves "42".
    ASSERT_TRUE(input->Type("4.k2"));
    input->Key("Return", {});
    Settle();
    EXPECT_DOUBLE_EQ(plug.GetParam(1)->Value(), 42.0);
}

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathsFieldCountsTheLengthTheTextWouldHave)
{
    OpenView();
    IRECT area(20, 20, 80, 40);
    // A full field, selected whole: typing replaces it.
    gui->CreateTextEntry(knob, nullptr, &area, "1234567", plug.GetParam(0));
    ASSERT_TRUE(input->Type("9"));
    // The 9 has replaced the selection, so six more digits fit: 876543 is taken, 21 is refused,
    // and the result is 9876543.
    ASSERT_TRUE(input->Type("87654321"));
    input->Key("Return", {});
    Settle();
    EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 9876543.0);
}

// The box around the pixels of the area's first width columns that differ from its first pixel.
IRECT InkBox(const std::uint8_t* argb, int width, int height, std::size_t rowBytes)
{
    IRECT box(width, height, -1, -1);
    auto at = [&](int x, int y) { return argb + std::size_t(y) * rowBytes + std::size_t(x) * 4; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Compares the three colour bytes and skips alpha, with the first pixel taken as the
            // background.
            if (std::memcmp(at(x, y) + 1, at(0, 0) + 1, 3) != 0) {
                box = IRECT(std::min(box.L, x), std::min(box.T, y), std::max(box.R, x + 1),
                            std::max(box.B, y + 1));
            }
        }
    }
    return box;
}

TEST_F(IGraphicsMacWindowOpsTest, TheViewPathsFieldShowsTheStylesEntryColoursAndASmallerFace)
{
    IText style(20);
    style.mTextEntryBGColor = IColor(255, 10, 200, 30);
    style.mTextEntryFGColor = IColor(255, 250, 5, 5);
    OpenView();
    IRECT area(20, 20, 120, 60);
    gui->CreateTextEntry(knob, &style, &area, "", plug.GetParam(0));
    ASSERT_TRUE(input->Type("88"));
    Settle();
    std::vector<std::uint8_t> field;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(*hostConnection, SX(area.L), SY(area.T), area.W(), area.H(), &field, &w, &h));
    // No border: the corner shows the entry background.
    EXPECT_EQ(std::vector<std::uint8_t>(field.begin() + 1, field.begin() + 4),
              (std::vector<std::uint8_t>{10, 200, 30}));
    bool sawText = false;
    for (std::size_t i = 0; i < field.size(); i += 4) {
        // Looks for a pixel close to the entry colour 250, 5, 5 and not equal to it, since
        // smoothed edges blend with the background. One such pixel is enough.
        sawText |= field[i + 1] >= 240 && field[i + 2] <= 20 && field[i + 3] <= 20;
    }
    EXPECT_TRUE(sawText);
    // The text's ink matches the GUI's own drawing of it at nine tenths of the style's size. The
    // caret stands in the column right of the text; it is left out.
    const IRECT withCaret = InkBox(field.data(), w, h, std::size_t(w) * 4);
    // The right edge is exclusive, so the caret stands in column R - 1. Passing that as the width
    // stops the scan just before it.
    const IRECT typed = InkBox(field.data(), withCaret.R - 1, h, std::size_t(w) * 4);
    // Nine tenths of the style's size 20.
    IText smaller(18, style.mTextEntryFGColor);
    const IColor background(255, 10, 200, 30);
    IRECT canvas(0, 0, area.W(), area.H());
    // Painted in the entry background first, so that the first pixel is a valid reference for
    // InkBox here too.
    gui->FillRect(&background, &canvas, nullptr);
    ASSERT_TRUE(gui->DrawTextInRect(&smaller, "88", &canvas));
    const RasterSysBitmap* buffer = gui->GetBackBuffer();
    const IRECT drawn = InkBox(reinterpret_cast<const std::uint8_t*>(buffer->GetBits()), area.W(), area.H(),
                               std::size_t(buffer->GetRowSpan()) * 4);
    // Only the size of the ink is compared, as the two drawings may place the text differently.
    EXPECT_EQ(typed.W(), drawn.W());
    EXPECT_EQ(typed.H(), drawn.H());
}

// ---- The view path's child window

TEST_F(IGraphicsMacWindowOpsTest, AChildWindowSitsCentredOverItsParentAndComesToTheFront)
{
    struct Case {
        int parentW, parentH, x, y;
    };
    // (parent at kHostX, kHostY) GUI 300 x 200: centred when wider, bottoms level.
    const Case cases[] = {{500, 300, kHostX + 100, kHostY + 100},
                          {501, 240, kHostX + 100, kHostY + 40},
                          {250, 200, kHostX, kHostY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentW);
        auto parent = MakeHostWindow(c.parentW, c.parentH);
        ASSERT_TRUE(parent);
        HostWindow where = host;
        where.window = parent->Id();
        gui->OpenAsChildWindow(&where);
        // OpenAsChildWindow is called for its effect alone, so whether it worked is asked
        // separately, before the window number is used.
        ASSERT_TRUE(gui->IsWindowOpen());
        Settle();
        const unsigned long child = PartWindow();
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(WindowScreenRect(*hostConnection, child, &x, &y, &w, &h));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        // Without the desktop's frame.
        EXPECT_EQ(x11probe::LongProperty(*hostConnection, child, "_MOTIF_WM_HINTS"),
                  (std::vector<long>{2, 0, 0, 0, 0}));
        // The parent first, the child 50 ms later.
        EXPECT_LT(x11probe::StackingIndex(*hostConnection, child),
                  x11probe::StackingIndex(*hostConnection, parent->Id()));
        // 50 ms in microseconds, the moment at which the child is due to be raised.
        loop.Advance(50000);
        Settle();
        EXPECT_GT(x11probe::StackingIndex(*hostConnection, child),
                  x11probe::StackingIndex(*hostConnection, parent->Id()));
        gui->CloseChildWindow();
        Settle();
        EXPECT_FALSE(gui->IsWindowOpen());
        // The child's window no longer exists, so asking for its place must fail.
        EXPECT_FALSE(WindowScreenRect(*hostConnection, child, &x, &y, &w, &h));
        // Closing the child also takes the parent off the screen, although this test still owns
        // that window.
        EXPECT_FALSE(x11probe::IsMapped(*hostConnection, parent->Id()));
    }
}

TEST_F(IGraphicsMacWindowOpsTest, CloseChildWindowLeavesOtherWindowsOpen)
{
    OpenView();
    // Has an effect only on a window opened with OpenAsChildWindow. Editors opened on the view
    // path or the host's path stay open.
    gui->CloseChildWindow();
    EXPECT_TRUE(gui->IsWindowOpen());
    gui->CloseEditorWindow();
    OpenCarbon();
    gui->CloseChildWindow();
    EXPECT_TRUE(gui->IsWindowOpen());
    // The host's window must stay on the screen too, as closing a child would have hidden the
    // parent.
    EXPECT_TRUE(x11probe::IsMapped(*hostConnection, host.window));
}

} // namespace
