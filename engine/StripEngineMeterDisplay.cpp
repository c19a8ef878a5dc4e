// StripEngine meter display, the engine half: once per display interval the readings of the level and
// gain-reduction meters become needle positions, lamps, bar values and texts in a snapshot that
// the editor applies on its GUI tick. Nothing here allocates or locks.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dsp/DspMath.h"
#include "engine/StripEngine.h"

namespace {

// A reading this far above the reference lights the over-reference lamp.
constexpr double kLampThresholdDb = 0.01;
// Bars are fractions of a full-scale reduction: -15 dB fills an ordinary bar, while a gate's bar
// is full at -60 dB but clamped only at -72 dB, so its value can reach 1.2.
constexpr double kBarFloorDb = -15.0;
constexpr double kGateBarFloorDb = -72.0;
constexpr double kGateBarFullDb = -60.0;

// Only the GR and Out values are tested; any other setting shows the input meters.
enum DisplayMode : int { kDisplayIn = 0, kDisplayGr = 1, kDisplayOut = 2 };

constexpr const char* kBypassedText = "    ";
constexpr const char* kSilentText = "-INF";

// "%.*f" under the C locale without allocation; the text is cut to fit.
void FormatFixed(char (&out)[MeterDisplaySnapshot::kTextSize], double value, int precision)
{
    // One byte is held back for the terminator. When the digits do not fit, to_chars reports an
    // error and leaves the buffer unspecified, so the text becomes empty instead.
    const auto result = std::to_chars(out, out + sizeof(out) - 1, value, std::chars_format::fixed, precision);
    *(result.ec == std::errc() ? result.ptr : out) = '\0';
}

void SetText(char (&out)[MeterDisplaySnapshot::kTextSize], const char* text)
{
    std::strncpy(out, text, sizeof(out) - 1);
    // strncpy writes no terminator when the source fills the space it is given.
    out[sizeof(out) - 1] = '\0';
}

// dB of a gain-reduction meter value: the gain it stands for, -144 at full reduction.
double ReductionDb(const GainReductionMeter& meter, double x)
{
    return GainReductionMeter::ReadingDb(meter.ReadingOf(x));
}

const char* MeterModeName(int mode)
{
    // The cases must match those in MeterReference, or the display would name one mode and
    // subtract the reference of another; unknown values count as peak in both.
    switch (mode) {
    case int(MeterMode::Rms):
        return "RMS";
    case int(MeterMode::EbuMomentary):
        return "EBU ML";
    case int(MeterMode::EbuShortTerm):
        return "EBU SL";
    case int(MeterMode::Vu):
        return "VU";
    default:
        return "PEAK";
    }
}

} // namespace

double StripEngine::MeterReference() const
{
    switch (mSettings.meterMode) {
    case int(MeterMode::Rms):
        return mSettings.meterRMSRef;
    case int(MeterMode::EbuMomentary):
        return mSettings.meterEBUMLRef;
    case int(MeterMode::EbuShortTerm):
        return mSettings.meterEBUSLRef;
    case int(MeterMode::Vu):
        return mSettings.meterVURef;
    default:
        return mSettings.meterPeakRef;
    }
}

void StripEngine::UpdateMeterDisplay()
{
    // With updateSamples at 4, three calls only count and the fourth resets the counter and
    // publishes. At 0 or 1 every call publishes.
    const int n = mMeters.updateCounter + 1;
    if (n < mMeters.updateSamples) {
        mMeters.updateCounter = n;
        return;
    }
    mMeters.updateCounter = 0;
    // The slot is filled completely before Publish, so the reader is never handed a half-written
    // snapshot.
    ComputeMeterSnapshot(mMeters.snapshots.WriteSlot());
    mMeters.snapshots.Publish();
}

void StripEngine::AdvanceMeterDisplay(int frames)
{
    // Gives the same counter and snapshots as one UpdateMeterDisplay call per sample. With an
    // interval of 100, the counter at 90 and 256 frames, it publishes after 10, 110 and 210
    // samples and leaves the counter at 46. The lower bound of 1 on the step keeps the loop
    // advancing when the counter has already reached the interval.
    while (frames > 0) {
        // The samples up to and including the one that ends the interval; the ones before it only
        // move the counter.
        const int toInterval = std::max(1, mMeters.updateSamples - mMeters.updateCounter);
        if (frames < toInterval) {
            mMeters.updateCounter += frames;
            return;
        }
        // Stops one short of the interval because UpdateMeterDisplay adds the last sample itself.
        mMeters.updateCounter += toInterval - 1;
        UpdateMeterDisplay();
        frames -= toInterval;
    }
}

