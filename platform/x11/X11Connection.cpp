// X connection: non-fatal error handling, screen facts and event routing.
#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/XShm.h>
#include <sys/shm.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/x11/SigpipeGuard.h"

namespace {

std::atomic<unsigned long> gErrorCount{0};
std::mutex gBrokenLock;
std::set<Display*> gBroken;

int CountError(Display*, XErrorEvent*)
{
    gErrorCount.fetch_add(1);
    return 0;
}

// Xlib calls this when the server goes away; without it Xlib exits the process.
int NoteIOError(Display*)
{
    return 0;
}

void KeepProcessAlive(Display* display, void*)
{
    std::lock_guard<std::mutex> lock(gBrokenLock);
    gBroken.insert(display);
}

void InstallHandlers(Display* display)
{
    XSetErrorHandler(CountError);
    XSetIOErrorHandler(NoteIOError);
    XSetIOErrorExitHandler(display, KeepProcessAlive, nullptr);
}

// The events a pointer and keyboard grab takes.
bool IsPointerOrKey(int type)
{
    return type == ButtonPress || type == ButtonRelease || type == MotionNotify || type == KeyPress ||
           type == KeyRelease;
}

// A resource of the server's resource database as text, or null.
std::string ServerResource(Display* display, const char* name, const char* className)
{
    const char* text = XResourceManagerString(display);
    if (!text) {
        return {};
    }
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(text);
    if (!db) {
        return {};
    }
    char* type = nullptr;
    XrmValue value{};
    std::string result;
    if (XrmGetResource(db, name, className, &type, &value) && value.addr) {
        result.assign(value.addr, value.size > 0 ? value.size - 1 : 0);
        result = result.c_str();
    }
    XrmDestroyDatabase(db);
    return result;
}

// The number at the start of a resource or environment value, read in the C locale's form in which
// they are written whatever the user's locale; 0 when there is none.
double LeadingNumber(const char* text)
{
    if (!text) {
        return 0.0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

bool ShmUsable(Display* display)
{
    int major = 0, minor = 0;
    Bool pixmaps = False;
    return XShmQueryExtension(display) && XShmQueryVersion(display, &major, &minor, &pixmaps);
}

} // namespace

double DeviceScaleFrom(const char* xftDpi, const char* gdkScale)
{
    const double dpi = LeadingNumber(xftDpi);
    if (dpi > 0.0) {
        return dpi / 96.0;
    }
    const double scale = LeadingNumber(gdkScale);
    return scale > 0.0 ? scale : 1.0;
}

std::unique_ptr<X11Connection> X11Connection::Open(const char* displayName)
{
    const SigpipeGuard guard;
    XSetErrorHandler(CountError);
    XSetIOErrorHandler(NoteIOError);
    Display* display = XOpenDisplay(displayName && *displayName ? displayName : nullptr);
    if (!display) {
        return nullptr;
    }
    InstallHandlers(display);
    std::unique_ptr<X11Connection> connection(new X11Connection(display));
    connection->mName = displayName ? displayName : "";
    return connection;
}

namespace {

// The connection the last window part left, for the next part on the same display. Declared after
// the broken-display set, so that it is closed first at exit.
std::mutex gParkedLock;
std::unique_ptr<X11Connection> gParked;

} // namespace

std::unique_ptr<X11Connection> X11Connection::Reuse(const char* displayName)
{
    std::unique_ptr<X11Connection> parked;
    {
        std::lock_guard<std::mutex> lock(gParkedLock);
        parked = std::move(gParked);
    }
    if (parked && parked->mName == (displayName ? displayName : "")) {
        // A round trip tells whether the server is still there; events left for the old windows
        // find no route and are dropped.
        parked->Sync();
        if (parked->DispatchPending()) {
            return parked;
        }
    }
    parked.reset();
    return Open(displayName);
}

void X11Connection::Park(std::unique_ptr<X11Connection> connection)
{
    if (!connection || connection->Broken()) {
        return;
    }
    const SigpipeGuard guard;
    connection->Sync();
    std::unique_ptr<X11Connection> previous;
    std::lock_guard<std::mutex> lock(gParkedLock);
    previous = std::move(gParked);
    gParked = std::move(connection);
}

X11Connection::X11Connection(void* display) : mDisplay(display)
{
    Display* d = static_cast<Display*>(mDisplay);
    const std::string dpi = ServerResource(d, "Xft.dpi", "Xft.Dpi");
    mDeviceScale = DeviceScaleFrom(dpi.c_str(), std::getenv("GDK_SCALE"));
    mHasShm = ShmUsable(d);
    const std::string click = ServerResource(d, "*multiClickTime", "*MultiClickTime");
    if (!click.empty()) {
        const int ms = std::atoi(click.c_str());
        if (ms > 0) {
            mDoubleClickMs = ms;
        }
    }
}

X11Connection::~X11Connection()
{
    const SigpipeGuard guard;
    FreeImageSegment();
    Display* d = static_cast<Display*>(mDisplay);
    // Closing may be what finds the server gone, and that notes the display as broken: it is
    // forgotten afterwards, before a later connection can be given the same address.
    XCloseDisplay(d);
    std::lock_guard<std::mutex> lock(gBrokenLock);
    gBroken.erase(d);
}

int X11Connection::Fd() const
{
    return ConnectionNumber(static_cast<Display*>(mDisplay));
}

unsigned long X11Connection::Root() const
{
    return DefaultRootWindow(static_cast<Display*>(mDisplay));
}

int X11Connection::ScreenWidth() const
{
    Display* d = static_cast<Display*>(mDisplay);
    return DisplayWidth(d, DefaultScreen(d));
}

int X11Connection::ScreenHeight() const
{
    Display* d = static_cast<Display*>(mDisplay);
    return DisplayHeight(d, DefaultScreen(d));
}

bool X11Connection::Broken() const
{
    std::lock_guard<std::mutex> lock(gBrokenLock);
    return gBroken.count(static_cast<Display*>(mDisplay)) != 0;
}

void X11Connection::Flush()
{
    const SigpipeGuard guard;
    if (!Broken()) {
        XFlush(static_cast<Display*>(mDisplay));
    }
}

void X11Connection::Sync()
{
    const SigpipeGuard guard;
    if (!Broken()) {
        XSync(static_cast<Display*>(mDisplay), False);
    }
}

unsigned long X11Connection::Atom(const char* name)
{
    const SigpipeGuard guard;
    return XInternAtom(static_cast<Display*>(mDisplay), name, False);
}

bool X11Connection::PointerPosition(int* x, int* y)
{
    if (Broken()) {
        return false;
    }
    const SigpipeGuard guard;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    return XQueryPointer(static_cast<Display*>(mDisplay), Root(), &root, &child, x, y, &windowX, &windowY,
                         &mask) != 0;
}

void X11Connection::WarpPointer(int x, int y)
{
    const SigpipeGuard guard;
    if (!Broken()) {
        XWarpPointer(static_cast<Display*>(mDisplay), 0, Root(), 0, 0, 0, 0, x, y);
        Sync();
    }
}

void X11Connection::Route(unsigned long window, XEventSink* sink)
{
    mSinks[window] = sink;
}

void X11Connection::Unroute(unsigned long window)
{
    mSinks.erase(window);
}

XEventSink* X11Connection::TakeInput(XEventSink* sink)
{
    return std::exchange(mInputSink, sink);
}

bool X11Connection::DispatchPending()
{
    const SigpipeGuard guard;
    Display* d = static_cast<Display*>(mDisplay);
    while (!Broken() && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (mInputSink && IsPointerOrKey(event.type)) {
            mInputSink->OnXEvent(event);
            continue;
        }
        // Looked up per event: a handler may close windows, and with them their routes.
        const auto found = mSinks.find(event.xany.window);
        if (found != mSinks.end()) {
            found->second->OnXEvent(event);
        }
    }
    return !Broken();
}

void X11Connection::FreeImageSegment()
{
    auto* segment = static_cast<XShmSegmentInfo*>(mKeptSegment);
    if (!segment) {
        return;
    }
    if (!Broken()) {
        XShmDetach(static_cast<Display*>(mDisplay), segment);
        XSync(static_cast<Display*>(mDisplay), False);
    }
    shmdt(segment->shmaddr);
    delete segment;
    mKeptSegment = nullptr;
    mKeptSegmentBytes = 0;
}

void X11Connection::KeepImageSegment(void* segment, std::size_t bytes)
{
    const SigpipeGuard guard;
    FreeImageSegment();
    mKeptSegment = segment;
    mKeptSegmentBytes = bytes;
    if (Broken()) {
        FreeImageSegment();
    }
}

void* X11Connection::TakeImageSegment(std::size_t bytes, std::size_t* size)
{
    if (!mKeptSegment || mKeptSegmentBytes < bytes || Broken()) {
        return nullptr;
    }
    *size = mKeptSegmentBytes;
    mKeptSegmentBytes = 0;
    return std::exchange(mKeptSegment, nullptr);
}

unsigned long X11Connection::ErrorCount()
{
    return gErrorCount.load();
}
