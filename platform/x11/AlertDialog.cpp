// Modal alert window.
#include "platform/x11/AlertDialog.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/x11/HostLoop.h"
#include "platform/x11/ScreenCapture.h"
#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Painter.h"

namespace {

// Shows a modal alert in its own X11 window and lists the buttons of open alerts. RunAlert makes a
// session whose Run lays out the text and buttons, creates the window, routes its events to
// OnXEvent and runs the host loop until Finish is called or the connection breaks. Describe
// publishes the buttons' screen rectangles as text in a window property. OpenAlertButtons parses
// that text, so the two must keep the same format.
constexpr std::size_t kWrapColumns = 64;
constexpr int kMargin = 16;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr std::uint32_t kBackground = 0xececec, kText = 0x101010, kButton = 0xfafafa,
                        kDefaultButton = 0x3b6fd1, kBorder = 0x808080;

// The position is the button's top left corner within the window; Describe adds the window's place
// on the screen.
struct PlacedButton {
    AlertButton button;
    int x, y;
};

// Asks for zero length, so only the property's type matters: a missing property still answers
// Success, but with the type None.
bool HasProperty(Display* d, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                                          &count, &after, &data);
    // Xlib can allocate a buffer even when no data was asked for.
    if (data) {
        XFree(data);
    }
    return status == Success && type != None;
}

// The top-level window that holds window (itself included): the one the desktop manages, which
// carries WM_STATE (a window manager puts its own frame between it and the root), else the ancestor
// that is a child of the root. 0 when window is none, or gone.
Window TopLevelOf(X11Connection& connection, Window window)
{
    Display* d = static_cast<Display*>(connection.XDisplay());
    // True means the atom is not created. None then says that no client has ever used the name, so
    // no window can carry the property.
    const Atom managed = XInternAtom(d, "WM_STATE", True);
    Window topmost = 0;
    for (Window w = window; w != 0 && w != connection.Root();) {
        if (managed != None && HasProperty(d, w, managed)) {
            return w;
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) {
            break;
        }
        if (children) {
            XFree(children);
        }
        // Remembers the last window below the root, the answer when no ancestor carries the
        // property. It is still 0 if the very first query fails.
        topmost = w;
        w = parent;
    }
    return topmost;
}

// Half of a difference, rounded down also below zero (an alert wider than its owner).
int HalfDown(int difference)
{
    // Integer division truncates towards zero: -5 / 2 would give -2, while (-5 - 1) / 2 gives -3.
    return difference >= 0 ? difference / 2 : (difference - 1) / 2;
}

// Where an alert of width x height goes: centred over the area (x, y, w, h), half of each difference
// rounded down, then moved as little as needed to lie on the screen, its top left first where it is
// larger than the screen.
void PlaceOver(int x, int y, int w, int h, int width, int height, int screenWidth, int screenHeight,
               int* left, int* top)
{
    *left = std::max(0, std::min(x + HalfDown(w - width), screenWidth - width));
    *top = std::max(0, std::min(y + HalfDown(h - height), screenHeight - height));
}

// One alert, from its layout to its result. The connection is given this object's address as event
// sink, so the route must end before the object does.
class AlertSession : public XEventSink {
public:
    AlertSession(X11Connection& connection, HostLoop& loop)
        : mConnection(connection), mLoop(loop), mPainter(connection)
    {
    }

    ~AlertSession() override
    {
        if (mWindow) {
            // The route is removed even on a broken connection, while the Xlib calls below need a
            // working one.
            mConnection.Unroute(mWindow);
            if (!mConnection.Broken()) {
                XDestroyWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
                mConnection.Sync();
            }
        }
    }

