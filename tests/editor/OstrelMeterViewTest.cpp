// The meter display as the editor shows it: snapshots of the render thread reach the VU meters,
// the clip LED and the gain-reduction bars on the GUI tick.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/CLocaleText.h"
#include "editor/EditorImageTable.h"
#include "gui/controls/IBitmapControlExt.h"
#include "gui/controls/ITextControlExt.h"
#include "gui/framework/FrameForValue.h"
#include "model/ModuleId.h"
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

// A reduction meter value that stands for a gain of `db`.
double ReductionOf(double db)
{
    return 1.0 - std::pow(10.0, db / 20.0);
}

double Amplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The display's one-decimal form, which keeps its point in any locale.
std::string Fixed1(double value)
{
    char text[32];
    FormatCLocale(text, sizeof text, "%.1f", value);
    return text;
}

class MeterViewTest : public EditorTest {
protected:
    using Meter = EditorControlMap::MeterDisplayControls;

    // The render thread ends a display interval; the GUI tick follows.
    void IntervalAndTick()
    {
        Ostrel::Meters& meters = OstrelProbe::Meters(*plug);
        meters.updateCounter = meters.updateSamples > 0 ? meters.updateSamples - 1 : 0;
        plug->UpdateMeterDisplay();
        plug->EditorIdle();
    }
    // A steady signal at both inputs, long enough for every meter mode to settle.
    void FeedInputs(double amplitude, int samples = 3 * 44100)
    {
        for (int i = 0; i < samples; ++i) {
            plug->MeterInputs(amplitude, amplitude);
        }
    }
    // The output meters as the output stage feeds them.
    void FeedOutputs(double amplitude, int samples)
    {
        Ostrel::Meters& meters = OstrelProbe::Meters(*plug);
        LevelMeter* const outputs[2] = {&meters.levels[Ostrel::kMeterOutLeft],
                                        &meters.levels[Ostrel::kMeterOutRight]};
        const std::vector<double> values(samples, amplitude);
        const double* const inputs[2] = {values.data(), values.data()};
        LevelMeter::ProcessChunk(outputs, inputs, 2, samples);
    }
    std::string Text(int index) const
    {
        const auto* text = dynamic_cast<const ITextControlExt*>(Control(index));
        return text ? text->Text() : "<not a text control>";
    }
    double Value(int index) const { return Control(index)->GetValue(); }
    const Meter& Side(int side) const { return Map().Meters[side]; }

    // Gain-reduction bars of their own, so the display is tested apart from the panels' build:
    // one per dynamics module, and the de-essers' second bars.
    void AddBars()
    {
        const int modules[] = {kModComp1,    kModComp2,    kModGate1,  kModGate2,
                               kModDeesser1, kModDeesser2, kModLimit1, kModLimit2};
        const std::string path = std::string(EditorImageTable::kLoadPrefix) + "gr_meter.png";
        IBitmapRef image =
            gui->LoadBitmap(kGrMeterId, path.c_str(), kGrMeterFrames, EditorImageTable::kFramesHorizontal);
        for (const int module : modules) {
            EditorControlMap::ModuleControls& controls = OstrelProbe::ControlMap(*plug).Modules[module];
            controls.GRMeterControl = gui->AddControl(new IBitmapControlExt(plug, 0, 0, &image));
            if (module == kModDeesser1 || module == kModDeesser2) {
                controls.GRMeterControl2 = gui->AddControl(new IBitmapControlExt(plug, 0, 0, &image));
            }
        }
    }
    IControl* Bar(int module, bool second = false) const
    {
        const EditorControlMap::ModuleControls& controls = OstrelProbe::ControlMap(*plug).Modules[module];
        return Control(second ? controls.GRMeterControl2 : controls.GRMeterControl);
    }
    static int BarFrame(const IControl* bar) { return FrameForValue(bar->GetValue(), kGrMeterFrames); }

    static constexpr int kGrMeterId = 116;
    static constexpr int kGrMeterFrames = 31;
};

