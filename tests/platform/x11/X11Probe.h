// What a second X client can see of the window layer's windows, for window tests: the pointer's
// current image (through the fixes extension), window properties, mapping and stacking.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/x11/X11Connection.h"

namespace x11probe {

inline Display* Dpy(X11Connection& connection)
{
    return static_cast<Display*>(connection.XDisplay());
}

struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    // Premultiplied A,R,G,B values, rows from the top.
    std::vector<std::uint32_t> argb;
    bool operator==(const CursorImage& other) const = default;
};

// The image the server shows for the pointer where it is now.
inline std::optional<CursorImage> CurrentCursor(X11Connection& connection)
{
    int event = 0, error = 0;
    if (!XFixesQueryExtension(Dpy(connection), &event, &error)) {
        return std::nullopt;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(Dpy(connection));
    if (!image) {
        return std::nullopt;
    }
    CursorImage result;
    result.width = image->width;
    result.height = image->height;
    result.hotX = image->xhot;
    result.hotY = image->yhot;
    for (int i = 0; i < image->width * image->height; ++i) {
        result.argb.push_back(std::uint32_t(image->pixels[i]));
    }
    XFree(image);
    return result;
}

// A window of the probe's own, showing a cursor of the server's cursor font, for comparison.
class FontCursorWindow {
public:
    FontCursorWindow(X11Connection& connection, int x, int y, unsigned shape) : mConnection(connection)
    {
        Display* d = Dpy(connection);
        mWindow = XCreateSimpleWindow(d, connection.Root(), x, y, 40, 40, 0, 0, 0);
        mCursor = XCreateFontCursor(d, shape);
        XDefineCursor(d, mWindow, mCursor);
        XMapRaised(d, mWindow);
        XSync(d, False);
    }
    ~FontCursorWindow()
    {
        XDestroyWindow(Dpy(mConnection), mWindow);
        XFreeCursor(Dpy(mConnection), mCursor);
        XSync(Dpy(mConnection), False);
    }

private:
    X11Connection& mConnection;
    Window mWindow = 0;
    Cursor mCursor = 0;
};

// A 32-bit cardinal property of a window, or nothing.
inline std::optional<std::uint32_t> CardinalProperty(X11Connection& connection, unsigned long window,
                                                     const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::uint32_t> value;
    if (XGetWindowProperty(Dpy(connection), window, Atom(connection.Atom(name)), 0, 16, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 1) {
        value = std::uint32_t(reinterpret_cast<unsigned long*>(data)[0]);
    }
    if (data) {
        XFree(data);
    }
    return value;
}

// 32-bit values of a property (whatever its type).
inline std::vector<long> LongProperty(X11Connection& connection, unsigned long window, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(Dpy(connection), window, Atom(connection.Atom(name)), 0, 16, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    }
    if (data) {
        XFree(data);
    }
    return values;
}

inline bool IsMapped(X11Connection& connection, unsigned long window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(Dpy(connection), window, &attributes) && attributes.map_state != IsUnmapped;
}

// Position among the root window's children, bottom first; -1 when it is not one of them.
inline int StackingIndex(X11Connection& connection, unsigned long window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int index = -1;
    if (XQueryTree(Dpy(connection), connection.Root(), &root, &parent, &children, &count)) {
        const auto found = std::find(children, children + count, Window(window));
        index = found == children + count ? -1 : int(found - children);
    }
    if (children) {
        XFree(children);
    }
    return index;
}

// What the desktop sends when the window's close button is pressed: the window manager's request to
// close it (WM_DELETE_WINDOW).
inline void SendDeleteWindow(X11Connection& connection, unsigned long window)
{
    Display* d = Dpy(connection);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = Atom(connection.Atom("WM_PROTOCOLS"));
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(connection.Atom("WM_DELETE_WINDOW"));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

} // namespace x11probe
