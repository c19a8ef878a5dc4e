// The window part's X window: its forms, event translation through the real X path, and buffers
// shown through shared memory, plain images and pixel doubling, in part or whole, and what a new
// window shows before its first picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/ScreenCapture.h"
#include "support/ScopedEnv.h"
#include "tests/platform/x11/X11Fixture.h"

// Last: Xlib defines macros that clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

// Synthetic input goes in on the fixture's second connection, through the real server, and out to
// the child window on the GUI connection, whose handler collects it in `events`; tests call Settle
// and then read the collected events through OfKind. Picture tests hand a buffer to Show and read
// the same place of the screen back through ExpectShown, so they judge what the server really
// displays. OpenChild or its equivalent comes before anything that uses the child, and tests of
// plain images turn shared memory off before that.
class X11WindowTest : public X11Fixture {
protected:
    // A host window with the GUI's child window at (10, 20) inside it; events land in `events`.
    void OpenChild(int width = 200, int height = 100)
    {
        host = MakeHostWindow(400, 300);
        ASSERT_TRUE(host);
        child = X11Window::Create(*connection, X11Window::Form::Child, host->Id(), 10, 20, width, height,
                                  [this](const WindowEvent& e) {
                                      // Exposures and resizes come from the window being set up or
                                      // uncovered, not from the test's input, so they are kept out
                                      // of the counts.
                                      if (e.kind != WindowEvent::Kind::Exposed &&
                                          e.kind != WindowEvent::Kind::Resized) {
                                          events.push_back(e);
                                      }
                                  });
        ASSERT_TRUE(child);
        child->Map();
        Settle();
        // The server is shared, and its pointer stays where an earlier test left it; mapping a
        // window under it may bring pointer events, which are dropped here.
        events.clear();
    }

    // Screen position of a GUI point of the child.
    int SX(int x) const { return kHostX + 10 + x; }
    // Host position, plus the child's offset in the host, plus the point: SY(40) is 80 + 20 + 40 =
    // 140. The 10 in SX and the 20 here must match the place OpenChild gives the child.
    int SY(int y) const { return kHostY + 20 + y; }

    // Copies in order of arrival, so back() is the latest of its kind.
    std::vector<WindowEvent> OfKind(WindowEvent::Kind kind) const
    {
        std::vector<WindowEvent> found;
        for (const auto& e : events) {
            if (e.kind == kind) {
                found.push_back(e);
            }
        }
        return found;
    }

    std::unique_ptr<X11Window> host;
    // Declared after the host so that it is destroyed first: destroying an X window takes its
    // children with it, and the child would then close a window that is already gone.
    std::unique_ptr<X11Window> child;
    std::vector<WindowEvent> events;
};

TEST_F(X11WindowTest, SuperWithLeftClickArrivesAsRightWithLeftAlsoSet)
{
    OpenChild();
    XTestInput::Mods super;
    super.super = true;
    // Button 1 is the left one, so the `right` flag expected below can only come from the
    // translation of Super.
    input->Click(SX(30), SY(40), 1, super);
    Settle();
    const auto downs = OfKind(WindowEvent::Kind::MouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].x, 30);
    EXPECT_EQ(downs[0].y, 40);
    EXPECT_TRUE(downs[0].mods.left);
    EXPECT_TRUE(downs[0].mods.right);
    EXPECT_TRUE(downs[0].mods.command);
    EXPECT_EQ(OfKind(WindowEvent::Kind::MouseUp).size(), 1u);
}

// Button 3 is X's right button. The option flag is checked too, so that one modifier is not
// reported as another.
TEST_F(X11WindowTest, ControlRightClickCarriesControlAndRight)
{
    OpenChild();
    XTestInput::Mods control;
    control.control = true;
    input->Click(SX(5), SY(6), 3, control);
    Settle();
    const auto downs = OfKind(WindowEvent::Kind::MouseDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_TRUE(downs[0].mods.right);
    EXPECT_TRUE(downs[0].mods.control);
    EXPECT_FALSE(downs[0].mods.option);
}

TEST_F(X11WindowTest, ADoubleClickArrivesAsDownThenDoubleClick)
{
    OpenChild();
    input->Click(SX(50), SY(50), 1, {});
    // One pixel beside the first click, and with no Settle between them: a small slip of the hand
    // must still count as the second click of a pair.
    input->Click(SX(51), SY(50), 1, {});
    Settle();
    const auto downs = OfKind(WindowEvent::Kind::MouseDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].clicks, 1);
    EXPECT_EQ(downs[1].clicks, 2);
}

