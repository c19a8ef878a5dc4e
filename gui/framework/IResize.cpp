// Layout resolution: design units to window pixels, each value truncated on its own.
#include "gui/framework/IResize.h"

void IResize::Rescale(double scaleX, double scaleY)
{
    SetScale(scaleX, scaleY);
}

int IResize::ResolveX(int value, int mode) const
{
    switch (mode) {
    case kRectModeScaled:
        return static_cast<int>(value * mScaleX);
    case kRectModeOffsetX:
        return static_cast<int>((value + mRefX) * mScaleX);
    default:
        return value;
    }
}

int IResize::ResolveY(int value, int mode) const
{
    switch (mode) {
    case kRectModeScaled:
        return static_cast<int>(value * mScaleY);
    case kRectModeOffsetY:
        return static_cast<int>((value + mRefY) * mScaleY);
    default:
        return value;
    }
}

IRECT IResize::ScaleRectSpec(const IRECTResize& layout, int selector) const
{
    if (selector == IRECTResize::kFirstForm) {
        const int x = ResolveX(layout.x.value, layout.x.mode);
        const int y = ResolveY(layout.y.value, layout.y.mode);
        // An offset means nothing for a size: a width in the x-offset mode (or a height in the
        // y-offset mode) is scaled like mode 3.
        const int wMode = layout.w.mode == kRectModeOffsetX ? kRectModeScaled : layout.w.mode;
        const int hMode = layout.h.mode == kRectModeOffsetY ? kRectModeScaled : layout.h.mode;
        const int w = wMode == kRectModeScaled ? static_cast<int>(layout.w.value * mScaleX) : layout.w.value;
        const int h = hMode == kRectModeScaled ? static_cast<int>(layout.h.value * mScaleY) : layout.h.value;
        return IRECT(x, y, x + w, y + h);
    }
    if (selector == IRECTResize::kSecondForm)
        return IRECT(ResolveX(layout.L.value, layout.L.mode), ResolveY(layout.T.value, layout.T.mode),
                     ResolveX(layout.R.value, layout.R.mode), ResolveY(layout.B.value, layout.B.mode));
    return IRECT();
}
