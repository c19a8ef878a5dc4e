// The modal alert: our own top-level window with a caption, a plain message and buttons by type,
// run in a nested loop of the host. Texts are shown as given, never as formats or markup. The open
// dialog describes its buttons in the property kAlertProperty ("result left top right bottom label"
// per line, screen pixels) for scripted input.
#pragma once

#include <string>
#include <vector>

class HostLoop;
class X11Connection;

constexpr const char* kAlertProperty = "_OSTREL_ALERT";

// Results of the buttons.
enum AlertResult { kAlertNone = 0, kAlertDefault = 1, kAlertThird = 2, kAlertAlternate = 7 };

struct AlertButton {
    std::string label;
    int result;
};

// The buttons of an alert type, left to right as shown: type 1 "OK" and "Cancel", type 3 "Yes", "No"
// and "Cancel", type 4 "Yes" and "No", any other type "OK" alone.
std::vector<AlertButton> AlertButtons(int type);

// Shows the alert and answers the result of the button pressed: Return presses the default button;
// Escape or closing the window answers kAlertNone. With an owner (any window, a child window inside a
// host's included) the alert is transient for the owner's top-level window and centred over it, kept
// on the screen; without one (0, or a window that is gone) it stands centred across the screen, a
// third of the way down. The host's loop turns with the thread's own signal mask (a SigpipeGuard held
// by the caller is lifted meanwhile).
int RunAlert(X11Connection& connection, HostLoop& loop, unsigned long owner, const std::string& text,
             const std::string& caption, int type);

// A button of an open alert, from its description: result, label and screen rectangle.
struct AlertWindowButton {
    int result = kAlertNone;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string label;
};
// The buttons of the open alerts (none while no alert is open), as they describe themselves. Holds
// SIGPIPE for its length, as the connection's operations do.
std::vector<AlertWindowButton> OpenAlertButtons(X11Connection& connection);

// Splits a text into lines of at most width characters, at spaces where it can and at its own line
// breaks.
std::vector<std::string> WrapText(const std::string& text, std::size_t width);