TEST_F(X11WindowTest, EachWheelStepArrivesOnItsOwnAxis)
{
    OpenChild();
    // X has no wheel events: wheel steps arrive as clicks of buttons 4 to 7, the first two
    // vertical, the last two horizontal.
    for (unsigned button : {4u, 5u, 6u, 7u}) {
        input->Click(SX(20), SY(20), button, {});
    }
    Settle();
    const auto wheels = OfKind(WindowEvent::Kind::Wheel);
    ASSERT_EQ(wheels.size(), 4u);
    // One row per button in the order sent, as {wheel, wheelX}: button 5 gives {-1, 0}, button 6
    // gives {0, 1}.
    const int expected[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(wheels[i].wheel, expected[i][0]) << i;
        EXPECT_EQ(wheels[i].wheelX, expected[i][1]) << i;
        EXPECT_EQ(wheels[i].x, 20) << i;
    }
    // The steps are button presses to the server, yet none may reach the GUI as a mouse button.
    EXPECT_TRUE(OfKind(WindowEvent::Kind::MouseDown).empty());
}

// The same pointer motion is a drag while a button is held and a move otherwise. The first MoveTo
// puts the pointer on the child before the press.
TEST_F(X11WindowTest, DragsAndMovesAreToldApart)
{
    OpenChild();
    input->MoveTo(SX(10), SY(10));
    input->Press(1, {});
    input->MoveTo(SX(30), SY(12));
    input->Release(1, {});
    input->MoveTo(SX(40), SY(12));
    Settle();
    ASSERT_FALSE(OfKind(WindowEvent::Kind::MouseDrag).empty());
    // Only the last position is compared, as the number of motion events is not fixed: 30 is where
    // the button was let go, 40 was reached with it up.
    EXPECT_EQ(OfKind(WindowEvent::Kind::MouseDrag).back().x, 30);
    EXPECT_EQ(OfKind(WindowEvent::Kind::MouseMove).back().x, 40);
}

TEST_F(X11WindowTest, KeysCarryTheirGuiCodeAndText)
{
    OpenChild();
    // There is no window manager to give the child the focus, and by default the server then sends
    // keys to the window under the pointer.
    input->MoveTo(SX(20), SY(20));
    ASSERT_TRUE(input->Key("a", {}));
    ASSERT_TRUE(input->Key("Up", {}));
    ASSERT_TRUE(input->Type("7"));
    ASSERT_TRUE(input->Key("Return", {}));
    Settle();
    const auto keys = OfKind(WindowEvent::Kind::Key);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].guiKey, 15);
    EXPECT_STREQ(keys[0].text, "a");
    EXPECT_EQ(keys[1].guiKey, 1);
    EXPECT_EQ(keys[2].guiKey, 12);
    // Return is told by its text alone: its code is -1, and "\r" is what the GUI gets.
    EXPECT_EQ(keys[3].guiKey, -1);
    EXPECT_STREQ(keys[3].text, "\r");
}

TEST_F(X11WindowTest, AChildOfAMissingWindowIsNotMade)
{
    // No window has this id. The server reports that as an error event, which by default makes
    // Xlib end the process, so Create has to catch it and answer null. The second call asks for a
    // width of 0, which X does not allow.
    EXPECT_EQ(X11Window::Create(*connection, X11Window::Form::Child, 0x7fffff0, 0, 0, 10, 10, {}), nullptr);
    EXPECT_EQ(X11Window::Create(*connection, X11Window::Form::TopLevel, 0, 0, 0, 0, 10, {}), nullptr);
}