    int Run(unsigned long owner, const std::string& text, const std::string& caption, int type)
    {
        mLines = WrapText(text, kWrapColumns);
        const auto buttons = AlertButtons(type);
        // Each button counts with one gap, so two buttons need at least 2 * 16 + 2 * (84 + 10) =
        // 220 pixels. A longer text line widens the alert further.
        int width = 2 * kMargin + int(buttons.size()) * (kButtonWidth + kButtonGap);
        for (const auto& line : mLines) {
            width = std::max(width, 2 * kMargin + mPainter.TextWidth(line));
        }
        mWidth = width;
        const int textHeight = int(mLines.size()) * mPainter.LineHeight();
        mHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
        // Buttons are placed from the right margin leftwards. At width 220 with two buttons, x
        // starts at 204, the last button lands at 120 and the first at 26. Inserting at the front
        // keeps mButtons in left-to-right order.
        int x = kMargin + width - 2 * kMargin;
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            x -= kButtonWidth;
            mButtons.insert(mButtons.begin(), PlacedButton{*it, x, mHeight - kMargin - kButtonHeight});
            x -= kButtonGap;
        }
        Display* d = static_cast<Display*>(mConnection.XDisplay());
        const Window topLevel = owner ? TopLevelOf(mConnection, owner) : 0;
        // Used when there is no owner or its rectangle cannot be read: centred across, with a
        // third of the spare height above.
        int left = std::max(0, (mConnection.ScreenWidth() - mWidth) / 2);
        int top = std::max(0, (mConnection.ScreenHeight() - mHeight) / 3);
        int ox = 0, oy = 0, ow = 0, oh = 0;
        if (topLevel && WindowScreenRect(mConnection, topLevel, &ox, &oy, &ow, &oh)) {
            PlaceOver(ox, oy, ow, oh, mWidth, mHeight, mConnection.ScreenWidth(), mConnection.ScreenHeight(),
                      &left, &top);
        }
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
        attributes.event_mask =
            ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
        mWindow = XCreateWindow(d, mConnection.Root(), left, top, unsigned(mWidth), unsigned(mHeight), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                &attributes);
        if (!mWindow) {
            return kAlertNone;
        }
        // Routed before the window is mapped, so that its first events already find this object.
        mConnection.Route(mWindow, this);
        if (topLevel) {
            XSetTransientForHint(d, mWindow, topLevel);
        }
        XStoreName(d, mWindow, caption.c_str());
        SetTextProperty(mConnection, mWindow, "_NET_WM_NAME", caption);
        // With this protocol set, the window manager's close button sends a ClientMessage, which
        // OnXEvent turns into kAlertNone.
        mDeleteAtom = mConnection.Atom("WM_DELETE_WINDOW");
        Atom protocols = mDeleteAtom;
        XSetWMProtocols(d, mWindow, &protocols, 1);
        XSizeHints hints{};
        hints.flags = PPosition | PMinSize | PMaxSize;
        hints.x = left;
        hints.y = top;
        // Equal minimum and maximum sizes tell the window manager that the window cannot be
        // resized, which the fixed layout depends on.
        hints.min_width = hints.max_width = mWidth;
        hints.min_height = hints.max_height = mHeight;
        XSetWMNormalHints(d, mWindow, &hints);
        XMapRaised(d, mWindow);
        mConnection.Sync();
        Describe();
        Draw();
        // Keys reach the dialog wherever the pointer is.
        XSetInputFocus(d, mWindow, RevertToPointerRoot, CurrentTime);
        mConnection.Flush();
        // The round trips above may already have read events into Xlib's queue, where a wait on
        // the socket alone would not notice them.
        mConnection.DispatchPending();
        const SigpipeGuard::Lift hostsOwn;
        // A broken connection can deliver no answer, so it ends the loop too; mResult is then
        // still kAlertNone unless a choice was made before.
        mLoop.RunModal([this] { return mDone || mConnection.Broken(); });
        return mResult;
    }

    void OnXEvent(const XEvent& e) override
    {
        switch (e.type) {
        case Expose:
            // The count tells how many Expose events follow, so a series of them causes one
            // repaint.
            if (e.xexpose.count == 0) {
                Draw();
            }
            break;
        case ConfigureNotify:
            // The published rectangles are in screen coordinates and go stale when the window
            // moves.
            Describe();
            break;
        case ButtonPress:
            mPressed = ButtonAt(e.xbutton.x, e.xbutton.y);
            break;
        case ButtonRelease: {
            const int at = ButtonAt(e.xbutton.x, e.xbutton.y);
            // A button counts only when press and release hit the same one, so dragging off it
            // cancels the click. Without the first test, a press and release that both miss would
            // match as -1.
            if (at >= 0 && at == mPressed) {
                Finish(mButtons[std::size_t(at)].button.result);
            }
            mPressed = -1;
            break;
        }
        case KeyPress: {
            // XLookupKeysym takes a non-const pointer, hence the cast; index 0 is the key without
            // modifiers.
            const KeySym sym = XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0);
            if (sym == XK_Return || sym == XK_KP_Enter) {
                Finish(kAlertDefault);
            } else if (sym == XK_Escape) {
                Finish(kAlertNone);
            }
            break;
        }
        case ClientMessage:
            if (Atom(e.xclient.data.l[0]) == mDeleteAtom) {
                Finish(kAlertNone);
            }
            break;
        default:
            break;
        }
    }

