// Drawing and window helpers for the layer's own small windows.
#include "platform/x11/X11Painter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/X11Connection.h"

// Draws through one graphics context kept between calls: Fill, Frame, Line and Text have Use
// prepare it for their window and colour, then queue a single Xlib request. None of them flushes,
// so the caller decides when the drawing goes out. The free functions below work without a
// painter: one creates popup windows, the others write a text property, read it back and search
// the root's children for it.
X11Painter::X11Painter(X11Connection& connection) : mConnection(connection)
{
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    XFontStruct* font = XLoadQueryFont(d, "fixed");
    if (font) {
        mFont = font;
        mAscent = font->ascent;
        mDescent = font->descent;
    }
}

X11Painter::~X11Painter()
{
    // Also on a lost connection, where Xlib sends nothing more but still owns the GC's and the font's
    // own memory.
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    if (mGC) {
        XFreeGC(d, static_cast<GC>(mGC));
    }
    if (mFont) {
        XFreeFont(d, static_cast<XFontStruct*>(mFont));
    }
}

// Drops the top byte and takes the rest as the pixel value itself, with no colour allocation:
// 0xFF336699 and 0x336699 draw alike.
std::uint32_t X11Painter::Pixel(std::uint32_t rgb) const
{
    // The layer draws on true-colour visuals only (see ImagePresenter).
    return rgb & 0xffffffu;
}

// Must run before each drawing request. The context is remade when the window changes, because X
// ties a context to the depth and root of the drawable it was made for.
void X11Painter::Use(unsigned long window, std::uint32_t rgb)
{
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    if (!mGC || mGCWindow != window) {
        if (mGC) {
            XFreeGC(d, static_cast<GC>(mGC));
        }
        mGC = XCreateGC(d, window, 0, nullptr);
        mGCWindow = window;
        // The font is part of the context, so a new one needs it set again; the colour is set on
        // each call anyway.
        if (mFont) {
            XSetFont(d, static_cast<GC>(mGC), static_cast<XFontStruct*>(mFont)->fid);
        }
    }
    XSetForeground(d, static_cast<GC>(mGC), Pixel(rgb));
}

void X11Painter::Fill(unsigned long window, int x, int y, int width, int height, std::uint32_t rgb)
{
    // A negative size would turn into a huge one in the unsigned casts below.
    if (width <= 0 || height <= 0) {
        return;
    }
    Use(window, rgb);
    XFillRectangle(static_cast<Display*>(mConnection.XDisplay()), window, static_cast<GC>(mGC), x, y,
                   unsigned(width), unsigned(height));
}

void X11Painter::Frame(unsigned long window, int x, int y, int width, int height, std::uint32_t rgb)
{
    if (width <= 1 || height <= 1) {
        return;
    }
    Use(window, rgb);
    // XDrawRectangle covers one pixel more than the size it is given: width 10 at x = 0 is passed
    // as 9 and touches columns 0 to 9, the same extent as Fill.
    XDrawRectangle(static_cast<Display*>(mConnection.XDisplay()), window, static_cast<GC>(mGC), x, y,
                   unsigned(width - 1), unsigned(height - 1));
}

void X11Painter::Line(unsigned long window, int x1, int y1, int x2, int y2, std::uint32_t rgb)
{
    Use(window, rgb);
    XDrawLine(static_cast<Display*>(mConnection.XDisplay()), window, static_cast<GC>(mGC), x1, y1, x2, y2);
}

void X11Painter::Text(unsigned long window, int x, int y, const std::string& text, std::uint32_t rgb)
{
    if (text.empty()) {
        return;
    }
    Use(window, rgb);
    XDrawString(static_cast<Display*>(mConnection.XDisplay()), window, static_cast<GC>(mGC), x, y,
                text.data(), int(text.size()));
}

int X11Painter::TextWidth(const std::string& text) const
{
    if (!mFont) {
        // Without the font each byte counts as 6 pixels, so four characters of ASCII measure 24.
        return int(text.size()) * 6;
    }
    return XTextWidth(static_cast<XFontStruct*>(mFont), text.data(), int(text.size()));
}

unsigned long CreatePopupWindow(X11Connection& connection, int x, int y, int width, int height,
                                long eventMask)
{
    Display* d = static_cast<Display*>(connection.XDisplay());
    XSetWindowAttributes attributes{};
    // The window manager neither frames nor places such a window, so it appears exactly at (x, y)
    // once the caller maps it.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    attributes.event_mask = eventMask;
    // X refuses a window with a zero side, so an empty size becomes 1.
    return XCreateWindow(d, connection.Root(), x, y, unsigned(width > 0 ? width : 1),
                         unsigned(height > 0 ? height : 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &attributes);
}

void SetTextProperty(X11Connection& connection, unsigned long window, const char* name,
                     const std::string& text)
{
    Display* d = static_cast<Display*>(connection.XDisplay());
    // Format 8 makes the length a count of bytes; no terminator is stored.
    XChangeProperty(d, window, connection.Atom(name), connection.Atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

std::string TextProperty(X11Connection& connection, unsigned long window, const char* name)
{
    Display* d = static_cast<Display*>(connection.XDisplay());
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The window may belong to another client and vanish at any moment. The read waits for its
    // reply, so an error it caused is already counted when the two counts are compared.
    const unsigned long errors = X11Connection::ErrorCount();
    // The length limit is in 32-bit units: 1 << 20 of them is 4 MiB. Any type is accepted, but
    // only 8-bit data counts as text.
    if (XGetWindowProperty(d, window, connection.Atom(name), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        X11Connection::ErrorCount() == errors && data && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    // Xlib may hand out memory for data of another format too, so freeing does not depend on the
    // text having been taken.
    if (data) {
        XFree(data);
    }
    return text;
}

std::vector<unsigned long> WindowsWithProperty(X11Connection& connection, const char* name)
{
    Display* d = static_cast<Display*>(connection.XDisplay());
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> found;
    if (!XQueryTree(d, connection.Root(), &root, &parent, &children, &count)) {
        return found;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A child destroyed since the listing fails here and is skipped. The property is read only
        // for viewable windows, and an empty one counts as missing.
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
            !TextProperty(connection, children[i], name).empty()) {
            found.push_back(children[i]);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}