// A buffer whose every pixel differs from its neighbours, alpha varying too (it must be ignored).
std::vector<std::uint8_t> Pattern(int width, int height)
{
    std::vector<std::uint8_t> argb(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Four bytes a pixel in the order A, R, G, B, rows from the top without padding.
            std::uint8_t* p = &argb[(std::size_t(y) * width + x) * 4];
            // Values wrap at 256. Pixel (2, 1) becomes {6, 15, 5, 3}; red changes by 7 from column
            // to column and green by 5 from row to row, so a picture shifted by one pixel is
            // noticed.
            p[0] = std::uint8_t(x * 3);
            p[1] = std::uint8_t(x * 7 + y);
            p[2] = std::uint8_t(y * 5);
            p[3] = std::uint8_t(x ^ y);
        }
    }
    return argb;
}

// Compares the screen area at (sx, sy) with the buffer, each buffer pixel covering factor x factor
// screen pixels.
void ExpectShown(X11Connection& connection, int sx, int sy, const std::vector<std::uint8_t>& argb, int width,
                 int height, int factor)
{
    std::vector<std::uint8_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(connection, sx, sy, width * factor, height * factor, &screen, &w, &h));
    ASSERT_EQ(w, width * factor);
    int wrong = 0;
    // Both loops stop after five wrong pixels, so that a wholly wrong picture does not flood the
    // log.
    for (int y = 0; y < h && wrong < 5; ++y) {
        for (int x = 0; x < w && wrong < 5; ++x) {
            // Integer division finds the source pixel: with factor 2, screen columns 6 and 7 both
            // read buffer column 3.
            const std::uint8_t* s = &argb[(std::size_t(y / factor) * width + x / factor) * 4];
            const std::uint8_t* o = &screen[(std::size_t(y) * w + x) * 4];
            // Byte 0, the alpha, is left out: the screen shows only the colours.
            if (o[1] != s[1] || o[2] != s[2] || o[3] != s[3]) {
                ADD_FAILURE() << "pixel " << x << "," << y;
                ++wrong;
            }
        }
    }
}

TEST_F(X11WindowTest, ABufferShowsExactlyThroughSharedMemory)
{
    OpenChild(101, 37);
    ASSERT_TRUE(connection->HasShm());
    const auto argb = Pattern(101, 37);
    ASSERT_TRUE(child->Show(argb.data(), 101, 37, 101 * 4));
    // Without this check a fall back to plain images would pass unnoticed, as the picture would
    // look the same.
    EXPECT_TRUE(child->UsedShm());
    ExpectShown(*connection, SX(0), SY(0), argb, 101, 37, 1);
}

TEST_F(X11WindowTest, WindowsMadeAfterOthersClosedShowExactlyThroughTheMemoryTheyLeft)
{
    // Smaller, of another shape, then larger than the image before: each on the segment the last
    // window left when it holds the image, else on a new one.
    const int sizes[][2] = {{101, 37}, {64, 20}, {20, 150}, {160, 60}};
    ASSERT_TRUE(connection->HasShm());
    // At four bytes a pixel the images take 14948, 5120, 12000 and 38400 bytes: the second and
    // third are smaller than the first, the last outgrows it.
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        OpenChild(size[0], size[1]);
        auto argb = Pattern(size[0], size[1]);
        for (std::size_t i = 0; i < argb.size(); i += 4) {
            // Shifts red by the width, so that each round's picture differs from the one before:
            // the top left pixel has red 101, 64, 20, then 160. Stale memory would show.
            argb[i + 1] = std::uint8_t(argb[i + 1] + size[0]);
        }
        ASSERT_TRUE(child->Show(argb.data(), size[0], size[1], std::size_t(size[0]) * 4));
        EXPECT_TRUE(child->UsedShm());
        ExpectShown(*connection, SX(0), SY(0), argb, size[0], size[1], 1);
        // The child goes before its parent, and both before the next round, which opens new ones
        // at the same place.
        child.reset();
        host.reset();
        Settle();
    }
}

TEST_F(X11WindowTest, ABufferShowsExactlyThroughPlainImages)
{
    // Before the window is made, so that its very first picture already goes the plain way.
    connection->DisableShm();
    OpenChild(64, 20);
    const auto argb = Pattern(64, 20);
    ASSERT_TRUE(child->Show(argb.data(), 64, 20, 64 * 4));
    EXPECT_FALSE(child->UsedShm());
    ExpectShown(*connection, SX(0), SY(0), argb, 64, 20, 1);
}

