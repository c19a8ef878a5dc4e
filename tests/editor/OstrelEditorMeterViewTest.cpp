// The meter view: a snapshot of the render thread into the recorded VU meter controls, the clip LED
// and the gain-reduction bars; while bypassed the LED and the de-essers' second bars keep what they
// show, and an index not recorded or no longer in the list is left alone.
#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/ITextControlExt.h"
#include "gui/framework/FrameForValue.h"
#include "model/MeterDisplaySnapshot.h"
#include "model/ModuleId.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

constexpr int kGrMeterFrames = 31;

void Put(char (&text)[MeterDisplaySnapshot::kTextSize], const char* value)
{
    std::strncpy(text, value, MeterDisplaySnapshot::kTextSize - 1);
}

// Both sides reading alike: needles, lamp and texts.
MeterDisplaySnapshot Reading(double needle, const char* held, const char* mode, const char* reference)
{
    MeterDisplaySnapshot s;
    for (MeterDisplaySnapshot::Side& side : s.sides) {
        side.needle = side.heldNeedle = needle;
        Put(side.heldText, held);
        Put(side.peakText, held);
        Put(side.modeText, mode);
        Put(side.referenceText, reference);
    }
    return s;
}

class MeterViewTest : public EditorTest {
protected:
    using Meter = EditorControlMap::MeterDisplayControls;

    // The GUI tick with a new snapshot.
    void Tick(const MeterDisplaySnapshot& s) { editor.ShowMeterSnapshot(gui, s); }
    std::string Text(int index) const
    {
        const auto* text = dynamic_cast<const ITextControlExt*>(Control(index));
        return text ? text->Text() : "<not a text control>";
    }
    double Value(int index) const { return Control(index)->GetValue(); }
    const Meter& Side(int side) const { return Map().Meters[side]; }
    IControl* Bar(int module, bool second = false) const
    {
        const EditorControlMap::ModuleControls& controls = Map().Modules[module];
        return Control(second ? controls.GRMeterControl2 : controls.GRMeterControl);
    }
    static int BarFrame(const IControl* bar) { return FrameForValue(bar->GetValue(), kGrMeterFrames); }
};

TEST_F(MeterViewTest, EachMeterShowsItsOwnSideOfTheSnapshot)
{
    MeterDisplaySnapshot s;
    const struct {
        double needle, held, lamp;
        const char *heldText, *peakText, *modeText, *referenceText;
    } sides[] = {{0.25, 0.5, 1.0, "-2.0", "-1.5", "RMS", "-18"},
                 {0.625, 0.75, 0.0, "-7.0", "-6.5", "GR", " "}};
    for (int side = 0; side < 2; ++side) {
        s.sides[side].needle = sides[side].needle;
        s.sides[side].heldNeedle = sides[side].held;
        s.sides[side].lamp = sides[side].lamp;
        Put(s.sides[side].heldText, sides[side].heldText);
        Put(s.sides[side].peakText, sides[side].peakText);
        Put(s.sides[side].modeText, sides[side].modeText);
        Put(s.sides[side].referenceText, sides[side].referenceText);
    }
    Tick(s);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(Value(Side(side).MeterNeedle), sides[side].needle);
        EXPECT_EQ(Value(Side(side).HeldNeedle), sides[side].held);
        EXPECT_EQ(Value(Side(side).OverLamp), sides[side].lamp);
        EXPECT_EQ(Text(Side(side).HeldText), sides[side].heldText);
        EXPECT_EQ(Text(Side(side).PeakText), sides[side].peakText);
        EXPECT_EQ(Text(Side(side).ModeText), sides[side].modeText);
        EXPECT_EQ(Text(Side(side).RefText), sides[side].referenceText);
    }
}

TEST_F(MeterViewTest, BarsShowTheModulesReduction)
{
    const struct {
        double bar;
        int module;
        int frame;
    } cases[] = {
        {1.0, kModComp1, kGrMeterFrames}, // 15 dB or more
        {0.5, kModGate1, 16},             // half of 60 dB
        {1.1, kModGate2, kGrMeterFrames}, // beyond 60 dB
        {0.5, kModLimit1, 16},
        {0.0, kModComp2, 1},
        {0.25, kModDeesser2, 9},
    };
    MeterDisplaySnapshot s;
    for (const auto& c : cases) {
        s.bars[c.module] = c.bar;
    }
    Tick(s);
    for (const auto& c : cases) {
        EXPECT_EQ(BarFrame(Bar(c.module)), c.frame) << c.module;
    }
    EXPECT_NEAR(Bar(kModGate1)->GetValue(), 0.5, 1e-12);
    // A de-esser's second bar carries the first's value.
    EXPECT_EQ(Bar(kModDeesser2, true)->GetValue(), 0.25);
    EXPECT_EQ(Bar(kModDeesser1, true)->GetValue(), 0.0);
}

