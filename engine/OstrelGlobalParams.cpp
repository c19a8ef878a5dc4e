// The handler's rules for the settings that belong to no module: volumes and their links, phase,
// clipper, meters, monitor, display modes, GUI scale and tooltips.
#include "core/IParam.h"
#include "dsp/DspMath.h"
#include "engine/EqualiserFilters.h"
#include "gui/framework/IGraphics.h"
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// Both ends are themselves legal volumes; a linked partner pushed past either one makes the link
// refuse the move.
constexpr double kVolumeMin = -144.0;
constexpr double kVolumeMax = 12.0;

bool InVolumeRange(double db)
{
    return db >= kVolumeMin && db <= kVolumeMax;
}

} // namespace

// Cases with costly follow-up compare with the stored copy first, so a repeated value does no
// work. Changes to a second parameter are made only under g.mouseDown, so a value arriving any
// other way moves nothing else.
void Ostrel::GlobalParamChanged(int index, const Gesture& g)
{
    const double value = PlainValue(index);
    const int v = int(value);
    switch (index) {
    case kOS_mode: {
        const int factor = OversamplingFactorOf(v);
        // Factors are compared rather than mode numbers, so two modes with the same factor cause
        // no restart.
        if (factor == mOversamplingFactor) {
            return;
        }
        mOversamplingFactor = factor;
        ReinitDSP();
        ResetMeters();
        return;
    }
    case kBypass_offon:
    case kTheme:
        ParamMirror(index).Store(value);
        UpdateControlVisibility();
        return;
    case kParloud_mode:
        mLoudnessMatchMode = v;
        SetupLoudnessMatcher();
        return;
    case kMeter_DisplayMode:
    case kEQ_DisplayMode:
    case kModule_DisplayMode:
        if (ParamMirror(index).Store(value)) {
            UpdateControlVisibility();
        }
        return;
    case kMeter_mode:
        if (mMeterMode == v) {
            return;
        }
        mMeterMode = v;
        for (LevelMeter& meter : mLevelMeters) {
            meter.SetMode(MeterMode(v), ProcessingRate());
        }
        UpdateControlVisibility();
        return;
    case kEQ_Tolerances:
        if (mEQTolerances == v) {
            return;
        }
        mEQTolerances = v;
        for (int eq = 0; eq < 2; ++eq) {
            SetupEQHighPass(eq);
            SetupEQLowPass(eq);
            for (const int band : EqualiserFilters::kSetupOrder) {
                // -1 stands for no particular parameter, since here the whole design changes and
                // not one band setting.
                SetupEQBand(eq, band, -1);
            }
        }
        return;
    case kGUI_scale: {
        if (v == mGUIScaleIndex) {
            return;
        }
        mGUIScaleIndex = v;
        mScaleX = mScaleY = ScaleOfIndex(v);
        // The editor resizes at its next timer tick, on the main thread.
        mRescalePending = true;
        return;
    }
    case kTooltips_offon:
        mTooltips = v;
        if (IGraphics* gui = GetGUI()) {
            // Switching tooltips off leaves mouse-over handling as it is: the controls still hover.
            gui->SetTooltips(v != 0);
            if (v != 0) {
                gui->SetMouseOverHandling(true);
            }
        }
        return;
    case kPhase0_offon:
    case kPhase1_offon:
        ParamMirror(index).Store(value);
        // The input volume link ties the phase switches too: the other side receives the same
        // state, not a toggle.
        if (g.mouseDown && mInVolumeLink != 0) {
            WriteThrough(index == kPhase0_offon ? kPhase1_offon : kPhase0_offon, v);
        }
        return;
    case kInVolL:
    case kInVolR:
    case kOutVolL:
    case kOutVolR:
        VolumeChanged(index, g);
        return;
    case kClip_ceiling:
        if (value == mClipCeiling) {
            return;
        }
        mClipCeiling = value;
        for (ClipperState& clipper : mClipper) {
            clipper.SetCeiling(value);
        }
        // Moving the ceiling by mouse switches the clipper on, as the equaliser bands do.
        if (g.mouseDown && mClipOn == 0) {
            WriteThrough(kClip_offon, 1);
        }
        mGRMeters[kGRClipper].Clear();
        return;
    default:
        break;
    }
    ParamMirror(index).Store(value);
}

