// The receiving side of the XDND protocol (version 5) and the URI list rules.
#include "platform/x11/DropTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <strings.h>

namespace {

// Announced in XdndAware. From this version on, XdndFinished carries the accepted flag and the
// action that SendFinished fills in.
constexpr long kXdndVersion = 5;
// XdndEnter: the source lists more than three types in its XdndTypeList property.
constexpr long kMoreTypes = 1;
// XdndStatus: the drop would be taken; send every position, even inside the last rectangle.
constexpr long kStatusAccept = 1;
constexpr long kStatusAllPositions = 2;
// The property the dropped data is delivered in.
constexpr const char* kDropProperty = "_OSTREL_DROP";
// Serves both as the type looked for in an offer and as the target the dropped data is converted
// to.
constexpr const char* kUriList = "text/uri-list";
// Both limits count 32-bit units, as XGetWindowProperty does: 4096 types here, and 4 MiB of data
// below.
constexpr long kMaxTypes = 1 << 12;
constexpr long kMaxDataLongs = 1 << 20;

// The value 0 to 15, or -1 for any other character, which PercentDecode also uses for an escape
// cut off by the end of the text.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "a%20b" becomes "a b"; "%4" at the end, "%zz" and "%00" fail and leave *out untouched. A "+"
// stays a plus.
bool PercentDecode(const std::string& text, std::string* out)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        decoded += char(high * 16 + low);
        i += 2;
    }
    *out = decoded;
    return true;
}

// A raw control byte (a NUL among them) belongs in no URI; inside a path it would cut or bend it.
bool HasControlByte(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, bytes of 0x80 and above would be negative and count as control
        // bytes, refusing raw UTF-8 names.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool IsThisMachine(const std::string& host)
{
    if (host.empty() || strcasecmp(host.c_str(), "localhost") == 0) {
        return true;
    }
    // The zeroed array and the length one short of it keep the name terminated even if gethostname
    // fills all it is given.
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 && strcasecmp(host.c_str(), name) == 0;
}

} // namespace

bool LocalFileOfUri(const std::string& uri, std::string* path)
{
    static const std::string kScheme = "file:";
    // The control byte test sees the URI before decoding, so a file name may still hold an escaped
    // one, such as "%0A". The size test refuses a bare "file:".
    if (uri.size() <= kScheme.size() || HasControlByte(uri) ||
        strncasecmp(uri.c_str(), kScheme.c_str(), kScheme.size()) != 0) {
        return false;
    }
    std::string rest = uri.substr(kScheme.size());
    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos || !IsThisMachine(rest.substr(2, slash - 2))) {
            return false;
        }
        rest = rest.substr(slash);
    }
    std::string decoded;
    if (rest.empty() || rest[0] != '/' || !PercentDecode(rest, &decoded)) {
        return false;
    }
    *path = decoded;
    return true;
}

bool FirstLocalFile(const std::string& uriList, std::string* path)
{
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos) {
            end = uriList.size();
        }
        std::string line = uriList.substr(start, end - start);
        // Moved on before any continue, so blank lines and comments cannot stall the loop. After a
        // last line without a line break, start lies past the end and the loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first entry decides alone: a web address followed by a local file yields false, not
        // the second entry.
        return LocalFileOfUri(line, path);
    }
    return false;
}

DropTarget::DropTarget(X11Connection& connection, unsigned long window, Handler handler)
    : mConnection(connection), mWindow(window), mHandler(std::move(handler))
{
    if (!mConnection.Broken()) {
        // Xlib takes format 32 data as an array of long, whatever the size of a long, so the
        // version must be a long here.
        const long version = kXdndVersion;
        XChangeProperty(static_cast<Display*>(mConnection.XDisplay()), mWindow, mConnection.Atom("XdndAware"),
                        XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
        mConnection.Sync();
    }
}

// Forgets the current drag. With mSource at 0, later position, drop and leave messages go
// unanswered until the next XdndEnter. The last root position is kept, and the next XdndPosition
// overwrites it.
void DropTarget::Reset()
{
    mSource = 0;
    mAcceptable = false;
    mAwaitingData = false;
}

bool DropTarget::OffersUriList(const XEvent& enter)
{
    const Atom uriList = mConnection.Atom(kUriList);
    // Up to three types travel in the message itself, in fields 2 to 4; with the flag set, the
    // full list must be read from the source's window.
    if ((enter.xclient.data.l[1] & kMoreTypes) == 0) {
        for (int i = 2; i <= 4; ++i) {
            if (Atom(enter.xclient.data.l[i]) == uriList) {
                return true;
            }
        }
        return false;
    }
    Display* d = static_cast<Display*>(mConnection.XDisplay());
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The source window belongs to another client and may vanish at any time, so the list counts
    // only if the error count did not move during the read.
    const unsigned long errors = X11Connection::ErrorCount();
    if (XGetWindowProperty(d, Window(mSource), mConnection.Atom("XdndTypeList"), 0, kMaxTypes, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        X11Connection::ErrorCount() == errors && data && format == 32) {
        // Xlib hands format 32 items over as longs, the size of an Atom, so the bytes can be read
        // as an Atom array.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) {
            found = atoms[i] == uriList;
        }
    }
    if (data) {
        XFree(data);
    }
    return found;
}

// The fields differ by kind: XdndStatus has flags in l1 and the action in l4, XdndFinished has the
// flag in l1 and the action in l2. Field 0 names our window, and field 3 stays zero.
void DropTarget::SendToSource(const char* kind, long l1, long l2, long l4)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = Window(mSource);
    message.xclient.message_type = mConnection.Atom(kind);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(mWindow);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[4] = l4;
    XSendEvent(static_cast<Display*>(mConnection.XDisplay()), Window(mSource), False, NoEventMask, &message);
    mConnection.Flush();
}

