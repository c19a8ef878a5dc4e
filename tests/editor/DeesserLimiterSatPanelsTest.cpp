// The de-esser, limiter and saturation panels: every control against rows written out by hand, the
// records the build keeps of them, and the display rules that choose what they show.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/editor/ExpectedControl.h"

namespace editortest {
namespace {

using Map = EditorControlMap;

// Where the stretch stands in the full build.
constexpr int kFirstNumber = 230;
// Counts the whole editor, not just these panels. The rows cover positions 230 to 325, which is 96
// controls, so 36 more follow them at 326 to 361. A control added anywhere in the build changes
// this number, and one added before the de-essers also moves kFirstNumber and the numbers in the
// rows.
constexpr int kFullBuildControls = 362;

// Class names are spelled the way EditorTest::ClassOf gives them: the typeid name with its leading
// digits cut off. Where the compiler puts the length in front, "12IMyPopupMenu" becomes
// "IMyPopupMenu". They are plain strings, so renaming a control class does not break the build
// here.
constexpr const char* kSwitch = "ISwitchControl_Ext";
constexpr const char* kKnob = "IKnobMultiControlText_New";
constexpr const char* kPopup = "IMyPopupMenu";
constexpr const char* kImage = "IBitmapControlExt";
// Short forms that keep a row on one line. They are module ids, so the same values also index
// Map().Modules.
constexpr int D1 = kModDeesser1, D2 = kModDeesser2, L1 = kModLimit1, L2 = kModLimit2, S = kModSat;
// Fills a place that has no value: the second half of a single control such as {256, X}, or the
// parameter of a plain image, where both halves can be X although the row describes two controls.
constexpr int X = -1;

// Rows as the panels' documentation lists them: a pair (two numbers, two parameters, two groups) or a
// single control. Numbers are positions in the full build.
// clang-format off
const ExpectedControl kRows[] = {
    // De-essers.
    {{230, 231}, kSwitch, {279, 260}, {190, 215}, "button_onoff.png", 2, 106, "Dees off/on", 0, 0, {D1, D2}},
    {{232, 233}, kSwitch, {379, 253}, {192, 217}, "button_solo.png", 2, 152, "Dees solo", 0, 0, {D1, D2}},
    {{234, 235}, kPopup, {419, 265}, {191, 216}, "drop_chmode.png", 5, 109, "Dees stereo placement: stereo/left/right/mid/side", 0, 0, {D1, D2}},
    {{236, 237}, kImage, {268, 305}, {X, X}, "overlay_SC.png", 1, 136, "", 0, 0, {D1, D2}},
    {{238, 239}, kSwitch, {444, 316}, {194, 218}, "button_SC_INT_EXT.png", 2, 149, "Dees SC mode: internal/external", 0, 0, {D1, D2}},
    {{240, 241}, kSwitch, {444, 340}, {195, 219}, "button_SC_mon.png", 2, 150, "Dees SC monitor off/on", 0, 0, {D1, D2}},
    {{242, 243}, kSwitch, {322, 307}, {196, 220}, "button_SC_LC.png", 2, 148, "Dees LC off/on", 0, 0, {D1, D2}},
    {{244, 245}, kPopup, {283, 336}, {197, 221}, "drop_slopes.png", 6, 147, "Dees LC Slope 6/12/16/24/36/48dB", 0, 0, {D1, D2}},
    {{246, 247}, kKnob, {311, 319}, {198, 222}, "knob_small_black.png", 101, 123, "Dees LC frequency", 12, 8.0, {D1, D2}},
    {{248, 249}, kSwitch, {377, 307}, {199, 223}, "button_SC_HC.png", 2, 146, "Dees HC off/on", 0, 0, {D1, D2}},
    {{250, 251}, kPopup, {415, 336}, {200, 224}, "drop_slopes.png", 6, 147, "Dees HC Slope 6/12/16/24/36/48dB", 0, 0, {D1, D2}},
    {{252, 253}, kKnob, {365, 319}, {201, 225}, "knob_small_black.png", 101, 123, "Dees HC frequency", 12, 8.0, {D1, D2}},
    {{254, 255}, kSwitch, {350, 306}, {202, 226}, "button_link.png", 2, 127, "Dees Link LC/HC", 0, 0, {D1, D2}},
    {{256, X}, kImage, {268, 369}, {X, X}, "overlay_deesser.png", 1, 133, "", 0, 0, {D1, X}},
    {{257, X}, kImage, {268, 369}, {X, X}, "overlay_deesser1.png", 1, 167, "", 0, 0, {D1, X}},
    {{258, X}, kImage, {268, 369}, {X, X}, "overlay_deesser.png", 1, 133, "", 0, 0, {D2, X}},
    {{259, X}, kImage, {268, 369}, {X, X}, "overlay_deesser1.png", 1, 167, "", 0, 0, {D2, X}},
    {{260, 261}, kSwitch, {280, 283}, {193, 193}, "button_link.png", 2, 127, "Dees1/Dees2 link", 0, 0, {D1, D2}},
    {{262, 263}, kPopup, {418, 383}, {203, 227}, "drop_deesser_eq_type.png", 3, 112, "Dees filter type: lowshelf/bell/highshelf", 0, 0, {D1, D2}},
    {{264, 265}, kSwitch, {417, 421}, {204, 228}, "button_switch.png", 2, 153, "Dees filter mode: narrow/wide band", 0, 0, {D1, D2}},
    {{266, 267}, kKnob, {428, 485}, {205, 229}, "knob_small_black.png", 101, 123, "Dees filter frequency", 13, 8.0, {D1, D2}},
    {{268, 269}, kKnob, {428, 572}, {206, 230}, "knob_small_black.png", 101, 123, "Dees filter Q", 13, 8.0, {D1, D2}},
    {{270, 271}, kKnob, {296, 398}, {208, 232}, "knob_small_red.png", 101, 125, "Dees threshold", 13, 8.0, {D1, D2}},
    {{272, 273}, kKnob, {296, 659}, {209, 233}, "knob_small_black.png", 101, 123, "Dees comp ratio: >1: compressor/<1: expander", 13, 8.0, {D1, D2}},
    {{274, 275}, kKnob, {296, 485}, {210, 234}, "knob_small_black.png", 101, 123, "Dees comp attack", 13, 8.0, {D1, D2}},
    {{276, 277}, kKnob, {296, 572}, {211, 235}, "knob_small_black.png", 101, 123, "Dees comp release", 13, 8.0, {D1, D2}},
    {{278, 279}, kKnob, {428, 659}, {212, 236}, "knob_small_black.png", 101, 123, "Dees comp max. GR", 13, 8.0, {D1, D2}},
    {{280, 281}, kKnob, {362, 525}, {207, 231}, "knob_small_white.png", 101, 126, "Dees filter gain", 12, 8.0, {D1, D2}},
    {{282, 283}, kKnob, {362, 612}, {213, 237}, "knob_small_white.png", 101, 126, "Dees output gain", 12, 8.0, {D1, D2}},
    {{284, 285}, kPopup, {367, 693}, {214, 238}, "drop_deesser_listenmode.png", 3, 170, "Dees listen: off/delta/band", 0, 0, {D1, D2}},
    {{286, X}, kImage, {368, 391}, {X, X}, "gr_meter_base.png", 1, 173, "", 0, 0, {D1, X}},
    {{287, X}, kImage, {368, 391}, {X, X}, "gr_meter.png", 31, 116, "Dees gain meter", 0, 0, {D1, X}},
    {{288, X}, kImage, {368, 391}, {X, X}, "gr_meter2.png", 31, 168, "Dees gain meter", 0, 0, {D1, X}},
    {{289, X}, kImage, {368, 391}, {X, X}, "gr_meter_base.png", 1, 173, "", 0, 0, {D2, X}},
    {{290, X}, kImage, {368, 391}, {X, X}, "gr_meter.png", 31, 116, "Dees gain meter", 0, 0, {D2, X}},
    {{291, X}, kImage, {368, 391}, {X, X}, "gr_meter2.png", 31, 168, "Dees gain meter", 0, 0, {D2, X}},
    // Limiters.
    {{292, 293}, kSwitch, {279, 260}, {239, 247}, "button_onoff.png", 2, 106, "Limiter off/on", 0, 0, {L1, L2}},
    {{294, 295}, kSwitch, {379, 253}, {241, 249}, "button_solo.png", 2, 152, "Limiter solo", 0, 0, {L1, L2}},
    {{296, 297}, kPopup, {419, 265}, {240, 248}, "drop_chmode.png", 5, 109, "Limiter stereo placement: stereo/left/right/mid/side", 0, 0, {L1, L2}},
    {{298, 299}, kImage, {268, 305}, {X, X}, "overlay_SC1.png", 1, 137, "", 0, 0, {L1, L2}},
    {{300, 301}, kImage, {268, 369}, {X, X}, "overlay_limiter.png", 1, 135, "", 0, 0, {L1, L2}},
    {{302, 303}, kSwitch, {280, 283}, {242, 242}, "button_link.png", 2, 127, "Limiter1/Limiter2 link", 0, 0, {L1, L2}},
    {{304, 305}, kKnob, {349, 410}, {243, 250}, "knob_large_grey.png", 101, 118, "Limiter input gain", 13, 8.0, {L1, L2}},
    {{306, 307}, kKnob, {310, 536}, {244, 251}, "knob_med_blue.png", 101, 120, "Limiter release", 13, 8.0, {L1, L2}},
    {{308, 309}, kSwitch, {295, 434}, {245, 252}, "button_autorelease.png", 2, 102, "Limiter auto release off/on", 0, 0, {L1, L2}},
    {{310, 311}, kKnob, {402, 536}, {246, 253}, "knob_med_red.png", 101, 121, "Limiter ceiling", 13, 8.0, {L1, L2}},
    {{312, X}, kImage, {445, 404}, {X, X}, "gr_meter_base.png", 1, 173, "", 0, 0, {L1, X}},
    {{313, X}, kImage, {445, 404}, {X, X}, "gr_meter.png", 31, 116, "Limiter gain reduction", 0, 0, {L1, X}},
    {{314, X}, kImage, {445, 404}, {X, X}, "gr_meter_base.png", 1, 173, "", 0, 0, {L2, X}},
    {{315, X}, kImage, {445, 404}, {X, X}, "gr_meter.png", 31, 116, "Limiter gain reduction", 0, 0, {L2, X}},
    // Saturation.
    {{316, X}, kSwitch, {279, 260}, {254, X}, "button_onoff.png", 2, 106, "Saturation off/on", 0, 0, {S, X}},
    {{317, X}, kSwitch, {379, 253}, {256, X}, "button_solo.png", 2, 152, "Saturation solo", 0, 0, {S, X}},
    {{318, X}, kPopup, {419, 265}, {255, X}, "drop_chmode.png", 5, 109, "Saturation stereo placement: stereo/left/right/mid/side", 0, 0, {S, X}},
    {{319, X}, kImage, {268, 305}, {X, X}, "overlay_SC1.png", 1, 137, "", 0, 0, {S, X}},
    {{320, X}, kImage, {268, 369}, {X, X}, "overlay_saturation.png", 1, 138, "", 0, 0, {S, X}},
    {{321, X}, kPopup, {358, 381}, {257, X}, "drop_sat_tube.png", 4, 145, "Saturation mode: clear/warm/crisp", 0, 0, {S, X}},
    {{322, X}, kKnob, {310, 433}, {258, X}, "knob_sat_stage.png", 5, 169, "Saturation stages 1 to 5", 13, 4.0, {S, X}},
    {{323, X}, kKnob, {310, 536}, {260, X}, "knob_med_blue.png", 101, 120, "Saturation drive odd harmonics", 13, 8.0, {S, X}},
    {{324, X}, kKnob, {402, 536}, {259, X}, "knob_med_red.png", 101, 121, "Saturation drive even harmonics", 13, 8.0, {S, X}},
    {{325, X}, kKnob, {402, 433}, {261, X}, "knob_med_black.png", 101, 119, "Saturation fluctuation", 13, 8.0, {S, X}},
};
// clang-format on

class DeesserLimiterSatPanelsTest : public ControlTableTest {
protected:
    // Position of the stretch's first control: the first de-esser's first control.
    int Start() const
    {
        // Read from the group the build recorded, so it relies on the de-esser's first control
        // being added to its group before its others. An empty group gives -1 instead of an
        // out-of-range read, and the first test then stops at its check of the start position.
        const TypedBuf<int>& group = Map().Modules[kModDeesser1].ModuleControlGroup;
        return group.GetSize() > 0 ? group[0] : -1;
    }
    // Turns a row number into a position in the editor under test by its distance from the first
    // row. With the stretch at 230 the number comes back unchanged; if it started at 10, number
    // 256 would become 10 + 256 - 230 = 36.
    int At(int number) const { return Start() + number - kFirstNumber; }
    const EditorControlMap::ModuleControls& Module(int m) const { return Map().Modules[m]; }
};

// Fixes the absolute positions first, then compares the rows, then counts the groups. Once the two
// assertions hold, the shift handed to ExpectRows is 0.
TEST_F(DeesserLimiterSatPanelsTest, EveryControlMatchesItsRowAndJoinsItsGroup)
{
    // Fatal on purpose, like the check after it: if the build has moved as a whole, the row
    // comparisons would fail one after another and hide the single cause.
    ASSERT_EQ(gui->NControls(), kFullBuildControls);
    ASSERT_EQ(Start(), kFirstNumber);

    // Each control, and each group whole and in order.
    ExpectRows(kRows, Start() - kFirstNumber);

    // Written out separately from the rows, so dropping a control from both the build and the
    // table still fails. A de-esser has 26 controls from paired rows, two overlays and three meter
    // images, which makes 31. The five sizes add up to 96, the length of the stretch.
    const int sizes[][2] = {{D1, 31}, {D2, 31}, {L1, 12}, {L2, 12}, {S, 10}};
    for (const auto& [panel, size] : sizes) {
        EXPECT_EQ(Map().Modules[panel].ModuleControlGroup.GetSize(), size) << panel;
    }
}

// The build stores these positions in the control map, and the test compares them with the row
// numbers. The visibility test below picks its overlays and bars from the same fields, so when
// both fail, start with this one.
TEST_F(DeesserLimiterSatPanelsTest, LinkSwitchesOverlaysAndBarsAreRecorded)
{
    // Each entry pairs a position read from the map with a number from the rows. For the bars that
    // is the 31-frame image and not the base image placed just before it: 287 and not 286 for
    // de-esser 1.
    const struct {
        const char* what;
        int recorded;
        int number;
    } records[] = {
        {"de-esser 1 link switch", Map().Modules[kModDeesser1].ModuleLinkSwitch, 260},
        {"de-esser 2 link switch", Map().Modules[kModDeesser2].ModuleLinkSwitch, 261},
        {"limiter 1 link switch", Map().Modules[kModLimit1].ModuleLinkSwitch, 302},
        {"limiter 2 link switch", Map().Modules[kModLimit2].ModuleLinkSwitch, 303},
        {"de-esser 1 compression overlay", Map().Modules[kModDeesser1].CompressionOverlay, 256},
        {"de-esser 1 expansion overlay", Map().Modules[kModDeesser1].ExpansionOverlay, 257},
        {"de-esser 2 compression overlay", Map().Modules[kModDeesser2].CompressionOverlay, 258},
        {"de-esser 2 expansion overlay", Map().Modules[kModDeesser2].ExpansionOverlay, 259},
        {"de-esser 1 compression bar", Module(kModDeesser1).GRMeterControl, 287},
        {"de-esser 1 expansion bar", Module(kModDeesser1).GRMeterControl2, 288},
        {"de-esser 2 compression bar", Module(kModDeesser2).GRMeterControl, 290},
        {"de-esser 2 expansion bar", Module(kModDeesser2).GRMeterControl2, 291},
        {"limiter 1 bar", Module(kModLimit1).GRMeterControl, 313},
        {"limiter 2 bar", Module(kModLimit2).GRMeterControl, 315},
    };
    // The table holds row numbers, so they go through At before the comparison. The check is not
    // fatal, so one run reports each wrong record by its name.
    for (const auto& r : records)
        EXPECT_EQ(r.recorded, At(r.number)) << r.what;
    // Limiters and saturation have no second bar.
    EXPECT_EQ(Module(kModLimit1).GRMeterControl2, Map::kNone);
    // Saturation has no first bar either: none of its rows, 316 to 325, is a meter image.
    EXPECT_EQ(Module(kModSat).GRMeterControl, Map::kNone);
}

// Which of the shown de-esser's two overlay-and-bar pairs is visible.
enum class Lower { None, Compression, Expansion };

// One stage of a running sequence: the host changes to make, then what must be visible and greyed
// afterwards. It describes only what changes, so its expectations also depend on the cases before
// it.
struct VisibilityCase {
    const char* name;
    // Host changes in order; kModule_DisplayMode out of its range reaches the editor in the view only.
    std::vector<std::pair<int, double>> steps;
    int shownPanel; // -1: none of these panels
    // Matters only when a de-esser is shown. The test compares it with Expansion alone, so None
    // belongs to cases that show another panel or none, where both de-essers are expected to be
    // hidden completely.
    Lower lower;
    // Greyed: stages, even harmonics, odd harmonics, fluctuation; unset: not looked at.
    std::optional<std::array<bool, 4>> greyed;
};

// Two rules depend on the order of the cases. A ratio below 1 shows the expansion pair, while
// exactly 1 already counts as compression. The saturation greying follows the mode only while its
// panel is displayed: mode 3 greys three knobs, the change to mode 1 under limiter 2 leaves them
// grey, and they clear when display mode 6 brings the panel back.
TEST_F(DeesserLimiterSatPanelsTest, DisplayRulesShowOnePanelTheRatiosLowerSectionAndGreyTheSaturation)
{
    using A = std::array<bool, 4>;
    // Run in order on one plug-in: each case leaves the state the next one starts from.
    const VisibilityCase cases[] = {
        {"de-esser 1 expanding", {{kDees0_Ratio, 0.5}, {kModule_DisplayMode, 2}}, D1, Lower::Expansion, {}},
        {"de-esser 1 at exactly 1",
         {{kDees0_Ratio, 1.0}, {kModule_DisplayMode, 2}},
         D1,
         Lower::Compression,
         {}},
        {"de-esser 2 expanding", {{kDees1_Ratio, 0.5}, {kModule_DisplayMode, 3}}, D2, Lower::Expansion, {}},
        {"de-esser 2 compressing",
         {{kDees1_Ratio, 2.0}, {kModule_DisplayMode, 3}},
         D2,
         Lower::Compression,
         {}},
        {"saturation classic", {{kSat_mode, 3}, {kModule_DisplayMode, 6}}, S, Lower::None, A{1, 1, 0, 1}},
        {"classic grey kept under limiter 1", {{kModule_DisplayMode, 7}}, L1, Lower::None, A{1, 1, 0, 1}},
        {"mode change unseen under limiter 2",
         {{kSat_mode, 1}, {kModule_DisplayMode, 8}},
         L2,
         Lower::None,
         A{1, 1, 0, 1}},
        {"saturation warm", {{kModule_DisplayMode, 6}}, S, Lower::None, A{0, 0, 0, 0}},
        {"display mode 9", {{kModule_DisplayMode, 9}}, -1, Lower::None, A{0, 0, 0, 0}},
        {"display mode -1", {{kModule_DisplayMode, -1}}, -1, Lower::None, {}},
    };
    // All five are checked in each case, so a panel that stays visible after another one is chosen
    // fails as well.
    const int panels[] = {D1, D2, L1, L2, S};

    // Same order as VisibilityCase::greyed, because one index k reads both. In {1, 1, 0, 1} the 0
    // is therefore the odd harmonics drive, the one knob of the four left usable in that mode.
    const int shapeParams[4] = {kSat_stages, kSat_driveeven, kSat_driveodd, kSat_fluctuation};

    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [param, value] : c.steps) {
            Host(param, value);
            // Has to come after Host, which rebuilds the whole view from the parameters and would
            // overwrite the value. For the same reason a display mode outside 0 to 8 must be the
            // last step of its case.
            if (param == kModule_DisplayMode && (value < 0 || value > 8))
                view.moduleDisplayMode = int(value);
        }
        // Host has already applied the rules, but to the view as it was before the override above.
        // This call makes a display mode of 9 or -1 take effect; for the other cases it repeats
        // the same view.
        Show();

