// The compressor and gate panels as built: every control against the panels' layout, the groups,
// link switches and gain bars they record, and which instance shows.
#include <vector>

#include "tests/editor/panels/PanelFixture.h"

namespace editortest {
namespace {

// Two tables give the expected compressor and gate controls, and the tests compare the built
// editor with them row by row, then check the groups, link switches and gain bars recorded in the
// index map. Both instances of a module lie at the same places, so the module display mode decides
// which one is seen, and the tests that need a certain instance set it through Host first. Control
// indices are literal: a control added, removed or moved earlier in the build shifts the numbers
// in the tables, in kGroups and in the test bodies together.
constexpr const char* kSwitch = "ISwitchControl_Ext";
constexpr const char* kKnob = "IKnobMultiControlText_New";
constexpr const char* kPopup = "IMyPopupMenu";
constexpr const char* kImage = "IBitmapControlExt";
constexpr int kBig = 13;   // KnobValueText
constexpr int kSmall = 12; // SmallKnobValueText

// clang-format off
const ExpectedControl kCompressorRows[] = {
    {{134, 135}, kSwitch, {279, 260}, {112, 133}, "button_onoff.png", 2, 106, "Comp off/on"},
    {{136, 137}, kSwitch, {379, 253}, {114, 135}, "button_solo.png", 2, 152, "Comp solo"},
    {{138, 139}, kPopup, {419, 265}, {113, 134}, "drop_chmode.png", 5, 109, "Comp stereo placement: stereo/left/right/mid/side"},
    {{140, 141}, kImage, {268, 305}, {-1, -1}, "overlay_SC.png", 1, 136, ""},
    {{142, 143}, kSwitch, {444, 316}, {116, 136}, "button_SC_INT_EXT.png", 2, 149, "Comp SC mode: internal/external"},
    {{144, 145}, kSwitch, {444, 340}, {117, 137}, "button_SC_mon.png", 2, 150, "Comp SC monitor off/on"},
    {{146, 147}, kSwitch, {322, 307}, {118, 138}, "button_SC_LC.png", 2, 148, "Comp LC off/on"},
    {{148, 149}, kPopup, {283, 336}, {119, 139}, "drop_slopes.png", 6, 147, "Comp LC Slope 6/12/16/24/36/48dB"},
    {{150, 151}, kKnob, {311, 319}, {120, 140}, "knob_small_black.png", 101, 123, "Comp LC frequency", kSmall},
    {{152, 153}, kSwitch, {377, 307}, {121, 141}, "button_SC_HC.png", 2, 146, "Comp HC off/on"},
    {{154, 155}, kPopup, {415, 336}, {122, 142}, "drop_slopes.png", 6, 147, "Comp HC Slope 6/12/16/24/36/48dB"},
    {{156, 157}, kKnob, {365, 319}, {123, 143}, "knob_small_black.png", 101, 123, "Comp HC frequency", kSmall},
    {{158, 159}, kSwitch, {350, 306}, {124, 144}, "button_link.png", 2, 127, "Comp Link LC/HC"},
    {{160, 161}, kImage, {268, 369}, {-1, -1}, "overlay_compressor.png", 1, 132, ""},
    {{162, 163}, kSwitch, {280, 283}, {115, 115}, "button_link.png", 2, 127, "Comp1/Comp2 link"},
    {{164, 165}, kSwitch, {466, 560}, {130, 150}, "button_autorelease.png", 2, 102, "Comp autorelease off/on"},
    {{166, 167}, kPopup, {422, 394}, {125, 145}, "drop_comp_type.png", 3, 111, "Comp type: VCA/FET/OPTO"},
    {{168, 169}, kKnob, {294, 420}, {126, 146}, "knob_large_grey.png", 101, 118, "Comp threshold", kBig},
    {{170, 171}, kKnob, {310, 546}, {127, 147}, "knob_med_black.png", 101, 119, "Comp attack", kBig},
    {{172, 173}, kKnob, {402, 546}, {128, 148}, "knob_med_black.png", 101, 119, "Comp release", kBig},
    {{174, 175}, kKnob, {419, 445}, {129, 149}, "knob_med_red.png", 101, 121, "Comp ratio", kBig},
    {{176, 177}, kKnob, {402, 648}, {131, 151}, "knob_med_blue.png", 101, 120, "Comp makeup gain", kBig},
    {{178, 179}, kKnob, {310, 648}, {132, 152}, "knob_med_blue.png", 101, 120, "Comp mix", kBig},
    {{180}, kImage, {374, 404}, {-1}, "gr_meter_base.png", 1, 173, ""},
    {{181}, kImage, {374, 404}, {-1}, "gr_meter.png", 31, 116, "Comp gain reduction"},
    {{182}, kImage, {374, 404}, {-1}, "gr_meter_base.png", 1, 173, ""},
    {{183}, kImage, {374, 404}, {-1}, "gr_meter.png", 31, 116, "Comp gain reduction"},
};

// Control indices go on from the compressors' last, 183. A row with two indices covers the first
// and the second instance; the meter rows have one index each, because a base and its bar are made
// together per instance. The link parameter 156 is shared, so the second instance has one
// parameter fewer: its numbers lie 19 above the first's before the link (153 and 172) and 18 above
// after it (157 and 175). Images without a parameter have -1.
const ExpectedControl kGateRows[] = {
    {{184, 185}, kSwitch, {279, 260}, {153, 172}, "button_onoff.png", 2, 106, "Gate off/on"},
    {{186, 187}, kSwitch, {379, 253}, {155, 174}, "button_solo.png", 2, 152, "Gate solo"},
    {{188, 189}, kPopup, {419, 265}, {154, 173}, "drop_chmode.png", 5, 109, "Gate stereo placement: stereo/left/right/mid/side"},
    {{190, 191}, kImage, {268, 305}, {-1, -1}, "overlay_SC.png", 1, 136, ""},
    {{192, 193}, kSwitch, {444, 316}, {157, 175}, "button_SC_INT_EXT.png", 2, 149, "Gate SC mode: internal/external"},
    {{194, 195}, kSwitch, {444, 340}, {158, 176}, "button_SC_mon.png", 2, 150, "Gate SC monitor off/on"},
    {{196, 197}, kSwitch, {322, 307}, {159, 177}, "button_SC_LC.png", 2, 148, "Gate LC off/on"},
    {{198, 199}, kPopup, {283, 336}, {160, 178}, "drop_slopes.png", 6, 147, "Gate LC Slope 6/12/16/24/36/48dB"},
    {{200, 201}, kKnob, {311, 319}, {161, 179}, "knob_small_black.png", 101, 123, "Gate LC frequency", kSmall},
    {{202, 203}, kSwitch, {377, 307}, {162, 180}, "button_SC_HC.png", 2, 146, "Gate HC off/on"},
    {{204, 205}, kPopup, {415, 336}, {163, 181}, "drop_slopes.png", 6, 147, "Gate HC Slope 6/12/16/24/36/48dB"},
    {{206, 207}, kKnob, {365, 319}, {164, 182}, "knob_small_black.png", 101, 123, "Gate HC frequency", kSmall},
    {{208, 209}, kSwitch, {350, 306}, {165, 183}, "button_link.png", 2, 127, "Gate Link LC/HC"},
    {{210, 211}, kImage, {268, 369}, {-1, -1}, "overlay_gate_exp.png", 1, 134, ""},
    {{212, 213}, kSwitch, {280, 283}, {156, 156}, "button_link.png", 2, 127, "Gate1/Gate2 link"},
    {{214, 215}, kKnob, {349, 410}, {166, 184}, "knob_large_grey.png", 101, 118, "Gate threshold ", kBig},
    {{216, 217}, kKnob, {310, 536}, {167, 185}, "knob_med_black.png", 101, 119, "Gate attack", kBig},
    {{218, 219}, kKnob, {402, 536}, {168, 186}, "knob_med_black.png", 101, 119, "Gate hold", kBig},
    {{220, 221}, kKnob, {310, 638}, {169, 187}, "knob_med_black.png", 101, 119, "Gate release", kBig},
    {{222, 223}, kSwitch, {298, 424}, {170, 188}, "button_switch.png", 2, 153, "Gate range mode: gate/expander"},
    {{224, 225}, kKnob, {402, 638}, {171, 189}, "knob_med_red.png", 101, 121, "Gate range", kBig},
    {{226}, kImage, {445, 404}, {-1}, "gr_meter_base.png", 1, 173, ""},
    {{227}, kImage, {445, 404}, {-1}, "gr_meter1.png", 31, 117, "Gate attenuation"},
    {{228}, kImage, {445, 404}, {-1}, "gr_meter_base.png", 1, 173, ""},
    {{229}, kImage, {445, 404}, {-1}, "gr_meter1.png", 31, 117, "Gate attenuation"},
};
// clang-format on

// Each instance's group: its twins (every second index from its first), then its meter base and bar.
struct GroupCase {
    int module;
    int firstTwin, lastTwin, base, bar;
};
// The order matters: the sizes in the group test and the shown index in the display mode test pick
// entries by position.
const GroupCase kGroups[] = {
    {kModComp1, 134, 178, 180, 181},
    {kModComp2, 135, 179, 182, 183},
    {kModGate1, 184, 224, 226, 227},
    {kModGate2, 185, 225, 228, 229},
};

class CompressorGatePanels : public PanelTest {
protected:
    // Rebuilds a group from its index range. The step of 2 skips the other instance's twin: for
    // kModComp1, 134 to 178 gives 23 indices, and 180 and 181 make 25. Base and bar come last
    // because the comparison with the recorded group is also one of order.
    static std::vector<int> Expected(const GroupCase& g)
    {
        std::vector<int> indices;
        for (int i = g.firstTwin; i <= g.lastTwin; i += 2)
            indices.push_back(i);
        indices.push_back(g.base);
        indices.push_back(g.bar);
        return indices;
    }
    // Returns the index the build recorded, not the one in kGroups, so that comparing the two
    // means something.
    int GainBar(int module) const { return Map().Modules[module].GRMeterControl; }
};

TEST_F(CompressorGatePanels, CompressorControlsFollowTheLayout)
{
    ExpectRows(kCompressorRows);
}

TEST_F(CompressorGatePanels, GateControlsFollowTheLayout)
{
    ExpectRows(kGateRows);
}

TEST_F(CompressorGatePanels, GroupsHoldEachInstancesControlsAndModulesTheirGainBars)
{
    // In the order of kGroups: 23 twins plus base and bar for a compressor, 21 plus 2 for a gate.
    // The literal sizes also guard the ranges in kGroups, from which Expected is derived.
    const int sizes[] = {25, 25, 23, 23};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Group(kGroups[k].module), Expected(kGroups[k]));
        EXPECT_EQ(int(Group(kGroups[k].module).size()), sizes[k]);
        EXPECT_EQ(GainBar(kGroups[k].module), kGroups[k].bar);
    }
}

