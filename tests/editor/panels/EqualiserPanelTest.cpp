// The equaliser panel as built: every control against the panel's layout, which equaliser shows,
// the twin knobs that share one place, and the groups across a rescale.
#include <vector>

#include "tests/editor/panels/PanelFixture.h"

namespace editortest {
namespace {

constexpr const char* kSwitch = "ISwitchControl_Ext";
constexpr const char* kKnob = "IKnobMultiControlText_New";
constexpr const char* kPopup = "IMyPopupMenu";

// clang-format off
const ExpectedControl kEqualiserRows[] = {
    {{60, 61}, kSwitch, {17, 55}, {40, 76}, "button_onoff.png", 2, 106, "Filter1 toggle all off/on", 0, 0, {}, "Filter2 toggle all off/on"},
    {{62, 63}, kSwitch, {104, 49}, {42, 78}, "button_solo.png", 2, 152, "Filter solo"},
    {{64, 65}, kPopup, {180, 56}, {41, 77}, "drop_chmode.png", 5, 109, "Filter stereo placement: stereo/left/right/mid/side"},
    {{66, 67}, kSwitch, {240, 100}, {49, 85}, "button_onoff.png", 2, 106, "HF off/on"},
    {{68, 69}, kSwitch, {74, 101}, {50, 86}, "button_HF.png", 2, 104, "HF filter type shelf/bell"},
    {{70, 71}, kKnob, {23, 124}, {51, 87}, "knob_med_red.png", 101, 121, "HF frequency", 13},
    {{72, 73}, kKnob, {101, 111}, {52, 88}, "knob_large_grey.png", 101, 118, "HF gain", 13},
    {{74, 75}, kKnob, {192, 124}, {53, 89}, "knob_med_black.png", 101, 119, "HF Q", 13},
    {{76, 77}, kSwitch, {10, 114}, {54, 90}, "button_solo_EQ.png", 2, 166, "HF Monitor"},
    {{78, 79}, kSwitch, {240, 519}, {70, 106}, "button_onoff.png", 2, 106, "LF off/on"},
    {{80, 81}, kSwitch, {74, 521}, {71, 107}, "button_LF.png", 2, 105, "LF filter type shelf/bell"},
    {{82, 83}, kKnob, {23, 544}, {72, 108}, "knob_med_red.png", 101, 121, "LF frequency", 13},
    {{84, 85}, kKnob, {101, 531}, {73, 109}, "knob_large_grey.png", 101, 118, "LF gain", 13},
    {{86, 87}, kKnob, {192, 544}, {74, 110}, "knob_med_black.png", 101, 119, "LF Q", 13},
    {{88, 89}, kSwitch, {10, 534}, {75, 111}, "button_solo_EQ.png", 2, 166, "LF Monitor"},
    {{90, 91}, kSwitch, {240, 205}, {55, 91}, "button_onoff.png", 2, 106, "HMF off/on"},
    {{92, 93}, kKnob, {23, 229}, {56, 92}, "knob_med_red.png", 101, 121, "HMF frequency", 13},
    {{94, 95}, kKnob, {101, 216}, {57, 93}, "knob_large_grey.png", 101, 118, "HMF gain", 13},
    {{96, 97}, kKnob, {192, 229}, {58, 94}, "knob_med_black.png", 101, 119, "HMF Q", 13},
    {{98, 99}, kSwitch, {10, 219}, {59, 95}, "button_solo_EQ.png", 2, 166, "HMF Monitor"},
    {{100, 101}, kSwitch, {240, 310}, {60, 96}, "button_onoff.png", 2, 106, "MF off/on"},
    {{102, 103}, kKnob, {23, 334}, {61, 97}, "knob_med_red.png", 101, 121, "MF frequency", 13},
    {{104, 105}, kKnob, {101, 321}, {62, 98}, "knob_large_grey.png", 101, 118, "MF gain", 13},
    {{106, 107}, kKnob, {192, 334}, {63, 99}, "knob_med_black.png", 101, 119, "MF Q", 13},
    {{108, 109}, kSwitch, {10, 324}, {64, 100}, "button_solo_EQ.png", 2, 166, "MF Monitor"},
    {{110, 111}, kSwitch, {240, 415}, {65, 101}, "button_onoff.png", 2, 106, "LMF off/on"},
    {{112, 113}, kKnob, {23, 439}, {66, 102}, "knob_med_red.png", 101, 121, "LMF frequency", 13},
    {{114, 115}, kKnob, {101, 426}, {67, 103}, "knob_large_grey.png", 101, 118, "LMF gain", 13},
    {{116, 117}, kKnob, {192, 439}, {68, 104}, "knob_med_black.png", 101, 119, "LMF Q", 13},
    {{118, 119}, kSwitch, {10, 429}, {69, 105}, "button_solo_EQ.png", 2, 166, "LMF Monitor"},
    {{120, 121}, kSwitch, {13, 697}, {43, 79}, "button_onoff.png", 2, 106, "LC off/on"},
    {{122, 123}, kKnob, {55, 652}, {44, 80}, "knob_med_blue.png", 101, 120, "LC frequency", 13},
    {{124, 125}, kPopup, {15, 628}, {45, 81}, "drop_slopes.png", 6, 151, "LC Slope 6/12/16/24/36/48dB"},
    {{126, 127}, kSwitch, {240, 697}, {46, 82}, "button_onoff.png", 2, 106, "HC off/on"},
    {{128, 129}, kKnob, {159, 652}, {47, 83}, "knob_med_blue.png", 101, 120, "HC frequency", 13},
    {{130, 131}, kPopup, {233, 628}, {48, 84}, "drop_slopes.png", 6, 151, "HC Slope 6/12/16/24/36/48dB"},
    {{132}, kSwitch, {292, 193}, {262}, "button_switch.png", 2, 153, "Analoge noise off/on"},
    {{133}, kPopup, {307, 257}, {39}, "drop_multi.png", 9, 128, "Module display mode, click to change"},
};
// clang-format on

constexpr int kFirstEqControl = 60;
// The range is inclusive: 60 to 131 are 72 controls, or 36 twin pairs, with the first equaliser on
// the even numbers and the second on the odd ones. The loops below rely on it starting with a
// first twin and ending with a second.
constexpr int kLastEqControl = 131;
// This switch and the module chooser are single rows without a twin, so they belong to neither
// equaliser's range and are checked by number.
constexpr int kNoiseSwitch = 132;
constexpr int kModuleDisplay = 133;

// SetUp runs before each test body and lays the panel out at 100 % again, so the 150 % of the
// rescale test does not carry over into another test.
class EqualiserPanel : public PanelTest {};

TEST_F(EqualiserPanel, ControlsFollowTheLayout)
{
    ExpectRows(kEqualiserRows);
}

TEST_F(EqualiserPanel, EachGroupHoldsItsEqualisersControlsInOrder)
{
    std::vector<int> eq1, eq2;
    // Stepping by two visits the first twin of each pair and i + 1 is its partner, so the last
    // pass adds 130 and 131. The vectors are compared element by element, so a control that is
    // missing, added or out of order in a group fails.
    for (int i = kFirstEqControl; i <= kLastEqControl; i += 2) {
        eq1.push_back(i);
        eq2.push_back(i + 1);
    }
    EXPECT_EQ(Group(kModEQ1), eq1);
    EXPECT_EQ(Group(kModEQ2), eq2);
    // The count is written out because the expected lists come from the two constants: if those
    // and the groups shrank together, the comparisons above would still pass.
    EXPECT_EQ(eq1.size(), 36u);
}

TEST_F(EqualiserPanel, DisplayModeShowsOneEqualiserAndNeverHidesNoiseAndModuleChooser)
{
    // Mode 1 runs after mode 0 on the same panel, so the second pass also shows that the controls
    // just visible get hidden and their twins come back.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        Host(kEQ_DisplayMode, mode);
        for (int i = kFirstEqControl; i <= kLastEqControl; ++i) {
            const bool firstEq = (i - kFirstEqControl) % 2 == 0;
            // A control is hidden when its equaliser is not the chosen one. In mode 0, control 60
            // gives true != true, so it is visible, and 61 gives false != true, so it is hidden;
            // mode 1 swaps the two.
            EXPECT_EQ(Control(i)->IsHidden(), firstEq != (mode == 0)) << i;
        }
        EXPECT_FALSE(Control(kNoiseSwitch)->IsHidden());
        EXPECT_FALSE(Control(kModuleDisplay)->IsHidden());
    }
}

TEST_F(EqualiserPanel, DraggingTheVisibleHfGainKnobChangesTheSecondEqualisersGainOnly)
{
    // With the second equaliser showing, control 72 is hidden and 73 is the one that should take a
    // press at their common place.
    Host(kEQ_DisplayMode, 1);
    // Turning a band's knob switches the band and its equaliser on; have them on already.
    Host(kAllEQ1_offon, 1);
    // This has to come before the values are recorded, or the switches turned on by the drag would
    // count as unwanted changes below.
    Host(kFilter1HF_offon, 1);
    std::vector<double> before;
    // The loop records every parameter, not just the two gains, so that a side effect anywhere in
    // the plug-in is found.
    for (int i = 0; i < plug->NParams(); ++i)
        before.push_back(plug->GetParam(i)->CurrentNormalized());

    // The two HF gain knobs both lie at (101, 111).
    const IRECT knob = Control(73)->GetRECT();
    // The drag proves that the visible twin was picked only if both knobs cover the same
    // rectangle, so the test stops here if they do not.
    ASSERT_EQ(Control(72)->GetRECT(), knob);
    const int x = (knob.L + knob.R) / 2, y = (knob.T + knob.B) / 2;
    const IMouseMod left(true);
    gui->OnMouseDown(x, y, &left);
    // Screen y grows downwards, so y - 20 is an upward drag, which should raise the gain. The
    // release is at the same point and adds no further movement.
    gui->OnMouseDrag(x, y - 20, &left);
    gui->OnMouseUp(x, y - 20, &left);

    // The other parameters are compared without tolerance, since an untouched value must be
    // exactly the recorded one. The first equaliser's HF gain, parameter 52 in the table, is among
    // them.
    for (int i = 0; i < plug->NParams(); ++i) {
        if (i == kFilter1HF_gain)
            EXPECT_GT(plug->GetParam(i)->CurrentNormalized(), before[i]);
        else
            EXPECT_EQ(plug->GetParam(i)->CurrentNormalized(), before[i]) << "parameter " << i;
    }
    // This ties the name to the table at compile time: the HF gain row pairs controls 72 and 73
    // with parameters 52 and 88, so the control dragged here is the one bound to 88.
    static_assert(kFilter1HF_gain == 88);
}

TEST_F(EqualiserPanel, GuiScaleChangeKeepsTheGroupsAndTheSingleControls)
{
    // The lists are copied before the rescale, so the comparison is with the old contents and not
    // with whatever the groups hold afterwards.
    const std::vector<int> eq1 = Group(kModEQ1), eq2 = Group(kModEQ2);
    RescaleTo150();
    EXPECT_EQ(Group(kModEQ1), eq1);
    EXPECT_EQ(Group(kModEQ2), eq2);
    // The two single controls are in neither list, so their parameters show that their numbers
    // still lead to the same controls after the rescale.
    EXPECT_EQ(Control(kNoiseSwitch)->ParamIdx(), kAnalog_offon);
    EXPECT_EQ(Control(kModuleDisplay)->ParamIdx(), kModule_DisplayMode);
    // 307 x 1.5 is 460.5, and the expected left edge drops the half pixel.
    EXPECT_EQ(Control(kModuleDisplay)->GetRECT().L, 460); // 307 at 150 %
}

} // namespace
} // namespace editortest
