// Modifier, wheel, click-count and key-code rules of the window events.
#include "platform/x11/EventTranslation.h"

#include <X11/keysym.h>

#include <cstdlib>

namespace x11rules {

WindowMods MouseMods(unsigned button, unsigned state)
{
    WindowMods mods;
    mods.left = true;
    mods.command = (state & kMod4) != 0;
    // The held buttons count only for motion; on a press or release the button itself decides, so
    // pressing button 1 while button 3 is held does not by itself set right.
    const bool primary = button == 1 || (button == 0 && (state & kButton1) != 0);
    const bool secondary = button == 3 || (button == 0 && (state & kButton3) != 0);
    mods.right = secondary || (primary && mods.command);
    mods.shift = (state & kShift) != 0;
    mods.control = (state & kControl) != 0;
    mods.option = (state & kMod1) != 0;
    return mods;
}

// X delivers wheel turns as button presses; 0 tells the caller that this button is not the
// vertical wheel.
int WheelStep(unsigned button)
{
    if (button == 4) {
        return 1;
    }
    if (button == 5) {
        return -1;
    }
    return 0;
}

int HorizontalWheelStep(unsigned button)
{
    if (button == 6) {
        return 1;
    }
    if (button == 7) {
        return -1;
    }
    return 0;
}

int GuiKeyOf(std::uint32_t keysym)
{
    switch (keysym) {
    case XK_space:
    case XK_KP_Space:
        return 0;
    case XK_Up:
    case XK_KP_Up:
        return 1;
    case XK_Down:
    case XK_KP_Down:
        return 2;
    case XK_Left:
    case XK_KP_Left:
        return 3;
    case XK_Right:
    case XK_KP_Right:
        return 4;
    default:
        break;
    }
    // Digits and letters are contiguous runs of key symbols, so the offset into the run gives the
    // code: XK_7 becomes 5 + 7 = 12, and both XK_c and XK_C become 15 + 2 = 17.
    if (keysym >= XK_0 && keysym <= XK_9) {
        return 5 + int(keysym - XK_0);
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return 5 + int(keysym - XK_KP_0);
    }
    if (keysym >= XK_a && keysym <= XK_z) {
        return 15 + int(keysym - XK_a);
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return 15 + int(keysym - XK_A);
    }
    return -1;
}

NamedKey NamedKeyOf(std::uint32_t keysym)
{
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        return NamedKey::Return;
    case XK_Escape:
        return NamedKey::Escape;
    case XK_Left:
    case XK_KP_Left:
        return NamedKey::Left;
    case XK_Right:
    case XK_KP_Right:
        return NamedKey::Right;
    case XK_Up:
    case XK_KP_Up:
        return NamedKey::Up;
    case XK_Down:
    case XK_KP_Down:
        return NamedKey::Down;
    case XK_Home:
        return NamedKey::Home;
    case XK_End:
        return NamedKey::End;
    case XK_BackSpace:
        return NamedKey::BackSpace;
    case XK_Delete:
    case XK_KP_Delete:
        return NamedKey::Delete;
    default:
        return NamedKey::Other;
    }
}

// Compares with the press just before, not with the first of the series, so a series can outlast
// the double-click time: at the default 400 ms, presses of one button at 0, 300 and 600 in one
// place count 1, 2, 3.
int ClickCounter::Press(unsigned button, std::uint32_t timeMs, int x, int y)
{
    // Each axis is checked alone: a move of 4 pixels both ways is still near, 5 on either is not.
    const bool near = std::abs(x - mX) <= kMaxDistance && std::abs(y - mY) <= kMaxDistance;
    // The server's millisecond clock wraps; unsigned subtraction keeps the difference right.
    const bool soon = timeMs - mTime <= static_cast<std::uint32_t>(mDoubleClickMs);
    if (mCount > 0 && button == mButton && near && soon) {
        ++mCount;
    } else {
        mCount = 1;
    }
    mButton = button;
    mTime = timeMs;
    mX = x;
    mY = y;
    return mCount;
}

} // namespace x11rules