TEST_F(CompressorGatePanels, LinkSwitchesOfAPairAreBoundToOneParameterAndFollowIt)
{
    // The switches are compared as control indices first; the parameter checks below then rely on
    // these same four numbers.
    EXPECT_EQ((std::vector<int>{
                  Map().Modules[kModComp1].ModuleLinkSwitch, Map().Modules[kModComp2].ModuleLinkSwitch,
                  Map().Modules[kModGate1].ModuleLinkSwitch, Map().Modules[kModGate2].ModuleLinkSwitch}),
              (std::vector<int>{162, 163, 212, 213}));
    EXPECT_EQ(Control(162)->ParamIdx(), 115);
    EXPECT_EQ(Control(163)->ParamIdx(), 115);
    EXPECT_EQ(Control(212)->ParamIdx(), 156);
    EXPECT_EQ(Control(213)->ParamIdx(), 156);

    // A click on the first compressor's link switch while its panel shows; the second one's twin,
    // hidden, shows the same state after the refresh.
    Host(kModule_DisplayMode, 4);
    // Both switches lie at (280, 283), so the click's position alone does not tell them apart. The
    // test goes on only if the first is visible and the second hidden.
    ASSERT_FALSE(Control(162)->IsHidden());
    ASSERT_TRUE(Control(163)->IsHidden());
    // The old value is kept so that the click only has to change it, whatever the parameter's
    // default is.
    const double before = plug->GetParam(kComp0_ModLink)->Value();
    const IRECT link = Control(162)->GetRECT();
    const IMouseMod left(true);
    // Two pixels in from the corner puts the press inside the switch, and the release at the same
    // point completes the click.
    gui->OnMouseDown(link.L + 2, link.T + 2, &left);
    gui->OnMouseUp(link.L + 2, link.T + 2, &left);
    EXPECT_NE(plug->GetParam(kComp0_ModLink)->Value(), before);
    // The hidden twin was not clicked, so its value is read only after this refresh.
    editor.RefreshRoutingIndicators(gui, view);
    EXPECT_EQ(Control(163)->GetValue(), Control(162)->GetValue());
    // Equal twins could both be out of date; comparing with the parameter's normalized value rules
    // that out.
    EXPECT_EQ(Control(163)->GetValue(), plug->GetParam(kComp0_ModLink)->CurrentNormalized());
}

