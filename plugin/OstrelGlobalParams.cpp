// The handler's rules for the settings that belong to no module: oversampling, volumes and their links,
// phase, clipper, meters, tolerances, GUI scale and tooltips.
#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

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
    const StripEngine::Settings& settings = mEngine.GetSettings();
    const double oldIn[2] = {settings.inVolumeL, settings.inVolumeR};
    const double oldOut[2] = {settings.outVolumeL, settings.outVolumeR};
    const bool changed = ParamMirror(index).Store(v);
    mEngine.UpdateVolumeGains();
    if (!g.mouseDown || !changed) {
        return;
    }

    const bool input = index == kInVolL || index == kInVolR;
    const int side = (index == kInVolL || index == kOutVolL) ? 0 : 1;
    const int other = 1 - side;
    constexpr int kInParams[2] = {kInVolL, kInVolR};
    constexpr int kOutParams[2] = {kOutVolL, kOutVolR};
    // The four volumes share one range.
    const IParam* range = GetParam(index);
    const auto inRange = [range](double db) { return db >= range->Min() && db <= range->Max(); };
    const auto write = [this](int param, double db) {
        WriteThrough(param, db);
        mEngine.UpdateVolumeGains();
    };
    // A linked pair keeps its difference: the other side follows where it can, else this side goes back.
    const auto followLink = [&](const int(&params)[2], const double(&old)[2]) {
        const double candidate = v - (old[side] - old[other]);
        if (inRange(candidate)) {
            write(params[other], candidate);
        } else {
            write(params[side], old[side]);
        }
    };

    if (!input) {
        if (mPlugSettings.outVolumeLink != 0) {
            followLink(kOutParams, oldOut);
        }
        // Moving an output never moves an input.
        return;
    }

    if (mPlugSettings.inVolumeLink != 0) {
        followLink(kInParams, oldIn);
    }
    if (mPlugSettings.inOutVolumeLink == 0) {
        return;
    }
    // The outputs move against the inputs' net change, so the strip's overall gain stays.
    const double nowIn[2] = {settings.inVolumeL, settings.inVolumeR};
    const auto restoreInputs = [&]() {
        write(kInParams[side], oldIn[side]);
        if (mPlugSettings.inVolumeLink != 0) {
            write(kInParams[other], oldIn[other]);
        }
    };
    const double ownOut = oldOut[side] + (oldIn[side] - nowIn[side]);
    if (!inRange(ownOut)) {
        restoreInputs();
        return;
    }
    write(kOutParams[side], ownOut);
    if (mPlugSettings.outVolumeLink == 0) {
        return;
    }
    const double otherOut = oldOut[other] + (oldIn[other] - nowIn[other]);
    if (!inRange(otherOut)) {
        write(kOutParams[side], oldOut[side]);
        restoreInputs();
        return;
    }
    write(kOutParams[other], otherOut);
}