TEST_F(X11WindowTest, ADoubleDensityScreenGetsEveryPixelTwiceInEachDirection)
{
    // Set before Open, which takes the scale from it. The fixture's own connection was opened in
    // SetUp, too early to see it, hence a second one.
    ostrel::test::ScopedEnv scale("GDK_SCALE", "2");
    auto doubled = X11Connection::Open(ostrel::test::SharedXvfb().Display().c_str());
    ASSERT_TRUE(doubled);
    ASSERT_EQ(doubled->PixelFactor(), 2);
    auto window = X11Window::Create(*doubled, X11Window::Form::TopLevel, 0, 300, 200, 101, 30, {});
    ASSERT_TRUE(window);
    window->Map();
    doubled->Sync();
    const auto argb = Pattern(101, 30);
    ASSERT_TRUE(window->Show(argb.data(), 101, 30, 101 * 4));
    int x = 0, y = 0, w = 0, h = 0;
    // The server is asked for the place and size in screen pixels: 101 x 30 GUI points must have
    // become 202 x 60.
    ASSERT_TRUE(WindowScreenRect(*doubled, window->Id(), &x, &y, &w, &h));
    EXPECT_EQ(w, 202);
    EXPECT_EQ(h, 60);
    ExpectShown(*doubled, x, y, argb, 101, 30, 2);
}

// Every byte of the buffer changed: no pixel of the result equals the pattern's.
std::vector<std::uint8_t> Inverted(std::vector<std::uint8_t> argb)
{
    for (auto& byte : argb) {
        // `~` works on an int, so the cast cuts the result back to a byte: 0 becomes -1, then 255.
        byte = std::uint8_t(~byte);
    }
    return argb;
}

// Pixels of `inside` within [x, x + w) x [y, y + h), of `outside` elsewhere.
std::vector<std::uint8_t> Composite(const std::vector<std::uint8_t>& outside,
                                    const std::vector<std::uint8_t>& inside, int width, int x, int y, int w,
                                    int h)
{
    std::vector<std::uint8_t> result = outside;
    // Nothing is clipped here: the area must lie within the buffer, so callers pass it already
    // cut.
    for (int row = y; row < y + h; ++row) {
        // Byte offset of the row's first pixel: width 101, x 13, row 5 gives (5 * 101 + 13) * 4 =
        // 2072.
        const std::size_t at = (std::size_t(row) * width + x) * 4;
        std::copy(inside.begin() + long(at), inside.begin() + long(at + std::size_t(w) * 4),
                  result.begin() + long(at));
    }
    return result;
}

// Fills the window with one colour from another client, as damage the window's owner does not know of.
void PaintBehindItsBack(X11Connection& other, unsigned long window)
{
    Display* d = static_cast<Display*>(other.XDisplay());
    GC gc = XCreateGC(d, window, 0, nullptr);
    XSetForeground(d, gc, 0xff00ffu);
    // Larger than the windows tested; the server clips it to the window.
    XFillRectangle(d, window, gc, 0, 0, 1000, 1000);
    XFreeGC(d, gc);
    // Waits until the server has painted, as requests on different connections have no order of
    // their own.
    XSync(d, False);
}

// The parameter is true for plain images, false for shared memory.
class X11WindowAreaTest : public X11WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11WindowAreaTest, AnAreaShowsAtItsPlaceAndNothingElseChanges)
{
    if (GetParam()) {
        connection->DisableShm();
    }
    OpenChild(101, 37);
    const auto before = Pattern(101, 37);
    const auto after = Inverted(before);
    ASSERT_TRUE(child->Show(before.data(), 101, 37, 101 * 4));
    // The whole buffer differs from the one shown, but only the area may change on screen; a pixel
    // sent from outside it would show up inverted.
    ASSERT_TRUE(child->Show(after.data(), 101, 37, 101 * 4, PresentArea{13, 5, 40, 20}));
    ExpectShown(*connection, SX(0), SY(0), Composite(before, after, 101, 13, 5, 40, 20), 101, 37, 1);
    // An area reaching past the buffer is cut to it.
    ASSERT_TRUE(child->Show(after.data(), 101, 37, 101 * 4, PresentArea{90, 30, 50, 50}));
    auto expected = Composite(before, after, 101, 13, 5, 40, 20);
    // From (90, 30) the 101 x 37 buffer has 101 - 90 = 11 columns and 37 - 30 = 7 rows left.
    expected = Composite(expected, after, 101, 90, 30, 11, 7);
    ExpectShown(*connection, SX(0), SY(0), expected, 101, 37, 1);
    EXPECT_EQ(child->UsedShm(), !GetParam());
}