TEST_F(MeterViewTest, BypassRestsAndBlanksButKeepsTheClipLedAndTheDeessersSecondBars)
{
    MeterDisplaySnapshot s = Reading(0.6, "-3.0", "PEAK", "0");
    s.clipLed = 1.0;
    s.bars[kModDeesser1] = s.bars[kModComp1] = 0.5;
    Tick(s);
    ASSERT_EQ(Value(Map().ClipLed), 1.0);
    ASSERT_NEAR(Bar(kModDeesser1, true)->GetValue(), 0.5, 1e-12);
    ASSERT_EQ(Text(Side(0).HeldText), "-3.0");

    // Bypassed: the snapshot's clip value and second bars read dark now; they are stale and not shown.
    MeterDisplaySnapshot bypassed = Reading(0.0, "-INF", "    ", "    ");
    bypassed.bypassed = true;
    Tick(bypassed);
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(Value(Side(side).MeterNeedle), 0.0);
        EXPECT_EQ(Value(Side(side).HeldNeedle), 0.0);
        EXPECT_EQ(Value(Side(side).OverLamp), 0.0);
        EXPECT_EQ(Text(Side(side).HeldText), "-INF");
        EXPECT_EQ(Text(Side(side).PeakText), "-INF");
        EXPECT_EQ(Text(Side(side).ModeText), "    ");
        EXPECT_EQ(Text(Side(side).RefText), "    ");
    }
    for (const int strip : {kModComp1, kModDeesser1, kModGate2}) {
        EXPECT_EQ(Bar(strip)->GetValue(), 0.0) << strip;
    }
    EXPECT_EQ(Value(Map().ClipLed), 1.0);
    EXPECT_NEAR(Bar(kModDeesser1, true)->GetValue(), 0.5, 1e-12);

    // Back from bypass the LED and the second bars follow the snapshot again.
    Tick(Reading(0.0, "-INF", "PEAK", "0"));
    EXPECT_EQ(Value(Map().ClipLed), 0.0);
    EXPECT_EQ(Bar(kModDeesser1, true)->GetValue(), 0.0);
}

TEST_F(MeterViewTest, TheVisibleScaleImageIsDrawnOnceMoreAfterAnInterval)
{
    for (const bool bypassed : {false, true}) {
        SCOPED_TRACE(bypassed);
        Host(kBypass_offon, bypassed ? 1 : 0);
        for (const Meter& meter : Map().Meters) {
            Control(meter.BaseImage)->ClearDirty();
            Control(meter.BypassImage)->ClearDirty();
        }
        MeterDisplaySnapshot s;
        s.bypassed = bypassed;
        Tick(s);
        for (const Meter& meter : Map().Meters) {
            EXPECT_EQ(Control(meter.BaseImage)->WantsRedraw(), !bypassed);
            EXPECT_EQ(Control(meter.BypassImage)->WantsRedraw(), bypassed);
        }
    }
}

TEST_F(MeterViewTest, AnUnchangedTextIsNotRedrawn)
{
    Tick(Reading(0.745, "0.0", "GR", " "));
    IControl* mode = Control(Side(0).ModeText);
    mode->ClearDirty();
    ASSERT_FALSE(mode->NeedsRedraw());
    Tick(Reading(0.745, "0.0", "GR", " "));
    EXPECT_FALSE(mode->NeedsRedraw());
    Tick(Reading(0.745, "0.0", "PEAK", " "));
    EXPECT_TRUE(mode->NeedsRedraw());
}

TEST_F(MeterViewTest, ControlsNotRecordedOrNoLongerInTheListAreLeftAlone)
{
    // An editor that never built records no index: its tick writes nothing to the controls here.
    const MeterDisplaySnapshot gr = Reading(0.745, "0.0", "GR", " ");
    std::vector<bool> hidden;
    for (int i = 0; i < gui->NControls(); ++i)
        hidden.push_back(Control(i)->IsHidden());
    OstrelEditor unbuilt;
    unbuilt.ShowMeterSnapshot(gui, gr);
    view.theme = 2;
    unbuilt.UpdateVisibility(gui, view);
    EXPECT_EQ(Text(Side(0).ModeText), "PEAK");
    EXPECT_EQ(Text(Side(1).HeldText), "-144.0");
    for (int i = 0; i < gui->NControls(); ++i)
        EXPECT_EQ(Control(i)->IsHidden(), hidden[i]) << i;

    // After the list lost its controls, nothing the map names is reached.
    gui->ClearControls();
    Tick(gr);
    editor.UpdateVisibility(gui, view);
    editor.RefreshRoutingIndicators(gui, view);
    EXPECT_EQ(gui->NControls(), 0);
}

} // namespace
} // namespace editortest
