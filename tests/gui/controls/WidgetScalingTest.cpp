// Every control of the widget set at the GUI scales the editor offers: the drawn image fills the
// control's rectangle exactly, first frame at the top-left corner, last frame at the bottom-right.
#include <gtest/gtest.h>

#include "gui/controls/IBitmapControlExt.h"
#include "gui/controls/IFaderControlText1.h"
#include "gui/controls/IKnobMultiControlText_New.h"
#include "gui/controls/IMyPopupMenu.h"
#include "gui/controls/IRadioButtonsControl.h"
#include "gui/controls/ITextControlExt.h"
#include "tests/gui/controls/WidgetFixture.h"

using namespace widgets;

namespace {

// Rescales a set of controls through five GUI scales and checks to the pixel that each image
// covers its control's rectangle. Placed pairs a control with its design rectangle and frame
// count, At computes the rectangle expected at a scale, and ExpectFills compares it with the real
// one and samples corner pixels after drawing. The fader is checked apart from the rest, because
// its image is a handle that moves inside a larger control.
class WidgetScaling : public Widgets {
protected:
    struct Placed {
        IControl* control;
        IRECT design;
        int frames;
    };
    // The rectangle a design rectangle has at scale s: each edge scaled and truncated.
    static IRECT At(const IRECT& r, double s)
    {
        // Position and size are truncated separately. The bar at (20, 40), 10 by 30, lands at 0.75
        // on (15, 30) with size 7 by 22, so it ends at (22, 52).
        const int x = static_cast<int>(r.L * s), y = static_cast<int>(r.T * s);
        return IRECT(x, y, x + static_cast<int>(r.W() * s), y + static_cast<int>(r.H() * s));
    }
    void ExpectFills(const Placed& p, double s)
    {
        const IRECT r = p.control->GetRECT();
        EXPECT_EQ(r, At(p.design, s)) << "scale " << s;
        p.control->ApplyParamValue(0.0);
        DrawAll();
        // The qualified name is needed because the At above hides the fixture's pixel reader of
        // the same name.
        EXPECT_EQ(Widgets::At(r.L, r.T), FrameColor(1)) << "scale " << s << " at " << r.L << "," << r.T;
        p.control->ApplyParamValue(1.0);
        DrawAll();
        // Right and bottom edges are exclusive: the last pixel is at R - 1, B - 1, and the pixels
        // at R and B must already show something else.
        EXPECT_EQ(Widgets::At(r.R - 1, r.B - 1), FrameColor(p.frames)) << "scale " << s;
        EXPECT_NE(Widgets::At(r.R, r.B - 1), FrameColor(p.frames)) << "scale " << s << ": image wider";
        EXPECT_NE(Widgets::At(r.R - 1, r.B), FrameColor(p.frames)) << "scale " << s << ": image taller";
    }
};

TEST_F(WidgetScaling, ImagesFillTheirRectanglesToThePixel)
{
    IBitmapRef bar = Image(kBar31, 31), sw = Image(kSwitch2, 2), knob = Image(kKnob40, 101),
               chooser = Image(kChooser6, 6), route = Image(kRoute13, 13), fader = Image(kFader, 1);
    IText style(12);
    IColor box(255, 36, 36, 36);
    // The controls stand apart from one another, so the pixel just outside one shows the black
    // panel and not a neighbour's image.
    std::vector<Placed> placed = {
        {Add(new IBitmapControlExt(&plug, 20, 40, &bar)), IRECT(20, 40, 30, 70), 31},
        {Add(new ISwitchControl_Ext(&plug, 60, 40, kSwitch, &sw)), IRECT(60, 40, 80, 50), 2},
        {Add(new IKnobMultiControlText_New(&plug, 100, 40, kGain, &knob, &style, &box, false, 0, 8.0)),
         IRECT(100, 40, 140, 80), 101},
        {Add(new IMyPopupMenu(&plug, 160, 40, kChoice, &chooser, true, false, false)),
         IRECT(160, 40, 190, 50), 6},
        {Add(new IMyPopupRoutingMenuOstrel(&plug, 200, 40, kChoice, 267, &route, true, false, true)),
         IRECT(200, 40, 230, 50), 13},
    };
    auto* volume = Add(new IFaderControlText1(&plug, 300, 100, 379, 366, kVolume, &fader, &style,
                                              IRECT(300, 454, 356, 467), box, true, false));
    for (double s : {0.5, 0.75, 1.25, 1.75, 2.0}) {
        // Has to come before the checks of each round, since it remakes the scaled images and
        // moves the controls.
        Scale(s);
        for (const Placed& p : placed)
            ExpectFills(p, s);
        volume->ApplyParamValue(1.0);
        DrawAll();
        const IRECT handle = volume->HandleRect();
        // At value 1 the handle is at the top of its travel, so its top is the fader's own, 100 *
        // s. The 30 by 30 handle is truncated by size: at 1.25 it is 37 pixels wide.
        EXPECT_EQ(handle, IRECT(static_cast<int>(300 * s), static_cast<int>(100 * s),
                                static_cast<int>(300 * s) + static_cast<int>(30 * s),
                                static_cast<int>(100 * s) + static_cast<int>(30 * s)))
            << s;
        // The travel loses its fraction as well: 366 * 0.75 = 274.5 gives 274.
        EXPECT_EQ(volume->Travel(), static_cast<int>(366 * s));
        EXPECT_EQ(Widgets::At(handle.R - 1, handle.B - 1), FrameColor(1)) << s;
        EXPECT_NE(Widgets::At(handle.R, handle.B - 1), FrameColor(1)) << s;
    }
}

} // namespace
