// A control's layout in design units: x, y, width and height (first form) or its four edges (second
// form), each with the mode that says how the GUI scale applies to it.
#pragma once

#include "gui/framework/IRECT.h"

// Modes: 3 scaled, 1 offset by the reference x then scaled, 2 offset by the reference y then
// scaled, anything else taken as it stands.
enum IRECTMode { kRectModeFixed = 0, kRectModeOffsetX = 1, kRectModeOffsetY = 2, kRectModeScaled = 3 };

// One value of the first form (x, y, width, height).
struct IRECTp {
    int value = 0;
    int mode = 0;
};

// One value of the second form (left, top, right, bottom).
struct IRECTp1 {
    int value = 0;
    int mode = 0;
};

struct IRECTResize {
    enum Selector { kFirstForm = 0, kSecondForm = 1 };

    IRECTp x, y, w, h;
    IRECTp1 L, T, R, B;
    // Any other value resolves to an empty rectangle.
    int selector = kFirstForm;

    // The layout every control of this editor uses: x, y, width and height all scaled.
    static IRECTResize Scaled(int x, int y, int width, int height)
    {
        IRECTResize layout;
        layout.x = {x, kRectModeScaled};
        layout.y = {y, kRectModeScaled};
        layout.w = {width, kRectModeScaled};
        layout.h = {height, kRectModeScaled};
        return layout;
    }
    static IRECTResize Scaled(const IRECT& area) { return Scaled(area.L, area.T, area.W(), area.H()); }
};