        for (const int panel : panels) {
            // A shownPanel of -1 equals no module id, so all five panels are then expected to be
            // hidden.
            const bool shown = panel == c.shownPanel;
            const bool deesser = panel == D1 || panel == D2;
            // Stays empty for limiters and saturation, so the search further down excludes nothing
            // and their whole group is checked.
            std::vector<int> lower;
            if (deesser) {
                const EditorControlMap::ModuleControls& m = Module(panel);
                // The order counts: the compression overlay and bar come first, the expansion
                // overlay and bar second, and the four checks below address them by index.
                lower = {m.CompressionOverlay, m.GRMeterControl, m.ExpansionOverlay, m.GRMeterControl2};
                const bool expansion = c.lower == Lower::Expansion;
                // A hidden panel hides both pairs; a shown one hides exactly one. With de-esser 1
                // expanding, its first pair gives false || true and is hidden, its second gives
                // false || false and is visible, and all four controls of de-esser 2 are hidden
                // because it is not shown.
                EXPECT_EQ(Control(lower[0])->IsHidden(), !shown || expansion) << panel;
                EXPECT_EQ(Control(lower[1])->IsHidden(), !shown || expansion) << panel;
                EXPECT_EQ(Control(lower[2])->IsHidden(), !shown || !expansion) << panel;
                EXPECT_EQ(Control(lower[3])->IsHidden(), !shown || !expansion) << panel;
            }
            // What is left of the group follows the panel alone, including the meter's base image,
            // which stays visible whichever bar lies over it.
            for (const int index : Group(panel)) {
                if (std::find(lower.begin(), lower.end(), index) == lower.end()) {
                    EXPECT_EQ(Control(index)->IsHidden(), !shown)
                        << "panel " << panel << " control " << index;
                }
            }
        }
        // Unset in the de-esser cases, which run before any saturation mode has been set, and in
        // the last case.
        if (c.greyed) {
            for (int k = 0; k < 4; ++k) {
                for (const int index : Group(S)) {
                    // Finds the knob by its parameter and not by position, since the two run in
                    // different orders: control 323 has parameter 260 and control 324 has 259.
                    // Controls of the group with another parameter or none are passed over.
                    if (Control(index)->ParamIdx() == shapeParams[k]) {
                        EXPECT_EQ(Control(index)->IsGreyed(), (*c.greyed)[k]) << shapeParams[k];
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace editortest
