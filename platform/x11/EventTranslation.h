// The rules that turn raw pointer and key data into the GUI's plain events: modifier flags, wheel
// steps, click counting and key codes. Pure functions of their inputs, so they are tested without a
// window system.
#pragma once

#include <cstdint>

#include "platform/x11/WindowEvent.h"

namespace x11rules {

// Key and button state bits as the window system reports them.
enum StateBit : unsigned {
    kShift = 1u << 0,
    kControl = 1u << 2,
    kMod1 = 1u << 3, // Alt: option
    kMod4 = 1u << 6, // Super: command
    kButton1 = 1u << 8,
    kButton3 = 1u << 10,
};

// The modifiers of a mouse event. button is the pressed or released button (1 to 3), or 0 for
// motion, where the held buttons in state stand for it. Left is always true; right is button 3, or
// button 1 with the command key; option is Alt, control is Control.
WindowMods MouseMods(unsigned button, unsigned state);

// The wheel step of a button: +1 for button 4, -1 for button 5, 0 for every other button (the
// horizontal wheel buttons 6 and 7 included).
int WheelStep(unsigned button);
// The horizontal wheel step of a button: +1 for button 6 (left), -1 for button 7 (right), 0 for
// every other button.
int HorizontalWheelStep(unsigned button);

// The GUI key code of a key symbol: 0 space, 1 to 4 the arrows up, down, left, right, 5 to 14 the
// digits, 15 to 40 the letters in either case; -1 for every other key.
int GuiKeyOf(std::uint32_t keysym);

// The name of a key symbol, Other for the rest.
NamedKey NamedKeyOf(std::uint32_t keysym);

// Counts clicks: a press of the same button within the double-click time and the distance of a
// previous press counts one more, any other press starts again at 1.
class ClickCounter {
public:
    static constexpr int kDefaultDoubleClickMs = 400;
    static constexpr int kMaxDistance = 4;

    explicit ClickCounter(int doubleClickMs = kDefaultDoubleClickMs) : mDoubleClickMs(doubleClickMs) {}

    int Press(unsigned button, std::uint32_t timeMs, int x, int y);
    void Reset() { mCount = 0; }

private:
    int mDoubleClickMs;
    int mCount = 0;
    unsigned mButton = 0;
    std::uint32_t mTime = 0;
    int mX = 0;
    int mY = 0;
};

} // namespace x11rules