TEST_F(CompressorGatePanels, ModuleDisplayModeShowsOneInstanceWithItsOwnGainBar)
{
    struct Case {
        int mode;
        int shown;
    };
    // Modes 4 and 5 show the compressors and 0 and 1 the gates; the second number is a position in
    // kGroups. For example, mode 5 must show entry 1, kModComp2.
    const Case cases[] = {{4, 0}, {5, 1}, {0, 2}, {1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Host(kModule_DisplayMode, c.mode);
        // Every mode checks all four groups, 96 controls, so a panel left visible from the mode
        // before fails as well as one that does not appear.
        for (int k = 0; k < 4; ++k)
            for (const int i : Expected(kGroups[k]))
                EXPECT_EQ(Control(i)->IsHidden(), k != c.shown) << i;
        // The loop used the bar index from kGroups; this goes through the recorded index, which is
        // the one the meter display writes to.
        EXPECT_FALSE(Control(GainBar(kGroups[c.shown].module))->IsHidden());
    }
}

TEST_F(CompressorGatePanels, GuiScaleChangeKeepsTheGroupsAndGainBars)
{
    // Copies of the groups as first built, since the rescale may touch the map itself. A rescale
    // that added controls again would lengthen the groups or change their indices.
    std::vector<std::vector<int>> before;
    for (const GroupCase& g : kGroups)
        before.push_back(Group(g.module));
    RescaleTo150();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Group(kGroups[k].module), before[k]);
        EXPECT_EQ(GainBar(kGroups[k].module), kGroups[k].bar);
    }
    // Shows that the rescale really happened; without it, unchanged groups would prove nothing.
    // Control 181 is the first compressor's gain bar, and 374 * 1.5 is exactly 561.
    EXPECT_EQ(Control(181)->GetRECT().L, 561); // 374 at 150 %
}

} // namespace
} // namespace editortest
