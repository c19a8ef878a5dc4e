// Files dropped on a window through the desktop's drag-and-drop protocol (XDND): an offer that
// carries a URI list is accepted with the copy action and anything else is refused; a drop yields
// its first entry when that is a local file, percent-decoded, and is refused otherwise, as is a list
// longer than the read limit (never cut to it).
#pragma once

#include <functional>
#include <string>

#include "platform/x11/X11Connection.h"

class DropTarget {
public:
    // The dropped file and the drop point in screen (root window) pixels.
    using Handler = std::function<void(const std::string& path, int rootX, int rootY)>;

    // Announces the window as a drop target (done when this returns).
    DropTarget(X11Connection& connection, unsigned long window, Handler handler);
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Handles the protocol's messages to the window and the answer to its request for the dropped
    // data; false for every other event.
    bool OnXEvent(const _XEvent& event);

private:
    void Reset();
    // A protocol message from this window to the source with the given data fields.
    void SendToSource(const char* kind, long l1, long l2, long l4);
    // Tells the source whether a drop here would be taken.
    void SendStatus();
    // Tells the source that the drop is over and whether it was taken.
    void SendFinished(bool accepted);
    bool OffersUriList(const _XEvent& enter);
    void ReceiveData(const _XEvent& notify);

    X11Connection& mConnection;
    unsigned long mWindow;
    Handler mHandler;
    unsigned long mSource = 0;
    bool mAcceptable = false;
    bool mAwaitingData = false;
    int mRootX = 0;
    int mRootY = 0;
};

// The local file a URI names: "file:" (any case) with no host, "localhost" or this machine's name,
// then an absolute path whose %XX escapes are decoded. False, *path untouched, for anything else:
// other schemes, other hosts, broken escapes, an escaped NUL, or a raw control byte (NUL to US, DEL)
// anywhere in the URI.
bool LocalFileOfUri(const std::string& uri, std::string* path);
// The first entry of a text/uri-list (lines ended by CR LF or LF; lines starting with "#" are
// comments) as a local file; false when the list is empty or its first entry is no local file.
bool FirstLocalFile(const std::string& uriList, std::string* path);
