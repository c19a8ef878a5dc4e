// What a host hands the editor to open in: the X display to connect to, the host's window to open
// inside (or to stay above), and the services of the host's main loop. The host keeps it alive
// while the editor is open.
#pragma once

#include <string>

class ColorChooser;
class FileChooser;
class HostLoop;

struct HostWindow {
    // X display name; empty: $DISPLAY.
    std::string display;
    // The host's X window; 0 for none (the view forms then open an own top-level window).
    unsigned long window = 0;
    HostLoop* loop = nullptr;
    // The host's own file and colour choosers (scripted ones, say); null: the interactive choosers.
    FileChooser* chooser = nullptr;
    ColorChooser* colorChooser = nullptr;
};
