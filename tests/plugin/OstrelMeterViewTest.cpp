// The meter display end to end: the levels the render thread meters reach the editor's VU meters as
// readings of their mode, once per display interval, on the GUI tick.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/CLocaleText.h"
#include "gui/controls/ITextControlExt.h"
#include "tests/plugin/OstrelEditorFixture.h"
#include "tests/plugin/OstrelProbe.h"

namespace {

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

class OstrelMeterView : public OstrelWithEditor {
protected:
    using Meter = EditorControlMap::MeterDisplayControls;

    // The render thread ends a display interval; the GUI tick follows.
    void IntervalAndTick()
    {
        auto& meters = OstrelProbe::Meters(*plug);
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
    std::string Text(int index) const
    {
        const auto* text = dynamic_cast<const ITextControlExt*>(Control(index));
        return text ? text->Text() : "<not a text control>";
    }
    double Value(int index) const { return Control(index)->GetValue(); }
    const Meter& Side(int side) const { return Map().Meters[side]; }
};

TEST_F(OstrelMeterView, At4xOversamplingTheDisplayChangesEvery4410Samples)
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
    const std::string expected = Fixed1(-20.0 - plug->GetParam(kMeter_PeakRef)->Value());
    for (int i = 0; i < 4409; ++i) {
        plug->UpdateMeterDisplay();
    }
    plug->EditorIdle();
    EXPECT_EQ(Text(peak), "-INF");
    plug->UpdateMeterDisplay();
    plug->EditorIdle();
    EXPECT_EQ(Text(peak), expected);
}

TEST_F(OstrelMeterView, BothMetersShowTheReadingOfTheirMode)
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
    FeedInputs(0.1 / OstrelProbe::Meters(*plug).levels[StripEngine::kMeterInLeft].CalibrationGain());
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

TEST_F(OstrelMeterView, LampLightsOnlyMoreThanAHundredthOfADecibelAboveTheReference)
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

TEST_F(OstrelMeterView, HeldReadingAtOrBelowTheSilenceLineReadsInf)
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

} // namespace