private:
    // The right and bottom edges are exclusive: a button at x 26 covers 26 to 109. The answer is
    // an index into mButtons, or -1 for none.
    int ButtonAt(int x, int y) const
    {
        for (std::size_t i = 0; i < mButtons.size(); ++i) {
            const auto& b = mButtons[i];
            if (x >= b.x && x < b.x + kButtonWidth && y >= b.y && y < b.y + kButtonHeight) {
                return int(i);
            }
        }
        return -1;
    }

    void Describe()
    {
        Display* d = static_cast<Display*>(mConnection.XDisplay());
        int sx = 0, sy = 0;
        Window child = 0;
        // The window manager may have put the window elsewhere than asked, so its origin is
        // queried each time.
        XTranslateCoordinates(d, mWindow, mConnection.Root(), 0, 0, &sx, &sy, &child);
        std::string text;
        for (const auto& b : mButtons) {
            // Five 32-bit numbers of at most 11 characters, each with a space, take 60 characters
            // and so fit.
            char head[96];
            std::snprintf(head, sizeof head, "%d %d %d %d %d ", b.button.result, sx + b.x, sy + b.y,
                          sx + b.x + kButtonWidth, sy + b.y + kButtonHeight);
            // The label comes last on its line because it may contain spaces.
            text += head + b.button.label + "\n";
        }
        SetTextProperty(mConnection, mWindow, kAlertProperty, text);
    }

    void Draw()
    {
        mPainter.Fill(mWindow, 0, 0, mWidth, mHeight, kBackground);
        int y = kMargin + mPainter.Ascent();
        for (const auto& line : mLines) {
            mPainter.Text(mWindow, kMargin, y, line, kText);
            y += mPainter.LineHeight();
        }
        for (const auto& b : mButtons) {
            // The button marked here has the same result that the Enter key gives.
            const bool isDefault = b.button.result == kAlertDefault;
            mPainter.Fill(mWindow, b.x, b.y, kButtonWidth, kButtonHeight, kButton);
            mPainter.Frame(mWindow, b.x, b.y, kButtonWidth, kButtonHeight,
                           isDefault ? kDefaultButton : kBorder);
            const int tx = b.x + (kButtonWidth - mPainter.TextWidth(b.button.label)) / 2;
            mPainter.Text(mWindow, tx, b.y + (kButtonHeight + mPainter.Ascent()) / 2 - 1, b.button.label,
                          kText);
        }
        mConnection.Flush();
    }

    // Only records the answer; the condition given to RunModal sees mDone and ends the loop.
    void Finish(int result)
    {
        mResult = result;
        mDone = true;
    }

    X11Connection& mConnection;
    HostLoop& mLoop;
    X11Painter mPainter;
    unsigned long mWindow = 0;
    unsigned long mDeleteAtom = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::string> mLines;
    std::vector<PlacedButton> mButtons;
    int mPressed = -1;
    int mResult = kAlertNone;
    bool mDone = false;
};

} // namespace

// The buttons are listed from left to right. Any type without a case of its own, such as 0 or 2,
// gets a single OK.
std::vector<AlertButton> AlertButtons(int type)
{
    switch (type) {
    case 1:
        return {{"OK", kAlertDefault}, {"Cancel", kAlertAlternate}};
    case 3:
        return {{"Yes", kAlertDefault}, {"No", kAlertAlternate}, {"Cancel", kAlertThird}};
    case 4:
        return {{"Yes", kAlertDefault}, {"No", kAlertAlternate}};
    default:
        return {{"OK", kAlertDefault}};
    }
}

// Splits at newlines, drops one carriage return at the end of each paragraph and wraps what is
// longer than width, counted in bytes. The width must be at least 1, or a cut could remove nothing
// and the loop would not end.
std::vector<std::string> WrapText(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Equality is allowed so that an empty text gives one empty line and a final newline adds one.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.pop_back();
        }
        while (paragraph.size() > width) {
            // The search starts at index width, so a space right after a full line counts. At
            // width 5, "hello world" is cut at 5, the space is dropped and "world" remains.
            std::size_t cut = paragraph.rfind(' ', width);
            // With no space to break at, or only one at the very start, the text is cut at the
            // full width; this avoids an empty line.
            if (cut == std::string::npos || cut == 0) {
                cut = width;
            }
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, paragraph[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(paragraph);
        if (end >= text.size()) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

int RunAlert(X11Connection& connection, HostLoop& loop, unsigned long owner, const std::string& text,
             const std::string& caption, int type)
{
    if (connection.Broken()) {
        return kAlertNone;
    }
    AlertSession session(connection, loop);
    return session.Run(owner, text, caption, type);
}

std::vector<AlertWindowButton> OpenAlertButtons(X11Connection& connection)
{
    const SigpipeGuard guard;
    std::vector<AlertWindowButton> buttons;
    for (const unsigned long window : WindowsWithProperty(connection, kAlertProperty)) {
        std::istringstream lines(TextProperty(connection, window, kAlertProperty));
        AlertWindowButton b;
        // Reads one button per line and stops at the end of the text or at the first line that
        // does not begin with five numbers.
        while (lines >> b.result >> b.left >> b.top >> b.right >> b.bottom && std::getline(lines, b.label)) {
            // getline keeps the space that Describe writes between the last number and the label.
            b.label.erase(0, b.label.find_first_not_of(' '));
            buttons.push_back(b);
        }
    }
    return buttons;
}
