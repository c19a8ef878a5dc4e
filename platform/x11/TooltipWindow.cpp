// Tooltip tag window.
#include "platform/x11/TooltipWindow.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Painter.h"

namespace {

// Shows one line of text in a popup window that is made at the first Show and reused afterwards.
// Each Show sizes the window to its text, moves it, raises it and paints it anew; Hide only unmaps
// it, and the destructor destroys it.
constexpr int kPadding = 4;
constexpr std::uint32_t kBackground = 0xffffe1, kText = 0x000000, kBorder = 0x767676;

} // namespace

TooltipWindow::TooltipWindow(X11Connection& connection)
    : mConnection(connection), mPainter(std::make_unique<X11Painter>(connection))
{
}

TooltipWindow::~TooltipWindow()
{
    if (mWindow && !mConnection.Broken()) {
        XDestroyWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
        mConnection.Flush();
    }
}

void TooltipWindow::Show(int x, int y, const std::string& text)
{
    if (text.empty()) {
        Hide();
        return;
    }
    const int width = mPainter->TextWidth(text) + 2 * kPadding;
    const int height = mPainter->LineHeight() + 2 * kPadding;
    // A tag 120 wide asked for at x = 950 on a screen 1000 wide moves to 880. The inner max keeps
    // the upper bound from falling below 0, which std::clamp does not allow; a tag wider than the
    // screen starts at 0.
    x = std::clamp(x, 0, std::max(0, mConnection.ScreenWidth() - width));
    y = std::clamp(y, 0, std::max(0, mConnection.ScreenHeight() - height));
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    if (!mWindow) {
        mWindow = CreatePopupWindow(mConnection, x, y, width, height, ExposureMask);
        if (!mWindow) {
            return;
        }
    } else {
        XMoveResizeWindow(d, mWindow, x, y, unsigned(width), unsigned(height));
    }
    SetTextProperty(mConnection, mWindow, "_OSTREL_TOOLTIP", text);
    XMapRaised(d, mWindow);
    mPainter->Fill(mWindow, 0, 0, width, height, kBackground);
    mPainter->Frame(mWindow, 0, 0, width, height, kBorder);
    mPainter->Text(mWindow, kPadding, kPadding + mPainter->Ascent(), text, kText);
    mConnection.Flush();
    mShown = true;
    mText = text;
}

void TooltipWindow::Hide()
{
    if (mShown && mWindow && !mConnection.Broken()) {
        XUnmapWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
        mConnection.Flush();
    }
    // The state is cleared even when the connection is broken and nothing can be unmapped.
    mShown = false;
    mText.clear();
}
