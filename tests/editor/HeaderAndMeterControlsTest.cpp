// The header, routing column and meter section as built, against the editor's layout written out
// control by control; and the display rules these controls follow.
#include <string>
#include <vector>

#include "tests/editor/ExpectedControl.h"

namespace editortest {
namespace {

// clang-format off
std::vector<ExpectedControl> HeaderRows()
{
    // Each row leaves its twin index at -1 and so stands for one control. With no file named, a
    // place without a width takes one frame's size from the image table: image 103 at (0, 0) must
    // span (0, 0)-(836, 740). A row whose image is 0 has no such entry and therefore has to spell
    // out its size.
    std::vector<ExpectedControl> rows = {
        {{1}, "IBackgroundControl", {0, 0}, {-1}, nullptr, 0, 103, ""},
        {{2}, "IBackgroundControl", {0, 0}, {-1}, nullptr, 0, 161, ""},
        {{3}, "IBackgroundControl", {0, 0}, {-1}, nullptr, 0, 162, ""},
        {{4}, "IBackgroundControl", {0, 0}, {-1}, nullptr, 0, 163, ""},
        {{5}, "IExtPresetMenuNew1", {291, 5, 265, 23}, {-1}, nullptr, 0, 140, "Preset menu"},
        {{6}, "IMyPopupMenu", {156, 5}, {263}, nullptr, 0, 164, "Change theme"},
        {{7}, "IMyHelpMenuTTScaleOS", {0, 0, 144, 32}, {-1}, nullptr, 0, 0, "Info"},
        {{8}, "IRadioButtonsControl_2", {596, 257, 52, 64}, {0}, nullptr, 0, 131, "Oversampling off/2x/4x"},
        {{9}, "ISwitchControl_Ext", {667, 277}, {2}, nullptr, 0, 108, "Bypass off/on"},
        {{10}, "IMyPopupMenu", {746, 41}, {3}, nullptr, 0, 101, "Parloud Lite perceptual loudness matching: off/fast/slow"},
        {{11}, "IFaderControlText1", {512, 366, 40, 379}, {7}, nullptr, 0, 114, "Input volume left"},
        {{12}, "IFaderControlText1", {562, 366, 40, 379}, {8}, nullptr, 0, 114, "Input volume right"},
        {{13}, "IFaderControlText1", {612, 366, 40, 379}, {10}, nullptr, 0, 114, "Ouput volume left"},
        {{14}, "IFaderControlText1", {662, 366, 40, 379}, {11}, nullptr, 0, 114, "Ouput volume right"},
        {{15}, "ISwitchControl_Ext", {513, 335}, {5}, nullptr, 0, 139, "Input left phase invert off/on"},
        {{16}, "ISwitchControl_Ext", {594, 335}, {6}, nullptr, 0, 139, "Input right phase invert off/on"},
        {{17}, "ISwitchControl_Ext", {557, 364}, {9}, nullptr, 0, 127, "Link input left/right"},
        {{18}, "ISwitchControl_Ext", {657, 364}, {12}, nullptr, 0, 127, "Link output left/right"},
        {{19}, "ISwitchControl_Ext", {607, 364}, {13}, nullptr, 0, 127, "Link output to input"},
    };
    // Three controls per routing position, 40 units apart, but numbered by column: menus 20 to 32,
    // on/off buttons 33 to 45, solo buttons 46 to 58. The rows are pushed by position instead,
    // which does no harm because each is looked up by its own index. Only the menus carry a
    // parameter, 25 to 37.
    for (int k = 0; k < 13; ++k) {
        rows.push_back({{20 + k}, "IMyPopupRoutingMenuOstrel", {740, 167 + 40 * k}, {25 + k}, nullptr, 0, 143, "Routing pos " + std::to_string(k + 1) + ", click to change module"});
        rows.push_back({{33 + k}, "IClickControl1", {793, 169 + 40 * k}, {-1}, nullptr, 0, 144, "Module off/on, left click to activate, right click to show"});
        rows.push_back({{46 + k}, "IClickControl1", {809, 169 + 40 * k}, {-1}, nullptr, 0, 165, "Module solo"});
    }
    // Index and parameter both carry on after the thirteen positions: 46 + 13 = 59 and 25 + 13 =
    // 38.
    rows.push_back({{59}, "ISwitchControl_Ext", {46, 52}, {38}, nullptr, 0, 113, "Filter display mode, click to change"});
    return rows;
}

// The meter section, counted from its first control (326 in the full editor).
std::vector<ExpectedControl> MeterRows()
{
    // Indices here are relative, and the caller supplies the offset. The five calibration knobs
    // lie on one spot and differ in parameter, 18 to 22; the meter mode decides which one is
    // visible. Their order, VU first and PEAK last, is the reverse of the mode values, where PEAK
    // is 0 and VU is 4.
    std::vector<ExpectedControl> rows = {
        {{0}, "IRadioButtonsControl_3", {362, 182, 117, 46}, {16}, nullptr, 0, 107, "Meter display mode IN/GR/OUT"},
        {{1}, "IKnobMultiControlText_New", {487, 199}, {18}, nullptr, 0, 122, "VU calibration"},
        {{2}, "IKnobMultiControlText_New", {487, 199}, {19}, nullptr, 0, 122, "EBU SL calibration"},
        {{3}, "IKnobMultiControlText_New", {487, 199}, {20}, nullptr, 0, 122, "EBU ML calibration"},
        {{4}, "IKnobMultiControlText_New", {487, 199}, {21}, nullptr, 0, 122, "RMS calibration"},
        {{5}, "IKnobMultiControlText_New", {487, 199}, {22}, nullptr, 0, 122, "PEAK calibration"},
    };
    for (int m = 0; m < 2; ++m) {
        // Each meter takes twelve controls after the six above, so the blocks start at 6 and 18.
        // Only X differs between them; every other coordinate is an offset from it or fixed.
        const int X = m == 0 ? 290 : 508, at = 6 + 12 * m;
        // The order inside the block matters: the nine controls recorded in the map come first,
        // then the click area and the mode chooser. Both meters' choosers carry the same
        // parameter, 17, so a single mode serves left and right.
        const std::vector<ExpectedControl> meter = {
            {{at + 0}, "IBitmapControlExt", {X, 53}, {-1}, nullptr, 0, 155, ""},
            {{at + 1}, "IBitmapControlExt", {X, 53}, {-1}, nullptr, 0, 160, ""},
            {{at + 2}, "ITextControlExt", {X + 18, 140, 36, 12}, {-1}, nullptr, 0, 0, ""},
            {{at + 3}, "ITextControlExt", {X + 90, 142, 16, 12}, {-1}, nullptr, 0, 0, ""},
            {{at + 4}, "ITextControlExt", {X + 87, 128, 24, 12}, {-1}, nullptr, 0, 0, ""},
            {{at + 5}, "ITextControlExt", {X + 138, 140, 36, 12}, {-1}, nullptr, 0, 0, ""},
            {{at + 6}, "IBitmapControlExt", {X + 166, 71}, {-1}, nullptr, 0, 157, ""},
            {{at + 7}, "IBitmapControlExt", {X, 53}, {-1}, nullptr, 0, 159, ""},
            {{at + 8}, "IBitmapControlExt", {X, 53}, {-1}, nullptr, 0, 158, ""},
            {{at + 9}, "IBitmapControlExt", {X, 53}, {-1}, nullptr, 0, 156, ""},
            {{at + 10}, "IInvisibleClickControl", {X, 53, 210, 124}, {-1}, nullptr, 0, 0, ""},
            {{at + 11}, "IMyPopupMenuEmpty", {X + 87, 128, 24, 16}, {17}, nullptr, 0, 0, "Meter Mode PEAK/RMS/EBU ML/EBU SL/VU"},
        };
        rows.insert(rows.end(), meter.begin(), meter.end());
    }
    // The tail starts at 30, after the six leading controls and two blocks of twelve: 6 + 2 * 12.
    const std::vector<ExpectedControl> tail = {
        {{30}, "IRadioButtonsControl_5", {575, 182, 115, 44}, {23}, nullptr, 0, 129, "Monitor mode: stereo/left/right/mid/side"},
        {{31}, "ISwitchControl_Ext", {534, 204}, {24}, nullptr, 0, 130, "Monitor inplace/center"},
        {{32}, "ISwitchControl_Ext", {507, 245}, {14}, nullptr, 0, 106, "Clip off/on"},
        {{33}, "IKnobMultiControlText_New", {512, 271}, {15}, nullptr, 0, 126, "Clip ceiling"},
        {{34}, "IBitmapControlExt", {558, 282}, {-1}, nullptr, 0, 110, "Clip LED"},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}
// clang-format on

class HeaderAndMeterControls : public ControlTableTest {
protected:
    // The meter section starts right after the module display chooser, the last panel control.
    int MeterStart() const { return Map().Meters[0].BaseImage - 6; }
};

TEST_F(HeaderAndMeterControls, HeaderAndRoutingColumnAsLaidOut)
{
    // No offset is passed, so the rows' indices are the real ones. Control 0 has no row and is not
    // checked.
    ExpectRows(HeaderRows());
    // The thirteenth position sits lowest.
    EXPECT_EQ(Control(32)->GetRECT().T, 647);
    // With k = 12 the on/off button is at 169 + 480 = 649, two units below its menu at 167 + 480 =
    // 647.
    EXPECT_EQ(Control(45)->GetRECT().T, 649);
}

TEST_F(HeaderAndMeterControls, MeterSectionAsLaidOutAndRecorded)
{
    // Taken from the map instead of a fixed number, so controls added to the panels before this
    // section shift the expectations along with it.
    const int first = MeterStart();
    ExpectRows(MeterRows(), first);
    // The right meter's reference text.
    EXPECT_EQ(Control(first + 21)->GetRECT(), IRECT(598, 142, 614, 154));
    const auto& left = Map().Meters[0];
    const auto& right = Map().Meters[1];
    // These fields must be listed in the order the controls were created, because the loop below
    // expects the k-th one at a running index. The right meter's list has to follow the same
    // order.
    const int leftFields[] = {left.BaseImage, left.BypassImage, left.HeldText,
                              left.RefText,   left.ModeText,    left.PeakText,
                              left.OverLamp,  left.HeldNeedle,  left.MeterNeedle};
    const int rightFields[] = {right.BaseImage, right.BypassImage, right.HeldText,
                               right.RefText,   right.ModeText,    right.PeakText,
                               right.OverLamp,  right.HeldNeedle,  right.MeterNeedle};
    // Nine of the twelve controls in a block are recorded. The last, k = 8, is the needle: first +
    // 14 on the left and first + 26 on the right.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(leftFields[k], first + 6 + k) << k;
        EXPECT_EQ(rightFields[k], first + 18 + k) << k;
    }
    EXPECT_EQ(Map().ClipLed, first + 34);
    // Comparing with the last index also catches a control appended after the label, which the
    // rows would not notice.
    EXPECT_EQ(first + 35, gui->NControls() - 1) << "the version label follows the clip LED";
    // Before any audio both meters show their first texts and rest at frame 1.
    EXPECT_STREQ(Control(left.ModeText)->DisplayedText(), "PEAK");
    EXPECT_STREQ(Control(right.RefText)->DisplayedText(), "-18.0");
    EXPECT_STREQ(Control(left.HeldText)->DisplayedText(), "-144.0");
    EXPECT_EQ(Control(left.MeterNeedle)->DisplayedFrame(), 1);
}

// Splits the four backgrounds around the theme to keep: with keepOnly set it returns that one's
// index, otherwise the other three. For keep = 3 and keepOnly false, t = 0, 1 and 2 pass because
// both comparisons are false.
std::vector<int> Themes(const EditorControlMap& m, int keep, bool keepOnly)
{
    std::vector<int> out;
    for (int t = 0; t < 4; ++t)
        if ((t == keep) == keepOnly)
            out.push_back(m.ThemeBackgrounds[t]);
    return out;
}

TEST_F(HeaderAndMeterControls, DisplayRulesOfHeaderAndMeters)
{
    const int s = MeterStart();
    // The same offsets as in the meter rows: the knobs are rows 1 to 5, and each chooser is the
    // twelfth control of its block, 6 + 11 and 18 + 11.
    const int vu = s + 1, ebuSL = s + 2, ebuML = s + 3, rms = s + 4, peak = s + 5;
    const int leftChooser = s + 17, rightChooser = s + 29;
    const auto& m = Map();
    // Settings are applied in the order given. A control named in neither list is not checked for
    // that case, so a row states just what its settings are meant to decide.
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> settings;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // Some rows set two parameters to test precedence or leftovers. The output display shows the
    // choosers, yet bypass must still hide them; amber after red must hide the red background
    // again. The indices are copied here, before the loop rebuilds the editor, so every rebuild
    // has to number its controls alike.
    const Case cases[] = {
        // "Meter Mode" starts at "VU".
        {"defaults",
         {},
         {m.ThemeBackgrounds[0], m.Meters[0].BaseImage, m.Meters[1].BaseImage, vu, leftChooser, rightChooser},
         {m.ThemeBackgrounds[1], m.ThemeBackgrounds[2], m.ThemeBackgrounds[3], m.Meters[0].BypassImage,
          m.Meters[1].BypassImage, peak, ebuSL, ebuML, rms}},
        {"PEAK", {{kMeter_mode, 0}}, {peak}, {vu, ebuSL, ebuML, rms}},
        {"red theme", {{kTheme, 3}}, Themes(m, 3, true), Themes(m, 3, false)},
        {"amber after red", {{kTheme, 3}, {kTheme, 1}}, Themes(m, 1, true), Themes(m, 1, false)},
        {"bypass",
         {{kBypass_offon, 1}},
         {m.Meters[0].BypassImage, m.Meters[1].BypassImage},
         {m.Meters[0].BaseImage, m.Meters[1].BaseImage, leftChooser, rightChooser}},
        {"bypass in output display",
         {{kMeter_DisplayMode, 2}, {kBypass_offon, 1}},
         {},
         {leftChooser, rightChooser}},
        {"output display", {{kMeter_DisplayMode, 2}}, {leftChooser, rightChooser}, {}},
        {"gain reduction display",
         {{kMeter_mode, 1}, {kMeter_DisplayMode, 1}},
         {rms},
         {leftChooser, rightChooser, peak}},
        {"EBU SL", {{kMeter_mode, 3}}, {ebuSL}, {vu, ebuML, rms, peak}},
        {"VU", {{kMeter_mode, 4}}, {vu}, {ebuSL, ebuML, rms, peak}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand so that each case starts from the defaults; otherwise the
        // bypass case would leave bypass on for those after it. Tearing down first keeps the calls
        // paired with the framework's own SetUp before the test and TearDown after it.
        TearDown();
        SetUp();
        for (const auto& [param, value] : c.settings)
            Host(param, value);
        for (const int i : c.shown)
            EXPECT_FALSE(Control(i)->IsHidden()) << i;
        for (const int i : c.hidden)
            EXPECT_TRUE(Control(i)->IsHidden()) << i;
        // The rules give the same result however often they run.
        std::vector<bool> before;
        // Records every control, not just those the case lists, so a side effect elsewhere shows
        // up too.
        for (int i = 0; i < gui->NControls(); ++i)
            before.push_back(Control(i)->IsHidden());
        // No parameter changes between the two passes, so a difference can only come from a rule
        // that depends on what is already hidden, such as one that toggles.
        Show();
        for (int i = 0; i < gui->NControls(); ++i)
            EXPECT_EQ(Control(i)->IsHidden(), before[i]) << i;
    }
}

} // namespace
} // namespace editortest
