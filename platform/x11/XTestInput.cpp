// Test-extension input: pointer motion, buttons with modifiers, keys and typed text.
#include "platform/x11/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/x11/SigpipeGuard.h"
#include "platform/x11/X11Connection.h"

namespace {

// The returned display still belongs to the connection; the code here only borrows it for a call.
Display* DisplayOf(X11Connection& connection)
{
    return static_cast<Display*>(connection.XDisplay());
}

} // namespace

bool XTestInput::Available() const
{
    const SigpipeGuard guard;
    int event = 0, error = 0, major = 0, minor = 0;
    // Xlib insists on the four outputs, but only the yes or no answer is used.
    return XTestQueryExtension(static_cast<Display*>(mConnection.XDisplay()), &event, &error, &major, &minor);
}

void XTestInput::MoveTo(int x, int y)
{
    const SigpipeGuard guard;
    // Screen -1 means the one the pointer is on. The last argument is a delay, and CurrentTime is
    // 0, so the event goes out at once.
    XTestFakeMotionEvent(DisplayOf(mConnection), -1, x, y, CurrentTime);
    mConnection.Sync();
}

// Sends the left-hand key of each modifier set in mods and leaves the sync to the caller.
void XTestInput::Modifiers(const Mods& mods, bool down)
{
    Display* d = DisplayOf(mConnection);
    const std::pair<bool, KeySym> keys[] = {{mods.shift, XK_Shift_L},
                                            {mods.control, XK_Control_L},
                                            {mods.alt, XK_Alt_L},
                                            {mods.super, XK_Super_L}};
    for (const auto& [held, sym] : keys) {
        if (held) {
            const KeyCode code = XKeysymToKeycode(d, sym);
            // Keycode 0 means the keyboard map has no such key; that modifier is skipped.
            if (code) {
                XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
            }
        }
    }
}

// Modifiers go down first so that the button event carries them. They stay down until Release gets
// the same mods.
void XTestInput::Press(unsigned button, const Mods& mods)
{
    const SigpipeGuard guard;
    Modifiers(mods, true);
    XTestFakeButtonEvent(DisplayOf(mConnection), button, True, CurrentTime);
    mConnection.Sync();
}

void XTestInput::Release(unsigned button, const Mods& mods)
{
    const SigpipeGuard guard;
    // The button comes up before the modifiers, so its release still carries them.
    XTestFakeButtonEvent(DisplayOf(mConnection), button, False, CurrentTime);
    Modifiers(mods, false);
    mConnection.Sync();
}

void XTestInput::Click(int x, int y, unsigned button, const Mods& mods)
{
    const SigpipeGuard guard;
    MoveTo(x, y);
    Press(button, mods);
    Release(button, mods);
}

// Takes no SIGPIPE guard itself; Key and Type hold one around it.
bool XTestInput::PressSym(std::uint32_t sym, const Mods& mods)
{
    Display* d = DisplayOf(mConnection);
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (!code) {
        return false;
    }
    Mods held = mods;
    // A symbol on the shifted level of its key needs shift.
    if (XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym) {
        // On a US layout "A" shares the key of "a", so shift is added; "a" itself goes without.
        held.shift = true;
    }
    Modifiers(held, true);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    Modifiers(held, false);
    mConnection.Sync();
    return true;
}

bool XTestInput::Key(const std::string& name, const Mods& mods)
{
    const SigpipeGuard guard;
    const KeySym sym = XStringToKeysym(name.c_str());
    return sym != NoSymbol && PressSym(std::uint32_t(sym), mods);
}

// Characters before a failing one stay typed: "a\tb" types "a" and answers false. An empty text
// answers true.
bool XTestInput::Type(const std::string& text)
{
    const SigpipeGuard guard;
    for (const unsigned char c : text) {
        // Latin-1 characters have key symbols equal to their codes.
        if (c < 0x20 || c > 0x7e || !PressSym(c, Mods{})) {
            return false;
        }
    }
    return true;
}
