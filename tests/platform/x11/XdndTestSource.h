// The dragging side of the XDND protocol for window tests: a second client that offers data in
// given types, moves over a target window and drops, answering the target's request for the data
// and recording what the target told it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/x11/X11Connection.h"

// Plays the source's half of a drag, with an unmapped window of its own as the sender of messages
// and owner of the selection. Drop checks that the target takes part, publishes the types and the
// selection, then sends enter, position and drop in that order. After the position and after the
// drop, Serve alternates between letting the target run and handling its replies, writing what
// arrives into the Outcome that Drop returns. Tests read the target's behaviour from that result.
class XdndTestSource {
public:
    // Everything starts as false, 0 or empty, so an answer that never came reads as not given.
    struct Outcome {
        bool aware = false;         // the target announced itself (XdndAware)
        bool statusSeen = false;    // it answered the position
        bool statusAccepts = false; // ... saying a drop would be taken
        // The atom of the action the target named in its latest status.
        unsigned long statusAction = 0;
        bool finished = false; // it ended the drop
        bool finishedAccepted = false;
        bool dataRequested = false; // it asked for the data
        // Name of the type asked for; a later request replaces it.
        std::string requestedType;
    };

    explicit XdndTestSource(X11Connection& connection) : mConnection(connection)
    {
        Display* d = Dpy();
        XSetWindowAttributes attributes{};
        // Never mapped and off screen: only its id is needed. An InputOnly window must have depth
        // 0 and border 0, or the server refuses it.
        mWindow = XCreateWindow(d, connection.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                &attributes);
        // The window must exist on the server before the target, another client, is told its id.
        XSync(d, False);
    }
    ~XdndTestSource()
    {
        // The server also ends the selection's ownership with its owner window.
        XDestroyWindow(Dpy(), mWindow);
        XSync(Dpy(), False);
    }

    // Enters target with the types, moves to (rootX, rootY), drops, and serves data when asked;
    // nothing when the target does not announce itself. pump lets the target handle what arrived.
    Outcome Drop(unsigned long target, int rootX, int rootY, const std::vector<std::string>& types,
                 const std::string& data, const std::function<void()>& pump)
    {
        Outcome outcome;
        Display* d = Dpy();
        outcome.aware = IsAware(target);
        if (!outcome.aware) {
            return outcome; // a source drags only over windows that announce themselves
        }
        std::vector<Atom> atoms;
        for (const auto& type : types) {
            atoms.push_back(Atom(mConnection.Atom(type.c_str())));
        }
        // Xlib takes format 32 data as an array of longs, which is what Atom is, so the vector
        // goes in as it stands. The list is set before the enter message that may send the target
        // to read it.
        XChangeProperty(d, mWindow, Atom(mConnection.Atom("XdndTypeList")), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
        // Owned before the drop, since the target's request for the data goes to the selection's
        // owner.
        XSetSelectionOwner(d, Atom(mConnection.Atom("XdndSelection")), mWindow, CurrentTime);
        // The second value holds protocol version 5 in its top byte and, in bit 0, whether there
        // are more than three types: two types give 0x05000000, four give 0x05000001.
        long enter[5] = {long(mWindow), 5L << 24 | (atoms.size() > 3 ? 1 : 0), 0, 0, 0};
        // The message has room for three types; unused places stay 0, and the rest are found only
        // in XdndTypeList.
        for (std::size_t i = 0; i < atoms.size() && i < 3; ++i) {
            enter[2 + i] = long(atoms[i]);
        }
        Send(target, "XdndEnter", enter);
        // Root coordinates share one value, x in the upper 16 bits and y in the lower: (300, 200)
        // is 0x012c00c8. Both must be from 0 to 65535, or they spill into each other.
        const long position[5] = {long(mWindow), 0, long(rootX) << 16 | long(rootY), CurrentTime,
                                  long(mConnection.Atom("XdndActionCopy"))};
        Send(target, "XdndPosition", position);
        Serve(outcome, data, pump, [&] { return outcome.statusSeen; });
        const long drop[5] = {long(mWindow), 0, CurrentTime, 0, 0};
        Send(target, "XdndDrop", drop);
        // The request for the data normally comes in this wait. If the target never finishes, the
        // rounds run out and `finished` stays false.
        Serve(outcome, data, pump, [&] { return outcome.finished; });
        return outcome;
    }

private:
    Display* Dpy() const { return static_cast<Display*>(mConnection.XDisplay()); }

    bool IsAware(unsigned long target)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        // A missing property is no error to Xlib: the call succeeds with a count of 0, so value
        // and count are checked too.
        const bool aware = XGetWindowProperty(Dpy(), target, Atom(mConnection.Atom("XdndAware")), 0, 1, False,
                                              XA_ATOM, &type, &format, &count, &after, &value) == Success &&
                           value && count == 1;
        if (value) {
            XFree(value);
        }
        return aware;
    }

