// What the plug-in hands its editor to show: a de-esser's ratio read as its knob shows it decides
// between the compression and the expansion overlay, at once when the ratio changes.
#include "tests/plugin/OstrelEditorFixture.h"

namespace {

TEST_F(OstrelWithEditor, TurningADeEssersRatioAcrossOneSwapsItsOverlayAtOnce)
{
    Host(kModule_DisplayMode, 2);
    Host(kDees0_Ratio, 2.0);
    const int compression = Map().Modules[kModDeesser1].CompressionOverlay;
    const int expansion = Map().Modules[kModDeesser1].ExpansionOverlay;
    EXPECT_FALSE(Control(compression)->IsHidden());
    EXPECT_TRUE(Control(expansion)->IsHidden());
    Host(kDees0_Ratio, 0.5);
    EXPECT_TRUE(Control(compression)->IsHidden());
    EXPECT_FALSE(Control(expansion)->IsHidden());
    // A host's 31-bit form of 1 reads "1.0" on the knob: back across one.
    Host(kDees0_Ratio, 0.9999999992);
    EXPECT_FALSE(Control(compression)->IsHidden());
    EXPECT_TRUE(Control(expansion)->IsHidden());
}

TEST_F(OstrelWithEditor, ADeEsserExpandsWhenItsRatioReadsBelowOneOnTheKnob)
{
    const struct {
        int deesser;
        double ratio;
        bool expansion;
    } cases[] = {
        {0, 0.5, true},   {0, 1.0, false},          {0, 0.9999999992, false}, // a host's form of 1
        {0, 0.96, false},                                                     // shown "1.0"
        {0, 0.94, true},                                                      // shown "0.9"
        {0, 1.04, false},                                                     // shown "1.0"
        {1, 0.5, true},   {1, 0.9999999992, false}, {1, 2.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "de-esser " << c.deesser + 1 << " at " << c.ratio);
        const int panel = c.deesser == 0 ? kModDeesser1 : kModDeesser2;
        Host(kModule_DisplayMode, c.deesser == 0 ? 2 : 3);
        Host(c.deesser == 0 ? kDees0_Ratio : kDees1_Ratio, c.ratio);
        EXPECT_EQ(plug->DeesserShowsExpansion(c.deesser), c.expansion);
        EXPECT_EQ(plug->EditorView().deesserExpansion[c.deesser], c.expansion);
        const EditorControlMap::ModuleControls& m = Map().Modules[panel];
        EXPECT_EQ(Control(m.CompressionOverlay)->IsHidden(), c.expansion);
        EXPECT_EQ(Control(m.GRMeterControl)->IsHidden(), c.expansion);
        EXPECT_EQ(Control(m.ExpansionOverlay)->IsHidden(), !c.expansion);
        EXPECT_EQ(Control(m.GRMeterControl2)->IsHidden(), !c.expansion);
    }
}

} // namespace
