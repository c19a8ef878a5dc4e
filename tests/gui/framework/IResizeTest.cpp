// Layouts in design units resolved to window pixels at a GUI scale.
#include <gtest/gtest.h>

#include "gui/framework/IResize.h"

namespace {

// The reference size matters only to the offset modes, so layouts with scaled or fixed values can
// leave it at 100.
IRECT Resolve(const IRECTResize& layout, double scale, int refX = 100, int refY = 100)
{
    IResize resize(layout);
    resize.SetReference(refX, refY);
    resize.SetScale(scale, scale);
    return resize.GetScaledRect();
}

// Builds a layout in the second form, where the four values are edges, each with its own mode. The
// selector must be set, as it decides which form is read.
IRECTResize Edges(IRECTp1 l, IRECTp1 t, IRECTp1 r, IRECTp1 b)
{
    IRECTResize layout;
    layout.L = l;
    layout.T = t;
    layout.R = r;
    layout.B = b;
    layout.selector = IRECTResize::kSecondForm;
    return layout;
}

} // namespace

TEST(IResize, ScaledLayoutTruncatesEachValueOnItsOwn)
{
    const IRECTResize layout = IRECTResize::Scaled(10, 20, 30, 40);
    EXPECT_EQ(Resolve(layout, 1.0), IRECT(10, 20, 40, 60));
    EXPECT_EQ(Resolve(layout, 1.5), IRECT(15, 30, 60, 90));
    // Position and size are truncated before they are added: x is int(7.5) = 7 and the width
    // int(22.5) = 22, so the right edge is 29. Scaling the edge 40 directly would give 30.
    EXPECT_EQ(Resolve(layout, 0.75), IRECT(7, 15, 29, 45));
}

TEST(IResize, ModesOfTheFirstForm)
{
    IRECTResize layout;
    layout.x = {10, kRectModeOffsetX};
    layout.y = {20, kRectModeOffsetY};
    layout.w = {30, kRectModeFixed};
    layout.h = {40, kRectModeScaled};
    // x = int((10 + 836) * 0.5), y = int((20 + 740) * 0.5); the width stands as it is.
    EXPECT_EQ(Resolve(layout, 0.5, 836, 740), IRECT(423, 380, 453, 400));
    // A mode that offsets the other axis leaves the value as it stands.
    layout.x.mode = kRectModeOffsetY;
    // The width stays 30 and the height is int(40 * 0.5) = 20, which puts the corner at 10 + 30
    // and 20 + 20.
    layout.y.mode = kRectModeOffsetX;
    EXPECT_EQ(Resolve(layout, 0.5, 836, 740), IRECT(10, 20, 40, 40));
}

TEST(IResize, SecondFormAndUnknownSelectors)
{
    const IRECTResize layout =
        Edges({10, kRectModeScaled}, {20, kRectModeOffsetY}, {31, kRectModeFixed}, {41, kRectModeScaled});
    // Each edge is resolved alone: the top is int((20 + 100) * 1.5) = 180 and the bottom int(41 *
    // 1.5) = 61. Edges that end up in reverse order are not swapped.
    EXPECT_EQ(Resolve(layout, 1.5, 0, 100), IRECT(15, 180, 31, 61));
    IRECTResize other = IRECTResize::Scaled(10, 20, 30, 40);
    // A selector that names neither form resolves to the default rectangle.
    other.selector = 2;
    EXPECT_EQ(Resolve(other, 1.5), IRECT());
}

TEST(IResize, ScaleRectSpecUsesTheControlsOwnFormAndFactors)
{
    IResize resize(IRECTResize::Scaled(0, 0, 100, 20));
    resize.SetScale(1.25, 1.25);
    // The spec is read as position and size: 8 * 1.25 = 10 and 20 * 1.25 = 25, so the far edges
    // are 10 + 25 = 35.
    EXPECT_EQ(resize.ScaleRectSpec(IRECTResize::Scaled(8, 8, 20, 20)), IRECT(10, 10, 35, 35));
    IResize edges(Edges({}, {}, {}, {}));
    edges.SetScale(2.0, 2.0);
    EXPECT_EQ(edges.ScaleRectSpec(Edges({1, kRectModeScaled}, {2, kRectModeScaled}, {3, kRectModeScaled},
                                        {4, kRectModeScaled})),
              IRECT(2, 4, 6, 8));
}
