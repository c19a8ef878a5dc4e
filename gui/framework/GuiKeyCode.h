// The key values controls receive: space, the arrows, the digits and the letters.
#pragma once

enum GuiKeyCode {
    kGuiKeySpace = 0,
    kGuiKeyUp = 1,
    kGuiKeyDown = 2,
    kGuiKeyLeft = 3,
    kGuiKeyRight = 4,
    kGuiKeyDigit0 = 5,  // to kGuiKeyDigit0 + 9
    kGuiKeyLetterA = 15 // to kGuiKeyLetterA + 25, either case
};

// The key value of a character: space, '0'..'9', 'a'..'z' or 'A'..'Z'; -1 for any other, which
// the window layers do not pass on.
inline int GuiKeyCodeForChar(int ch)
{
    if (ch == ' ')
        return kGuiKeySpace;
    if (ch >= '0' && ch <= '9')
        return kGuiKeyDigit0 + (ch - '0');
    if (ch >= 'a' && ch <= 'z')
        return kGuiKeyLetterA + (ch - 'a');
    if (ch >= 'A' && ch <= 'Z')
        return kGuiKeyLetterA + (ch - 'A');
    return -1;
}
