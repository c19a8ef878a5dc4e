// X window creation in its three forms, event translation and buffer display.
#include "platform/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include "platform/x11/ModalWait.h"
#include "platform/x11/SigpipeGuard.h"

namespace {

// Full opacity of SetOpacity.
constexpr int kOpaque = 255;

// StructureNotifyMask brings the ConfigureNotify events that become Resized. Client messages, such
// as the close request, arrive without any mask bit.
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | FocusChangeMask | StructureNotifyMask;

// The event types withheld while another window is modal. Expose, focus, size and close events are
// not among them, so a blocked window still gets repainted.
bool IsUserInput(int type)
{
    return type == ButtonPress || type == ButtonRelease || type == MotionNotify || type == KeyPress;
}

} // namespace

// The other window is the parent of a Child and the window a Transient belongs to. The size is in
// GUI pixels, while x and y go to the server as given, in device pixels: with factor 2, 300 x 200
// makes a window of 600 x 400. Null is returned with no window left behind when the server
// refuses.
std::unique_ptr<X11Window> X11Window::Create(X11Connection& connection, Form form, unsigned long other, int x,
                                             int y, int width, int height, Handler handler)
{
    if (width < 1 || height < 1 || connection.Broken()) {
        return nullptr;
    }
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(connection.XDisplay());
    const int factor = connection.PixelFactor();
    const Window parent = form == Form::Child ? other : connection.Root();
    XSetWindowAttributes attributes{};
    // No background: the server paints nothing of its own, so until the first complete picture is
    // shown the window shows what lay beneath it, never a black or half-drawn window.
    attributes.background_pixmap = None;
    attributes.event_mask = kEventMask;
    // On a resize the server keeps the old picture at the top left instead of discarding it.
    attributes.bit_gravity = NorthWestGravity;
    const unsigned long errors = X11Connection::ErrorCount();
    const Window window =
        XCreateWindow(d, parent, x, y, unsigned(width * factor), unsigned(height * factor), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixmap | CWEventMask | CWBitGravity, &attributes);
    // XCreateWindow returns an id before the server has seen the request, so a refusal shows only
    // as a protocol error. The round trip makes sure that error is counted before the comparison.
    XSync(d, False);
    if (!window || X11Connection::ErrorCount() != errors) {
        if (window) {
            XDestroyWindow(d, window);
            XSync(d, False);
        }
        return nullptr;
    }
    if (form == Form::Transient) {
        // Set before Map, because window managers read this hint when the window is mapped.
        XSetTransientForHint(d, window, other);
    }
    std::unique_ptr<X11Window> result(
        new X11Window(connection, form, window, other, width, height, std::move(handler)));
    if (form != Form::Child) {
        // With this protocol announced, the close button sends a ClientMessage, which OnXEvent
        // turns into Close, instead of the window manager cutting the connection. A Child has no
        // window manager frame and goes without.
        Atom deleteAtom = XInternAtom(d, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(d, window, &deleteAtom, 1);
        result->mDeleteAtom = deleteAtom;
    }
    return result;
}

X11Window::X11Window(X11Connection& connection, Form form, unsigned long window, unsigned long other,
                     int width, int height, Handler handler)
    : mConnection(connection), mForm(form), mWindow(window), mOther(other), mWidth(width), mHeight(height),
      mFactor(connection.PixelFactor()), mHandler(std::move(handler)), mPresenter(connection),
      mClicks(connection.DoubleClickMs())
{
    // The connection holds a plain pointer to this object from here until the destructor takes the
    // route away.
    mConnection.Route(mWindow, this);
}

X11Window::~X11Window()
{
    const SigpipeGuard guard;
    // The route goes first, so events still queued for the window cannot reach an object that is
    // being destroyed. On a broken connection there is no window left to destroy.
    mConnection.Unroute(mWindow);
    if (!mConnection.Broken()) {
        XDestroyWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
        mConnection.Flush();
    }
}

void X11Window::Map()
{
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    if (mForm != Form::Child) {
        XSizeHints hints{};
        // Equal minimum and maximum keep the user from resizing the window; Resize has to move
        // both along.
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = mWidth * mFactor;
        hints.min_height = hints.max_height = mHeight * mFactor;
        XSetWMNormalHints(d, mWindow, &hints);
    }
    XMapRaised(d, mWindow);
    // A round trip, not a flush: input that another client of the server sends from here on (a host's
    // scripted pointer) must find the window mapped, whichever client's request the server reads first.
    mConnection.Sync();
}

void X11Window::SetTitle(const std::string& title)
{
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    // XStoreName sets the older WM_NAME, and _NET_WM_NAME carries the title as UTF-8 for desktops
    // that read it. The last change is only queued, not flushed.
    XStoreName(d, mWindow, title.c_str());
    XChangeProperty(d, mWindow, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    int(title.size()));
}

// True means that the request was sent. The stored size changes at once; what the window really
// got arrives later as a Resized event.
bool X11Window::Resize(int width, int height)
{
    if (width < 1 || height < 1 || mConnection.Broken()) {
        return false;
    }
    const SigpipeGuard guard;
    mWidth = width;
    mHeight = height;
    if (mForm != Form::Child) {
        XSizeHints hints{};
        hints.flags = PMinSize | PMaxSize;
        hints.min_width = hints.max_width = width * mFactor;
        hints.min_height = hints.max_height = height * mFactor;
        // The hints must change before the size: the old ones still pin the former size, and a
        // window manager could hold the window to it.
        XSetWMNormalHints(static_cast<Display*>(mConnection.XDisplay()), mWindow, &hints);
    }
    XResizeWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow, unsigned(width * mFactor),
                  unsigned(height * mFactor));
    mConnection.Flush();
    return true;
}