    void Send(unsigned long target, const char* kind, const long (&l)[5])
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = Atom(mConnection.Atom(kind));
        e.xclient.format = 32;
        for (int i = 0; i < 5; ++i) {
            e.xclient.data.l[i] = l[i];
        }
        // With an empty event mask the server delivers to the client that created the target
        // window, whatever events it selected.
        XSendEvent(Dpy(), target, False, NoEventMask, &e);
        XSync(Dpy(), False);
    }

    // Answers the target until done, for a bounded number of rounds.
    void Serve(Outcome& outcome, const std::string& data, const std::function<void()>& pump,
               const std::function<bool()>& done)
    {
        Display* d = Dpy();
        // `done` is asked before each round, so nothing is pumped once the answer is in; 50 rounds
        // keep a silent target from hanging the test.
        for (int round = 0; round < 50 && !done(); ++round) {
            pump();
            // The round trip after pump brings in what the server already holds for this client,
            // so the loop below sees the target's replies in the same round.
            XSync(d, False);
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == ClientMessage && e.xclient.message_type == mConnection.Atom("XdndStatus")) {
                    outcome.statusSeen = true;
                    // Bit 0 of the second value is the target's yes or no, here and in
                    // XdndFinished.
                    outcome.statusAccepts = (e.xclient.data.l[1] & 1) != 0;
                    outcome.statusAction = static_cast<unsigned long>(e.xclient.data.l[4]);
                } else if (e.type == ClientMessage &&
                           e.xclient.message_type == mConnection.Atom("XdndFinished")) {
                    outcome.finished = true;
                    outcome.finishedAccepted = (e.xclient.data.l[1] & 1) != 0;
                } else if (e.type == SelectionRequest) {
                    outcome.dataRequested = true;
                    char* name = XGetAtomName(d, e.xselectionrequest.target);
                    outcome.requestedType = name ? name : "";
                    if (name) {
                        XFree(name);
                    }
                    // The data is stored on the requestor's window before the notification below,
                    // which tells it to read. It goes out as bytes under whatever type was asked
                    // for; requestedType lets the test judge the choice.
                    XChangeProperty(d, e.xselectionrequest.requestor, e.xselectionrequest.property,
                                    e.xselectionrequest.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                    XEvent notify{};
                    notify.xselection.type = SelectionNotify;
                    // The request's own fields are sent back, as the requestor matches the answer
                    // to its request by them.
                    notify.xselection.requestor = e.xselectionrequest.requestor;
                    notify.xselection.selection = e.xselectionrequest.selection;
                    notify.xselection.target = e.xselectionrequest.target;
                    notify.xselection.property = e.xselectionrequest.property;
                    notify.xselection.time = e.xselectionrequest.time;
                    XSendEvent(d, e.xselectionrequest.requestor, False, NoEventMask, &notify);
                    XSync(d, False);
                }
            }
        }
    }

    // Not owned; it must outlive this object, whose destructor still uses it.
    X11Connection& mConnection;
    Window mWindow = 0;
};
