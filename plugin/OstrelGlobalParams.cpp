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
    if (factor == mEngine.OversamplingFactor()) {
        return;
    }
    mEngine.SetOversamplingFactor(factor);
    ReinitDSP();
    mEngine.ResetMeters();
}

void Ostrel::MeterModeChanged(int mode)
{
    if (mEngine.SetMeterMode(mode)) {
        UpdateControlVisibility();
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
    // The clipper's meter is cleared as the ceiling moves, before the clipper switches on by use.
    if (mEngine.SetClipCeiling(value) && g.mouseDown && mEngine.GetSettings().clipOn == 0) {
        WriteThrough(kClip_offon, 1);
    }
}

void Ostrel::VolumeChanged(int index, const Gesture& g)
{
    const double v = PlainValue(index);
    StripEngine::Settings& settings = mEngine.GetSettings();
    double* copies[4] = {&settings.inVolumeL, &settings.inVolumeR, &settings.outVolumeL,
                         &settings.outVolumeR};
    const double oldIn[2] = {settings.inVolumeL, settings.inVolumeR};
    const double oldOut[2] = {settings.outVolumeL, settings.outVolumeR};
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
    mEngine.UpdateVolumeGains();
    if (!g.mouseDown || !changed) {
        return;
    }

    auto write = [this](int param, double db) {
        WriteThrough(param, db);
        mEngine.UpdateVolumeGains();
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
    const double* nowIn[2] = {&settings.inVolumeL, &settings.inVolumeR};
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
