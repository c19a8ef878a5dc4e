// One connection to an X server: opened on demand, never fatal on errors, with the screen facts the
// window layer needs (size, device scale, shared memory, double-click time) and a router that hands
// each event to the object that owns its window. A host holds connections of its own, so every
// operation that talks to the server (closing included) holds SIGPIPE for its length (SigpipeGuard):
// a server that goes away never kills the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

union _XEvent;

// Receives the events of the windows it is routed for.
class XEventSink {
public:
    virtual ~XEventSink() = default;
    virtual void OnXEvent(const _XEvent& event) = 0;
};

class X11Connection {
public:
    // Connects to the named display (null or empty: $DISPLAY). Null when no connection can be made;
    // nothing else changes then. Installs the process's non-fatal error handlers.
    static std::unique_ptr<X11Connection> Open(const char* displayName);
    // A window part's connection: the one the last part to the same display left (Park) when it
    // still reaches its server, else a new one as Open makes it. Fresh memory is slow to touch the
    // first time, on both sides of a connection: a parked connection keeps its image memory
    // attached for the next window.
    static std::unique_ptr<X11Connection> Reuse(const char* displayName);
    // Keeps the connection, whose windows are all gone, for the next Reuse of its display (in place
    // of the one kept so far, which is closed). A broken connection is closed instead.
    static void Park(std::unique_ptr<X11Connection> connection);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The Xlib display (a Display*), for the window layer's own sources.
    void* XDisplay() const { return mDisplay; }
    int Fd() const;
    unsigned long Root() const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Device pixels per GUI pixel: the Xft.dpi resource / 96, else $GDK_SCALE, else 1.
    double DeviceScale() const { return mDeviceScale; }
    // 2 where the device scale is above 1.9 (windows are then shown pixel-doubled), else 1.
    int PixelFactor() const { return mDeviceScale > 1.9 ? 2 : 1; }
    // The server offers shared-memory images and this client can use them.
    bool HasShm() const { return mHasShm; }
    void DisableShm() { mHasShm = false; }
    // The desktop's double-click time in milliseconds (400 when it sets none).
    int DoubleClickMs() const { return mDoubleClickMs; }
    // True once the connection to the server was lost; every call then does nothing.
    bool Broken() const;

    void Flush();
    // Waits until the server has handled every request sent so far.
    void Sync();
    // An atom of this display by name (created when missing).
    unsigned long Atom(const char* name);
    // The pointer's position on the screen (root window pixels); false when it cannot be read.
    bool PointerPosition(int* x, int* y);
    // Moves the pointer to that position on the screen; returns once the server has moved it.
    void WarpPointer(int x, int y);

    // Event routing: events of a window go to its sink. A sink removed while events are dispatched
    // gets none of the rest.
    void Route(unsigned long window, XEventSink* sink);
    void Unroute(unsigned long window);
    // Reads and dispatches every event already available; false when the connection is broken.
    bool DispatchPending();
    // While a sink takes the input (a menu holding the pointer and keyboard grabs), pointer and key
    // events of every window go to it rather than to their window's sink: also those the server
    // sent before the grab began, which quick input leaves queued behind the press that opened the
    // menu. Answers the sink that took the input before, for the caller to give it back when it
    // ends; null gives each window its own input again.
    XEventSink* TakeInput(XEventSink* sink);

    // An image's shared-memory segment (an XShmSegmentInfo*, attached on this connection) of the
    // given size, kept for a later image of this connection in place of the one kept so far (which
    // is detached and freed), or freed at once on a broken connection. The connection owns it.
    void KeepImageSegment(void* segment, std::size_t bytes);
    // The kept segment when it holds at least bytes (the caller owns it then, and *size is its
    // size), else null with nothing changed.
    void* TakeImageSegment(std::size_t bytes, std::size_t* size);

    // Protocol errors the handler has seen in this process (for code that must tell a failed request).
    static unsigned long ErrorCount();

private:
    explicit X11Connection(void* display);

    void FreeImageSegment();

    void* mDisplay;
    std::string mName;
    void* mKeptSegment = nullptr;
    std::size_t mKeptSegmentBytes = 0;
    double mDeviceScale = 1.0;
    bool mHasShm = false;
    int mDoubleClickMs = 400;
    std::map<unsigned long, XEventSink*> mSinks;
    XEventSink* mInputSink = nullptr;
};

// Parses a device scale from an Xft.dpi resource value and a GDK_SCALE value (either may be null);
// 1 when neither gives a positive number.
double DeviceScaleFrom(const char* xftDpi, const char* gdkScale);