INSTANTIATE_TEST_SUITE_P(SharedAndPlain, X11WindowAreaTest, ::testing::Values(false, true));

TEST_F(X11WindowTest, WhatTheWindowShowsIsNotSentAgainUntilItIsExposed)
{
    OpenChild(64, 20);
    const auto argb = Pattern(64, 20);
    ASSERT_TRUE(child->Show(argb.data(), 64, 20, 64 * 4));
    PaintBehindItsBack(*hostConnection, child->Id());
    // The buffer did not change: nothing is sent, and the foreign paint stays.
    ASSERT_TRUE(child->Show(argb.data(), 64, 20, 64 * 4));
    std::vector<std::uint8_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(*connection, SX(0), SY(0), 64, 20, &screen, &w, &h));
    // Red and green of the top left pixel, still those of the foreign paint. The pattern has red 0
    // there, so a resent picture would fail here.
    EXPECT_EQ(screen[1], 0xff);
    EXPECT_EQ(screen[2], 0x00);
    // An exposure tells the window it lost its picture: the next show sends all of it.
    XClearArea(static_cast<Display*>(hostConnection->XDisplay()), child->Id(), 0, 0, 0, 0, True);
    // Width and height 0 clear the window to its edges, and True asks for Expose events. Sync has
    // the server carry this out, then Settle lets the exposure reach the child before the next
    // Show.
    hostConnection->Sync();
    Settle();
    ASSERT_TRUE(child->Show(argb.data(), 64, 20, 64 * 4, PresentArea{0, 0, 64, 20}));
    ExpectShown(*connection, SX(0), SY(0), argb, 64, 20, 1);
}

TEST_F(X11WindowTest, ANewWindowShowsWhatLiesBeneathUntilItsFirstPicture)
{
    // OpenChild is not used, because the host must have its picture before the child is mapped
    // over it.
    host = MakeHostWindow(400, 300);
    ASSERT_TRUE(host);
    std::vector<std::uint8_t> beneath(std::size_t(400) * 300 * 4);
    for (std::size_t i = 0; i < beneath.size(); i += 4) {
        // One colour everywhere, so the first 101 * 37 pixels of this buffer can stand for
        // whatever part of the host lies under the child.
        beneath[i + 1] = 30;
        beneath[i + 2] = 160;
        beneath[i + 3] = 90;
    }
    ASSERT_TRUE(host->Show(beneath.data(), 400, 300, 400 * 4));
    child = X11Window::Create(*connection, X11Window::Form::Child, host->Id(), 10, 20, 101, 37, {});
    ASSERT_TRUE(child);
    child->Map();
    Settle();
    // Nothing of the child's own, no black: the host's picture.
    ExpectShown(*connection, SX(0), SY(0),
                std::vector<std::uint8_t>(beneath.begin(), beneath.begin() + 101 * 37 * 4), 101, 37, 1);
    const auto picture = Pattern(101, 37);
    ASSERT_TRUE(child->Show(picture.data(), 101, 37, 101 * 4));
    ExpectShown(*connection, SX(0), SY(0), picture, 101, 37, 1);
}

TEST_F(X11WindowTest, AResizedWindowKeepsItsGuiSizeAndPixelSize)
{
    OpenChild();
    ASSERT_TRUE(child->Resize(150, 90));
    // A refused size answers false and changes nothing: the size measured below is still that of
    // the first call.
    EXPECT_FALSE(child->Resize(0, 90));
    connection->Sync();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowScreenRect(*connection, child->Id(), &x, &y, &w, &h));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 90);
    EXPECT_EQ(x, SX(0));
}

} // namespace