bool X11Window::Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes)
{
    const SigpipeGuard guard;
    return mPresenter.Show(mWindow, argb, width, height, rowBytes, mFactor);
}

bool X11Window::Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
                     const PresentArea& area)
{
    // One area is passed on as a list of one; the list form takes the guard.
    return Show(argb, width, height, rowBytes, &area, 1);
}

bool X11Window::Show(const std::uint8_t* argb, int width, int height, std::size_t rowBytes,
                     const PresentArea* areas, int count)
{
    const SigpipeGuard guard;
    return mPresenter.Show(mWindow, argb, width, height, rowBytes, mFactor, areas, count);
}

// Takes GUI pixels of the window and answers device pixels of the screen. For a window at (100,
// 50) with factor 2, (10, 5) gives (120, 60). When the server cannot translate, the answer is as
// if the window sat at the screen's origin: (20, 10).
void X11Window::ToScreen(int x, int y, int* screenX, int* screenY)
{
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    Window child = 0;
    if (!XTranslateCoordinates(d, mWindow, mConnection.Root(), x * mFactor, y * mFactor, screenX, screenY,
                               &child)) {
        *screenX = x * mFactor;
        *screenY = y * mFactor;
    }
}

void X11Window::Focus()
{
    const SigpipeGuard guard;
    // X accepts the focus only for a viewable window, so Map has to come first. When the window
    // later goes away, the focus falls to its parent.
    XSetInputFocus(static_cast<Display*>(mConnection.XDisplay()), mWindow, RevertToParent, CurrentTime);
    mConnection.Sync();
}

// Sends the other window a synthetic copy of the last press this window got, as if the pointer had
// hit that window directly. False when there is no press to pass on or no window to take it.
bool X11Window::ForwardLastPress()
{
    if (!mLastPress.valid || mForm == Form::TopLevel || !mOther || mConnection.Broken()) {
        return false;
    }
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = d;
    event.xbutton.window = mOther;
    event.xbutton.root = mConnection.Root();
    event.xbutton.subwindow = mWindow;
    event.xbutton.time = mLastPress.time;
    Window child = 0;
    // The stored position is in device pixels already, so no factor is applied here.
    XTranslateCoordinates(d, mWindow, mOther, mLastPress.x, mLastPress.y, &event.xbutton.x, &event.xbutton.y,
                          &child);
    event.xbutton.x_root = mLastPress.rootX;
    event.xbutton.y_root = mLastPress.rootY;
    event.xbutton.state = mLastPress.state;
    event.xbutton.button = mLastPress.button;
    event.xbutton.same_screen = True;
    // The status tells only that the event could be encoded and queued, not that anyone received
    // it.
    const Status sent = XSendEvent(d, mOther, False, ButtonPressMask, &event);
    mConnection.Flush();
    return sent != 0;
}

// After this, the release of a press made earlier is dropped by OnXEvent, and motion with that
// button still down counts as a move, not a drag.
void X11Window::ForgetPresses()
{
    mClicks.Reset();
    mHeldButtons = 0;
}

// Cursor 0 is X's None: the window then shows its parent's cursor, so a 0 from X11Cursors may be
// passed here.
void X11Window::SetCursor(unsigned long cursor)
{
    const SigpipeGuard guard;
    if (!mConnection.Broken()) {
        XDefineCursor(static_cast<Display*>(mConnection.XDisplay()), mWindow, cursor);
        mConnection.Sync();
    }
}