void StripEngine::ComputeMeterSnapshot(MeterDisplaySnapshot& s)
{
    // Counts bypassed snapshots too, so successive ones differ in serial even when their readings
    // are the same.
    ++mMeters.snapshotSerial;
    s.serial = mMeters.snapshotSerial;
    s.bypassed = mSettings.bypass == 1;
    if (s.bypassed) {
        for (MeterDisplaySnapshot::Side& side : s.sides) {
            side.needle = side.heldNeedle = side.lamp = 0.0;
            SetText(side.heldText, kSilentText);
            SetText(side.peakText, kSilentText);
            SetText(side.modeText, kBypassedText);
            SetText(side.referenceText, kBypassedText);
        }
        std::fill(std::begin(s.bars), std::end(s.bars), 0.0);
        return;
    }

    const double ref = MeterReference();
    const bool gr = mSettings.meterDisplayMode == kDisplayGr;
    for (int side = 0; side < 2; ++side) {
        MeterDisplaySnapshot::Side& out = s.sides[side];
        double current, held, peak;
        if (gr) {
            const GainReductionMeter& total = side == 0 ? mMeters.totalLeft : mMeters.totalRight;
            const GainReductionMeter& heldTotal = side == 0 ? mMeters.heldLeft : mMeters.heldRight;
            // Current and peak come from the running total, but the held needle has a meter of its
            // own. No reference is subtracted, as these are reductions and not levels.
            current = ReductionDb(total, total.value);
            held = ReductionDb(heldTotal, heldTotal.value);
            peak = ReductionDb(total, total.peak);
            out.lamp = 0.0;
            SetText(out.referenceText, " ");
            SetText(out.modeText, "GR");
        } else {
            // Adding side relies on each right meter following its left one in LevelMeterIndex.
            const int index =
                mSettings.meterDisplayMode == kDisplayOut ? kMeterOutLeft + side : kMeterInLeft + side;
            const LevelMeter& meter = mMeters.levels[index];
            const double factor = meter.Follower().DbFactor();
            // Readings are relative to the reference: a level of -15 dB against a reference of -18
            // gives 3 and lights the lamp, while -18 gives 0 and does not. A level of zero makes
            // the logarithm minus infinity, which the silence test below turns into the silent
            // text.
            current = std::log(meter.Level() * meter.CalibrationGain()) * factor - ref;
            held = std::log(meter.Follower().Value()) * factor - ref;
            peak = std::log(meter.Maximum() * meter.CalibrationGain()) * factor - ref;
            out.lamp = current > kLampThresholdDb ? 1.0 : 0.0;
            FormatFixed(out.referenceText, ref, 0);
            SetText(out.modeText, MeterModeName(mSettings.meterMode));
        }
        out.needle = MeterNeedleShape.ToNormalized(current);
        out.heldNeedle = MeterNeedleShape.ToNormalized(held);
        // Level readings have had the reference subtracted, so the silence limit is shifted by the
        // same amount before comparing.
        const double silence = dspmath::kSilenceDb - ref;
        if (held > silence) {
            FormatFixed(out.heldText, held, 1);
        } else {
            SetText(out.heldText, kSilentText);
        }
        if (peak > silence) {
            FormatFixed(out.peakText, peak, 1);
        } else {
            SetText(out.peakText, kSilentText);
        }
    }

    // The clipper's reading is a gain, so anything below 1 means it is reducing the signal.
    s.clipLed = mMeters.clip.Reading() < 1.0 ? 1.0 : 0.0;
    for (int module = 0; module < kNumModuleIds; ++module) {
        const GainReductionMeter* bar = mModules.Meter(module);
        if (bar == nullptr) {
            // A module without a gain-reduction meter has no bar to compute, and its entry is left
            // as it was.
            continue;
        }
        const GainReductionMeter& meter = *bar;
        const bool gate = module == kModGate1 || module == kModGate2;
        const double floor = gate ? kGateBarFloorDb : kBarFloorDb;
        const double db = ReductionDb(meter, meter.value);
        const double d = db == dspmath::kSilenceDb ? floor : std::clamp(db, floor, 0.0);
        // Both numbers are zero or negative, so the bar grows with the reduction: -6 dB on a
        // compressor gives 0.4 and -30 dB on a gate gives 0.5.
        s.bars[module] = d / (gate ? kGateBarFullDb : kBarFloorDb);
    }
}