TEST_F(MeterViewTest, At4xOversamplingTheDisplayChangesEvery4410Samples)
{
    Host(kMeter_DisplayMode, 0);
    Host(kMeter_mode, 0); // PEAK: a level is there at once
    Host(kOS_mode, 2);    // 4x at 44,100 Hz
    ASSERT_EQ(OstrelProbe::Meters(*plug).updateSamples, 4410);
    const int held = Side(0).HeldText;
    const int peak = Side(1).PeakText;
    EXPECT_EQ(Text(held), "-144.0");

    for (int i = 0; i < 4409; ++i) {
        plug->UpdateMeterDisplay();
    }
    plug->EditorIdle();
    EXPECT_EQ(Text(held), "-144.0");
    plug->UpdateMeterDisplay();
    plug->EditorIdle();
    EXPECT_EQ(Text(held), "-INF"); // silence since the set-up

    // A signal arrives; the display shows it at the end of the next interval, not before.
    FeedInputs(Amplitude(-20.0), 100);
    const std::string expected = Fixed1(-20.0 - OstrelProbe::Settings(*plug).meterPeakRef);
    for (int i = 0; i < 4409; ++i) {
        plug->UpdateMeterDisplay();
    }
    plug->EditorIdle();
    EXPECT_EQ(Text(peak), "-INF");
    plug->UpdateMeterDisplay();
    plug->EditorIdle();
    EXPECT_EQ(Text(peak), expected);
}

TEST_F(MeterViewTest, BothMetersShowTheReadingOfTheirMode)
{
    const struct {
        const char* name;
        int display;
        double needle;
        const char* reference;
        const char* mode;
        const char* held;
    } cases[] = {
        // -20 dBFS after calibration against a reference of -18.
        {"RMS level", 0, 0.625, "-18", "RMS", "-2.0"},
        {"gain reduction, none", 1, 0.745, " ", "GR", "0.0"},
    };
    Host(kMeter_mode, 1); // RMS
    Host(kMeter_RMSRef, -18.0);
    FeedInputs(0.1 / OstrelProbe::Meters(*plug).levels[Ostrel::kMeterInLeft].CalibrationGain());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host(kMeter_DisplayMode, c.display);
        IntervalAndTick();
        for (const Meter& meter : Map().Meters) {
            EXPECT_NEAR(Value(meter.MeterNeedle), c.needle, 1e-3);
            EXPECT_NEAR(Value(meter.HeldNeedle), c.needle, 1e-3);
            EXPECT_EQ(Value(meter.OverLamp), 0.0);
            EXPECT_EQ(Text(meter.RefText), c.reference);
            EXPECT_EQ(Text(meter.ModeText), c.mode);
            EXPECT_EQ(Text(meter.HeldText), c.held);
        }
    }
}

TEST_F(MeterViewTest, LampLightsOnlyMoreThanAHundredthOfADecibelAboveTheReference)
{
    Host(kMeter_DisplayMode, 0);
    Host(kMeter_mode, 0); // PEAK: the level is the sample's own
    Host(kMeter_PeakRef, -6.0);
    const struct {
        double aboveDb;
        double lamp;
    } cases[] = {{0.005, 0.0}, {0.02, 1.0}}; // rising: a peak meter takes a rise at once
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aboveDb);
        FeedInputs(Amplitude(-6.0 + c.aboveDb), 1);
        IntervalAndTick();
        EXPECT_EQ(Value(Side(0).OverLamp), c.lamp);
        EXPECT_EQ(Value(Side(1).OverLamp), c.lamp);
    }
}