void X11Window::SetOpacity(int alpha)
{
    if (mConnection.Broken() || TopLevel() == 0) {
        return;
    }
    const SigpipeGuard guard;
    // Values outside the range are pulled to its ends: -5 becomes 0 and 300 becomes 255. A value
    // of 128 is then stored as 0x80808080.
    const int clamped = alpha < 0 ? 0 : alpha > kOpaque ? kOpaque : alpha;
    // The property runs from 0 (transparent) to 0xffffffff (opaque), 0x01010101 per alpha step.
    const unsigned long opacity = (unsigned long)(clamped)*0x01010101ul;
    // For format 32 Xlib reads an array of long, also where long has 64 bits; a 32-bit variable
    // would be the wrong size there.
    XChangeProperty(static_cast<Display*>(mConnection.XDisplay()), TopLevel(),
                    mConnection.Atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&opacity), 1);
    mConnection.Sync();
}

void X11Window::SetBorderless()
{
    if (mConnection.Broken()) {
        return;
    }
    const SigpipeGuard guard;
    // The desktop's frame hints: flags, functions, decorations, input mode, status.
    constexpr long kDecorationsFlag = 1L << 1;
    // Only the decorations field is marked as valid, and its 0 asks for none; the other zeros are
    // ignored. As format 32 demands, the elements are long.
    const long hints[5] = {kDecorationsFlag, 0, 0, 0, 0};
    const Atom atom = mConnection.Atom("_MOTIF_WM_HINTS");
    XChangeProperty(static_cast<Display*>(mConnection.XDisplay()), mWindow, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
    mConnection.Sync();
}

void X11Window::Raise()
{
    const SigpipeGuard guard;
    if (!mConnection.Broken()) {
        XRaiseWindow(static_cast<Display*>(mConnection.XDisplay()), mWindow);
        mConnection.Sync();
    }
}

void X11Window::RaiseOther()
{
    const SigpipeGuard guard;
    if (!mConnection.Broken() && Other() != 0) {
        // Mapping as well as raising also brings back a window that HideOther has unmapped.
        XMapRaised(static_cast<Display*>(mConnection.XDisplay()), Other());
        mConnection.Sync();
    }
}

void X11Window::HideOther()
{
    const SigpipeGuard guard;
    if (!mConnection.Broken() && Other() != 0) {
        XUnmapWindow(static_cast<Display*>(mConnection.XDisplay()), Other());
        mConnection.Sync();
    }
}

// A second call changes nothing. The callback captures this object, which owns the drop target.
void X11Window::AcceptFileDrops()
{
    if (mDrop) {
        return;
    }
    const SigpipeGuard guard;
    mDrop =
        std::make_unique<DropTarget>(mConnection, mWindow, [this](const std::string& path, int rx, int ry) {
            WindowEvent e;
            e.kind = WindowEvent::Kind::FileDrop;
            e.path = path;
            Window child = 0;
            // Drops arrive in screen device pixels. With the window at (100, 50) and factor 2, a
            // drop at (140, 90) is (40, 40) in the window and reported as (20, 20). A drop that
            // cannot be translated is not reported.
            if (!XTranslateCoordinates(static_cast<Display*>(mConnection.XDisplay()), mConnection.Root(),
                                       mWindow, rx, ry, &e.x, &e.y, &child)) {
                return;
            }
            e.x /= mFactor;
            e.y /= mFactor;
            if (mHandler) {
                mHandler(e);
            }
        });
}

// Turns one X event into at most one WindowEvent. The drop target sees it first, then input is
// held back while a modal wait runs, then the switch translates it, and the handler is called
// last, when the press and click state is already up to date. Positions and sizes are divided by
// the factor on the way.
void X11Window::OnXEvent(const XEvent& xe)
{
    // This must come before the switch, whose ClientMessage case lets nothing but the close
    // request through.
    if (mDrop && mDrop->OnXEvent(xe)) {
        return;
    }
    if (IsUserInput(xe.type) && ModalWait::Running()) {
        // Another window is modal: the press, its release and the click it began belong to it.
        if (xe.type == ButtonPress || xe.type == ButtonRelease) {
            ForgetPresses();
        }
        return;
    }
    WindowEvent e;
    switch (xe.type) {
    case ButtonPress:
    case ButtonRelease: {
        const unsigned button = xe.xbutton.button;
        if (button >= 1 && button <= 3) {
            // Gives the same bits as X's state field: button 3 is Button1Mask << 2, which is
            // Button3Mask. MotionNotify relies on that when it combines the two.
            const unsigned bit = Button1Mask << (button - 1);
            if (xe.type == ButtonPress) {
                mHeldButtons |= bit;
            } else if (mHeldButtons & bit) {
                mHeldButtons &= ~bit;
            } else {
                return; // the press went to another window (a menu's grab took it)
            }
        }
        e.x = xe.xbutton.x / mFactor;
        e.y = xe.xbutton.y / mFactor;
        e.mods = x11rules::MouseMods(button, xe.xbutton.state);
        if (button >= 4 && button <= 7) {
            // X reports a wheel step as a press and a release of buttons 4 to 7; counting both
            // would scroll twice.
            if (xe.type == ButtonRelease) {
                return;
            }
            e.kind = WindowEvent::Kind::Wheel;
            e.wheel = x11rules::WheelStep(button);
            e.wheelX = x11rules::HorizontalWheelStep(button);
        } else if (button >= 1 && button <= 3) {
            e.kind = xe.type == ButtonPress ? WindowEvent::Kind::MouseDown : WindowEvent::Kind::MouseUp;
            if (xe.type == ButtonPress) {
                // Kept in device pixels, with the root position and time, because ForwardLastPress
                // rebuilds the X event from it.
                mLastPress =
                    Press{true,   xe.xbutton.x,     xe.xbutton.y,   xe.xbutton.x_root, xe.xbutton.y_root,
                          button, xe.xbutton.state, xe.xbutton.time};
                e.clicks = mClicks.Press(button, std::uint32_t(xe.xbutton.time), xe.xbutton.x, xe.xbutton.y);
            }
        } else {
            return; // extra buttons
        }
        break;
    }
    case MotionNotify: {
        // A drag needs both: the server says the button is down, and this window saw its press. A
        // button pressed elsewhere and moved over this window gives MouseMove.
        const unsigned held = xe.xmotion.state & mHeldButtons;
        e.kind = held ? WindowEvent::Kind::MouseDrag : WindowEvent::Kind::MouseMove;
        e.x = xe.xmotion.x / mFactor;
        e.y = xe.xmotion.y / mFactor;
        e.mods = x11rules::MouseMods(0, xe.xmotion.state);
        break;
    }
    case KeyPress: {
        // XLookupString takes a pointer to a non-const event, hence the copy.
        XKeyEvent key = xe.xkey;
        KeySym sym = NoSymbol;
        char text[sizeof e.text] = {};
        // The text comes without a terminator, so one byte of the buffer is held back and stays
        // zero. Keys that produce no text give n = 0, and only the key symbol is reported.
        const int n = XLookupString(&key, text, sizeof text - 1, &sym, nullptr);
        e.kind = WindowEvent::Kind::Key;
        e.keysym = std::uint32_t(sym);
        e.guiKey = x11rules::GuiKeyOf(e.keysym);
        e.named = x11rules::NamedKeyOf(e.keysym);
        std::memcpy(e.text, text, std::size_t(n > 0 ? n : 0));
        e.x = key.x / mFactor;
        e.y = key.y / mFactor;
        e.mods = x11rules::MouseMods(0, key.state);
        // The state of a key event includes held mouse buttons; a key never reports the left one.
        e.mods.left = false;
        break;
    }
    case Expose:
        // Whatever the window showed there is gone: the redraw that follows sends everything.
        mPresenter.Forget();
        // The count tells how many Expose events are still to come: a series of 2, 1, 0 forgets
        // the shown picture three times but asks for one redraw.
        if (xe.xexpose.count != 0) {
            return; // one redraw for the whole series
        }
        e.kind = WindowEvent::Kind::Exposed;
        break;
    case FocusOut:
        // Only a real loss counts: not a grab, not the focus moving into a child window, not the
        // pointer-root bookkeeping that comes with taking the focus.
        if (xe.xfocus.mode != NotifyNormal || xe.xfocus.detail == NotifyInferior ||
            xe.xfocus.detail == NotifyPointer || xe.xfocus.detail == NotifyPointerRoot ||
            xe.xfocus.detail == NotifyDetailNone) {
            return;
        }
        e.kind = WindowEvent::Kind::FocusLost;
        break;
    case ConfigureNotify:
        // X sends this for moves as well, so the size reported may be the one the handler already
        // knows. The stored size is left alone.
        e.kind = WindowEvent::Kind::Resized;
        e.width = xe.xconfigure.width / mFactor;
        e.height = xe.xconfigure.height / mFactor;
        break;
    case ClientMessage:
        // A Child has no delete atom and never reports Close. For the others the first data item
        // names the protocol, and messages about another one are dropped.
        if (mDeleteAtom == 0 || Atom(xe.xclient.data.l[0]) != mDeleteAtom) {
            return;
        }
        // Only reported: the window stays until its owner destroys it.
        e.kind = WindowEvent::Kind::Close;
        break;
    default:
        return;
    }
    if (mHandler) {
        mHandler(e);
    }
}