void DropTarget::SendStatus()
{
    // An acceptable offer sends flags 3 and the copy action; a refused one sends flags 2 and no
    // action.
    const long copy = long(mConnection.Atom("XdndActionCopy"));
    SendToSource("XdndStatus", (mAcceptable ? kStatusAccept : 0) | kStatusAllPositions, 0,
                 mAcceptable ? copy : 0);
}

void DropTarget::SendFinished(bool accepted)
{
    const long copy = long(mConnection.Atom("XdndActionCopy"));
    SendToSource("XdndFinished", accepted ? 1 : 0, accepted ? copy : 0, 0);
}

void DropTarget::ReceiveData(const XEvent& notify)
{
    std::string list;
    // A property of 0 means the source could not convert the data. The list then stays empty, no
    // file is found, and the source is told the drop was refused.
    if (notify.xselection.property != 0) {
        Display* d = static_cast<Display*>(mConnection.XDisplay());
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A list longer than the limit is refused whole: its cut first line may name a file that the
        // source never named.
        if (XGetWindowProperty(d, Window(mWindow), notify.xselection.property, 0, kMaxDataLongs, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 8 && after == 0) {
            list.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) {
            XFree(data);
        }
        if (after != 0) {
            // Only a property read to its end is deleted by the read.
            XDeleteProperty(d, Window(mWindow), notify.xselection.property);
        }
    }
    std::string path;
    const bool taken = FirstLocalFile(list, &path);
    // The source hears first: the handler may close the window.
    SendFinished(taken);
    const int rootX = mRootX;
    const int rootY = mRootY;
    // Must follow SendFinished, which needs mSource, and precede the handler: if the handler turns
    // the event loop and a new drag enters, a later reset would wipe that drag's state.
    Reset();
    if (taken && mHandler) {
        mHandler(path, rootX, rootY);
    }
}

bool DropTarget::OnXEvent(const XEvent& event)
{
    if (mConnection.Broken()) {
        return false;
    }
    if (event.type == SelectionNotify) {
        // Answers to other selections, or ones nobody here asked for, return false so that the
        // caller can pass them on.
        if (!mAwaitingData || event.xselection.selection != mConnection.Atom("XdndSelection")) {
            return false;
        }
        ReceiveData(event);
        return true;
    }
    if (event.type != ClientMessage || event.xclient.format != 32) {
        return false;
    }
    const Atom kind = event.xclient.message_type;
    const unsigned long source = static_cast<unsigned long>(event.xclient.data.l[0]);
    if (kind == mConnection.Atom("XdndEnter")) {
        // A new drag replaces whatever was left of the previous one, including a wait for its
        // data.
        Reset();
        mSource = source;
        mAcceptable = OffersUriList(event);
        return true;
    }
    // Messages from a stranger are still claimed as handled, but get no reply and change nothing.
    // The test for 0 keeps a message without a source from matching the idle mSource.
    if (source == 0 || source != mSource) {
        // Only the source that entered is heard.
        return kind == mConnection.Atom("XdndPosition") || kind == mConnection.Atom("XdndDrop") ||
               kind == mConnection.Atom("XdndLeave");
    }
    if (kind == mConnection.Atom("XdndPosition")) {
        // Both coordinates share one field, x in the upper 16 bits: 0x03200258 is x 800, y 600.
        mRootX = int((event.xclient.data.l[2] >> 16) & 0xffff);
        mRootY = int(event.xclient.data.l[2] & 0xffff);
        SendStatus();
        return true;
    }
    if (kind == mConnection.Atom("XdndLeave")) {
        Reset();
        return true;
    }
    if (kind == mConnection.Atom("XdndDrop")) {
        // A refused drop is finished at once, without asking for data. Reset comes second because
        // it clears the source the reply goes to.
        if (!mAcceptable) {
            SendFinished(false);
            Reset();
            return true;
        }
        // The data comes later as a SelectionNotify, which the branch at the top accepts only
        // while this flag is set. Until then the source waits for its XdndFinished, sent by
        // ReceiveData.
        mAwaitingData = true;
        // The request carries the time stamp from the drop message, so the selection's owner can
        // match it to this drag.
        XConvertSelection(static_cast<Display*>(mConnection.XDisplay()), mConnection.Atom("XdndSelection"),
                          mConnection.Atom(kUriList), mConnection.Atom(kDropProperty), Window(mWindow),
                          Time(event.xclient.data.l[2]));
        mConnection.Flush();
        return true;
    }
    return false;
}