TEST_F(MeterViewTest, HeldReadingAtOrBelowTheSilenceLineReadsInf)
{
    Host(kMeter_DisplayMode, 0);
    Host(kMeter_mode, 0);
    Host(kMeter_PeakRef, -18.0);
    // Readings against -18: the line is -126. The held needle rests below -100.
    const struct {
        double levelDb;
        const char* held;
    } cases[] = {{-168.0, "-INF"}, {-138.0, "-120.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelDb);
        FeedInputs(Amplitude(c.levelDb), 10);
        IntervalAndTick();
        EXPECT_EQ(Text(Side(0).HeldText), c.held);
        EXPECT_EQ(Text(Side(0).PeakText), c.held);
        EXPECT_EQ(Value(Side(0).HeldNeedle), 0.0);
    }
}

TEST_F(MeterViewTest, BarsShowTheModulesReduction)
{
    AddBars();
    const struct {
        double db;
        int module;
        int frame;
    } cases[] = {
        {-30.0, kModComp1, kGrMeterFrames}, // beyond 15 dB: full
        {-30.0, kModGate1, 16},             // half of 60 dB
        {-66.0, kModGate2, kGrMeterFrames}, // beyond 60 dB: full
        {-7.5, kModLimit1, 16},
        {0.0, kModComp2, 1},
    };
    for (const auto& c : cases) {
        OstrelProbe::Modules(*plug).Meter(c.module)->value = ReductionOf(c.db);
    }
    IntervalAndTick();
    for (const auto& c : cases) {
        EXPECT_EQ(BarFrame(Bar(c.module)), c.frame) << c.db;
    }
    EXPECT_NEAR(Bar(kModGate1)->GetValue(), 0.5, 1e-12);
}

TEST_F(MeterViewTest, BypassRestsAndBlanksButKeepsTheClipLedAndTheDeessersSecondBars)
{
    AddBars();
    Host(kMeter_DisplayMode, 2); // Out
    Ostrel::Meters& meters = OstrelProbe::Meters(*plug);
    meters.clip.value = 0.2; // the clipper reduces: the LED lights
    OstrelProbe::Modules(*plug).dees[0].meter.value = ReductionOf(-7.5);
    OstrelProbe::Modules(*plug).comp[0].meter.value = ReductionOf(-7.5);
    FeedInputs(Amplitude(-3.0), 100); // the input side shows nothing in Out
    FeedOutputs(0.5, 100);
    IntervalAndTick();
    ASSERT_EQ(Value(Map().ClipLed), 1.0);
    ASSERT_NEAR(Bar(kModDeesser1, true)->GetValue(), 0.5, 1e-12);
    ASSERT_NE(Text(Side(0).HeldText), "-INF");

    // Bypassed: the snapshot's clip value would read dark now; it is stale and not shown.
    meters.clip.value = 0.0;
    Host(kBypass_offon, 1);
    IntervalAndTick();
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
        IntervalAndTick();
        for (const Meter& meter : Map().Meters) {
            EXPECT_EQ(Control(meter.BaseImage)->WantsRedraw(), !bypassed);
            EXPECT_EQ(Control(meter.BypassImage)->WantsRedraw(), bypassed);
        }
    }
}

TEST_F(MeterViewTest, AnUnchangedTextIsNotRedrawn)
{
    Host(kMeter_DisplayMode, 1);
    IntervalAndTick();
    IControl* mode = Control(Side(0).ModeText);
    mode->ClearDirty();
    ASSERT_FALSE(mode->NeedsRedraw());
    IntervalAndTick();
    EXPECT_FALSE(mode->NeedsRedraw());
    Host(kMeter_DisplayMode, 0);
    IntervalAndTick();
    EXPECT_TRUE(mode->NeedsRedraw());
}

TEST_F(MeterViewTest, ControlsNotRecordedOrNoLongerInTheListAreLeftAlone)
{
    // Before a build every entry is -1: the tick writes nothing.
    EditorControlMap& map = OstrelProbe::ControlMap(*plug);
    const EditorControlMap built = map;
    map.Clear();
    Host(kMeter_DisplayMode, 1);
    IntervalAndTick();
    EXPECT_EQ(Text(built.Meters[0].ModeText), "PEAK");
    EXPECT_EQ(Text(built.Meters[1].HeldText), "-144.0");

    // After the list lost its controls, nothing the map names is reached.
    map = built;
    gui->ClearControls();
    IntervalAndTick();
    plug->UpdateControlVisibility();
    plug->RefreshRoutingIndicators();
    EXPECT_EQ(gui->NControls(), 0);
}

} // namespace
} // namespace editortest
