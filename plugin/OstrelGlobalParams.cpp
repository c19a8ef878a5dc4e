// The handler's rules for the settings that belong to no module: oversampling, volumes and their links,
// phase, clipper, meters, tolerances, GUI scale and tooltips.
#include "core/IParam.h"
#include "dsp/DspMath.h"
#include "engine/EqualiserFilters.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

constexpr double kVolumeMin = -144.0;
constexpr double kVolumeMax = 12.0;

bool InVolumeRange(double db)
{
    return db >= kVolumeMin && db <= kVolumeMax;
}

} // namespace

void Ostrel::OversamplingChanged(int mode)
{
    const int factor = OversamplingFactorOf(mode);
    if (factor == mOs.factor) {
        return;
    }
    mOs.factor = factor;
    ReinitDSP();
    ResetMeters();
}

void Ostrel::MeterModeChanged(int mode)
{
    if (mSettings.meterMode == mode) {
        return;
    }
    mSettings.meterMode = mode;
    for (LevelMeter& meter : mMeters.levels) {
        meter.SetMode(MeterMode(mode), ProcessingRate());
    }
    UpdateControlVisibility();
}

void Ostrel::TolerancesChanged(int on)
{
    if (mSettings.eqTolerances == on) {
        return;
    }
    mSettings.eqTolerances = on;
    for (int eq = 0; eq < 2; ++eq) {
        SetupEQHighPass(eq);
        SetupEQLowPass(eq);
        for (const int band : EqualiserFilters::kSetupOrder) {
            SetupEQBand(eq, band, -1);
        }
    }
}

void Ostrel::GuiScaleChanged(int scaleIndex)
{
    if (scaleIndex == mGUIScaleIndex) {
        return;
    }
    mGUIScaleIndex = scaleIndex;
    mScaleX = mScaleY = ScaleOfIndex(scaleIndex);
    // The editor resizes at its next timer tick, on the main thread.
    mRescalePending = true;
}

void Ostrel::TooltipsChanged(int on)
{
    mPlugSettings.tooltips = on;
    if (IGraphics* gui = GetGUI()) {
        // Switching tooltips off leaves mouse-over handling as it is: the controls still hover.
        gui->SetTooltips(on != 0);
        if (on != 0) {
            gui->SetMouseOverHandling(true);
        }
    }
}

void Ostrel::PhaseChanged(int index, const Gesture& g)
{
    const double value = PlainValue(index);
    ParamMirror(index).Store(value);
    if (g.mouseDown && mPlugSettings.inVolumeLink != 0) {
        WriteThrough(index == kPhase0_offon ? kPhase1_offon : kPhase0_offon, int(value));
    }
}

void Ostrel::ClipCeilingChanged(double value, const Gesture& g)
{
    if (value == mSettings.clipCeiling) {
        return;
    }
    mSettings.clipCeiling = value;
    for (ClipperState& clipper : mDsp.clipper) {
        clipper.SetCeiling(value);
    }
    if (g.mouseDown && mSettings.clipOn == 0) {
        WriteThrough(kClip_offon, 1);
    }
    mMeters.clip.Clear();
}

void Ostrel::VolumeChanged(int index, const Gesture& g)
{
    const double v = PlainValue(index);
    double* copies[4] = {&mSettings.inVolumeL, &mSettings.inVolumeR, &mSettings.outVolumeL,
                         &mSettings.outVolumeR};
    const double oldIn[2] = {mSettings.inVolumeL, mSettings.inVolumeR};
    const double oldOut[2] = {mSettings.outVolumeL, mSettings.outVolumeR};
    const bool input = index == kInVolL || index == kInVolR;
    const int side = (index == kInVolL || index == kOutVolL) ? 0 : 1;
    const int other = 1 - side;
    const int inParam[2] = {kInVolL, kInVolR};
    const int outParam[2] = {kOutVolL, kOutVolR};
    double* own = copies[(input ? 0 : 2) + side];

    const bool changed = v != *own;
    if (changed) {
        *own = v;
    }
    UpdateVolumeGains();
    if (!g.mouseDown || !changed) {
        return;
    }

    auto write = [this](int param, double db) {
        WriteThrough(param, db);
        UpdateVolumeGains();
    };

    if (!input) {
        if (mPlugSettings.outVolumeLink != 0) {
            const double candidate = v - (oldOut[side] - oldOut[other]);
            if (InVolumeRange(candidate)) {
                write(outParam[other], candidate);
            } else {
                write(outParam[side], oldOut[side]);
            }
        }
        // Moving an output never moves an input.
        return;
    }

    if (mPlugSettings.inVolumeLink != 0) {
        const double candidate = v - (oldIn[side] - oldIn[other]);
        if (InVolumeRange(candidate)) {
            write(inParam[other], candidate);
        } else {
            write(inParam[side], oldIn[side]);
        }
    }
    if (mPlugSettings.inOutVolumeLink == 0) {
        return;
    }
    const double* nowIn[2] = {&mSettings.inVolumeL, &mSettings.inVolumeR};
    const double ownOut = oldOut[side] + (oldIn[side] - *nowIn[side]);
    auto restoreInputs = [&]() {
        write(inParam[side], oldIn[side]);
        if (mPlugSettings.inVolumeLink != 0) {
            write(inParam[other], oldIn[other]);
        }
    };
    if (!InVolumeRange(ownOut)) {
        restoreInputs();
        return;
    }
    write(outParam[side], ownOut);
    if (mPlugSettings.outVolumeLink == 0) {
        return;
    }
    const double otherOut = oldOut[other] + (oldIn[other] - *nowIn[other]);
    if (!InVolumeRange(otherOut)) {
        write(outParam[side], oldOut[side]);
        restoreInputs();
        return;
    }
    write(outParam[other], otherOut);
}

void Ostrel::ResetMeters()
{
    for (LevelMeter& meter : mMeters.levels) {
        meter.Clear();
    }
    mMeters.totalLeft.Clear();
    mMeters.totalRight.Clear();
}

void Ostrel::UpdateVolumeGains()
{
    mDsp.inGainL = dspmath::DbToGain(mSettings.inVolumeL);
    mDsp.inGainR = dspmath::DbToGain(mSettings.inVolumeR);
    mDsp.outGainL = dspmath::DbToGain(mSettings.outVolumeL);
    mDsp.outGainR = dspmath::DbToGain(mSettings.outVolumeR);
}