// Stores one volume, then lets a mouse move carry the linked ones along. A linked move happens
// completely or is undone, so offsets between sides and the input-output balance survive the range
// limits.
void Ostrel::VolumeChanged(int index, const Gesture& g)
{
    const double v = PlainValue(index);
    double* copies[4] = {&mInVolumeL, &mInVolumeR, &mOutVolumeL, &mOutVolumeR};
    // Taken before the new value is stored, because both the link offsets and the undo need the
    // old ones.
    const double oldIn[2] = {mInVolumeL, mInVolumeR};
    const double oldOut[2] = {mOutVolumeL, mOutVolumeR};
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
    // Runs even for an unchanged value, so the gains match the stored volumes before any early
    // return.
    UpdateVolumeGains();
    if (!g.mouseDown || !changed) {
        return;
    }

    auto write = [this](int param, double db) {
        WriteThrough(param, db);
        UpdateVolumeGains();
    };

    if (!input) {
        if (mOutVolumeLink != 0) {
            // Keeps the old distance: left going from 0 to 3 with right at -2 gives 3 - (0 + 2) =
            // 1.
            const double candidate = v - (oldOut[side] - oldOut[other]);
            if (InVolumeRange(candidate)) {
                write(outParam[other], candidate);
            } else {
                // With left going from 0 to 5 and right at 10, the candidate 15 is too high, so
                // left returns to 0.
                write(outParam[side], oldOut[side]);
            }
        }
        // Moving an output never moves an input.
        return;
    }

    if (mInVolumeLink != 0) {
        const double candidate = v - (oldIn[side] - oldIn[other]);
        if (InVolumeRange(candidate)) {
            write(inParam[other], candidate);
        } else {
            write(inParam[side], oldIn[side]);
        }
    }
    if (mInOutVolumeLink == 0) {
        return;
    }
    // Pointers, so the values are read after the link's writes. If the link put the input back,
    // the difference is zero and the outputs keep their old values.
    const double* nowIn[2] = {&mInVolumeL, &mInVolumeR};
    // The output moves against the input: input from -6 to -2 takes an output of 0 to -4.
    const double ownOut = oldOut[side] + (oldIn[side] - *nowIn[side]);
    auto restoreInputs = [&]() {
        write(inParam[side], oldIn[side]);
        // The other input was written only under the link, so only then is it put back.
        if (mInVolumeLink != 0) {
            write(inParam[other], oldIn[other]);
        }
    };
    if (!InVolumeRange(ownOut)) {
        restoreInputs();
        return;
    }
    write(outParam[side], ownOut);
    if (mOutVolumeLink == 0) {
        return;
    }
    // Uses the other side's own input change; without the input link that is zero and this output
    // stays.
    const double otherOut = oldOut[other] + (oldIn[other] - *nowIn[other]);
    if (!InVolumeRange(otherOut)) {
        // The first output has already moved, so it is undone along with the inputs.
        write(outParam[side], oldOut[side]);
        restoreInputs();
        return;
    }
    write(outParam[other], otherOut);
}

// Clears the level meters and the two total reduction meters; the other reduction meters keep
// their readings.
void Ostrel::ResetMeters()
{
    for (LevelMeter& meter : mLevelMeters) {
        meter.Clear();
    }
    mGRMeters[kGRTotalLeft].Clear();
    mGRMeters[kGRTotalRight].Clear();
}

// Must follow each change to the four volumes, as the gains are derived copies.
void Ostrel::UpdateVolumeGains()
{
    mInGainL = dspmath::DbToGain(mInVolumeL);
    mInGainR = dspmath::DbToGain(mInVolumeR);
    mOutGainL = dspmath::DbToGain(mOutVolumeL);
    mOutGainR = dspmath::DbToGain(mOutVolumeR);
}
