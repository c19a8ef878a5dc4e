// The strip engine's construction and its owner's interface; its other operations are defined by their
// parts (set-up, latency, oversampling, module chain, output stage, meter display, processing).
#include "engine/StripEngine.h"

#include <algorithm>
#include <iterator>

#include "dsp/DspMath.h"
#include "model/ParameterTable.h"

// Takes the owner's changes to format, routing and settings, and carries the settings on to the
// gains, meters, clippers and filters that depend on them. The setters that answer a bool compare
// with the stored value first and return early when it is equal, so false means no derived state
// was touched. Taking the host format only records it and rebuilds nothing. Nothing here takes a
// lock, so the owner must keep these calls from overlapping with processing.
StripEngine::StripEngine()
{
    ParameterTable::FillMeterNeedleShape(MeterNeedleShape);
}

bool StripEngine::TakeHostFormat(double sampleRate, int blockSize)
{
    // A NaN rate never equals itself, so it counts as a change.
    if (sampleRate == mEngineSampleRate && blockSize == mEngineBlockSize) {
        return false;
    }
    mEngineSampleRate = sampleRate;
    mEngineBlockSize = blockSize;
    return true;
}

void StripEngine::DeclareChannels(int inputs, int outputs)
{
    mDeclaredInputs = inputs;
    mDeclaredOutputs = outputs;
}

void StripEngine::SetProcessingOrder(const int (&order)[kNumRoutingSlots])
{
    std::copy(std::begin(order), std::end(order), std::begin(mDsp.processingOrder));
}

bool StripEngine::SwapIntoPosition(int position, int module)
{
    if (position < 0 || position >= kNumRoutingSlots) {
        return false;
    }
    int* order = mDsp.processingOrder;
    const int current = order[position];
    if (current == module) {
        return false;
    }
    int held = -1;
    // The search runs to the end, so of several matches the last one is swapped. With 4, 7, 9 in
    // the first three positions, putting 9 at position 0 finds held = 2 and leaves 9, 7, 4.
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        if (order[k] == module) {
            held = k;
        }
    }
    // Without this exit the displaced module would have no position to go to, and the write to
    // order[held] would land before the array.
    if (held < 0) {
        return false;
    }
    order[position] = module;
    order[held] = current;
    return true;
}

void StripEngine::UpdateVolumeGains()
{
    // The stored gains do not follow the volumes by themselves, so this must run after a change to
    // any of the four.
    mDsp.inGainL = dspmath::DbToGain(mSettings.inVolumeL);
    mDsp.inGainR = dspmath::DbToGain(mSettings.inVolumeR);
    mDsp.outGainL = dspmath::DbToGain(mSettings.outVolumeL);
    mDsp.outGainR = dspmath::DbToGain(mSettings.outVolumeR);
}

bool StripEngine::SetMeterMode(int mode)
{
    if (mSettings.meterMode == mode) {
        return false;
    }
    mSettings.meterMode = mode;
    for (LevelMeter& meter : mMeters.levels) {
        meter.SetMode(MeterMode(mode), ProcessingRate());
    }
    return true;
}

bool StripEngine::SetEqTolerances(int on)
{
    if (mSettings.eqTolerances == on) {
        return false;
    }
    mSettings.eqTolerances = on;
    for (int eq = 0; eq < 2; ++eq) {
        SetupEQHighPass(eq);
        SetupEQLowPass(eq);
        for (const int band : EqualiserFilters::kSetupOrder) {
            SetupEQBand(eq, band, -1);
        }
    }
    return true;
}

bool StripEngine::SetClipCeiling(double ceiling)
{
    if (ceiling == mSettings.clipCeiling) {
        return false;
    }
    mSettings.clipCeiling = ceiling;
    for (ClipperState& clipper : mDsp.clipper) {
        clipper.SetCeiling(ceiling);
    }
    // What the meter holds was measured against the former ceiling.
    mMeters.clip.Clear();
    return true;
}

void StripEngine::ResetMeters()
{
    for (LevelMeter& meter : mMeters.levels) {
        meter.Clear();
    }
    mMeters.totalLeft.Clear();
    mMeters.totalRight.Clear();
}
