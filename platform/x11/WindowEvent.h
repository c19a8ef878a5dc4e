// A window event in plain form, after translation from the window system: mouse, wheel, key and
// window events in GUI pixels, with the modifier flags the GUI reads.
#pragma once

#include <cstdint>
#include <string>

struct WindowMods {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
};

// Keys that editing and menus act on by name.
enum class NamedKey { Other, Return, Escape, Left, Right, Up, Down, Home, End, BackSpace, Delete };

struct WindowEvent {
    enum class Kind {
        Nothing,
        MouseDown,
        MouseUp,
        MouseMove,
        MouseDrag,
        Wheel,
        Key,
        Exposed,
        FocusLost,
        Close,
        Resized,
        FileDrop
    };

    Kind kind = Kind::Nothing;
    // GUI pixels: window pixels divided by the window's pixel factor.
    int x = 0;
    int y = 0;
    WindowMods mods;
    // Mouse down: 1 for a single click, 2 for a double click, and so on.
    int clicks = 0;
    // Wheel: +1 for a step away from the user, -1 toward; wheelX +1 for a step to the left, -1 to
    // the right (a wheel event carries one of the two).
    int wheel = 0;
    int wheelX = 0;
    // Key: the key symbol, the GUI's key code (-1 when the GUI has none for it) and the UTF-8 text
    // the key types (empty when none).
    std::uint32_t keysym = 0;
    NamedKey named = NamedKey::Other;
    int guiKey = -1;
    char text[8] = {};
    // Exposed and Resized: the area or the new size in GUI pixels.
    int width = 0;
    int height = 0;
    // FileDrop: the dropped file (at x, y).
    std::string path;
};
