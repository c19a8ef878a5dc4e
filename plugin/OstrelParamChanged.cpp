// The frame of the parameter-change handler: lock, re-entry guard, gesture flags, and the dispatch of every
// parameter by the rule of its row.
#include <atomic>

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "model/GuiCommand.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

Ostrel::Gesture Ostrel::ReadGesture() const
{
    Gesture g;
    // The flags describe the GUI thread's mouse: host automation arriving on another thread while
    // the user holds the mouse is no gesture.
    const IGraphics* gui = GetGUI();
    if (gui && gui->OnGuiThread()) {
        const IMouseMod mod = gui->mLastMouseMod.load();
        g.mouseDown = gui->mMouseIsDown.load();
        g.shift = mod.S;
        g.wheel = mod.W;
        g.left = mod.L;
        g.right = mod.R;
    }
    return g;
}

double Ostrel::PlainValue(int index)
{
    const IParam* param = GetParam(index);
    return param != nullptr ? param->Value() : 0.0;
}

void Ostrel::WriteThrough(int index, double plainValue)
{
    ParamMirror(index).Store(plainValue);
    WriteParamThrough(index, plainValue);
}

bool Ostrel::CaptureEngineCopies(int first, int last)
{
    bool changed = false;
    for (int p = first; p <= last; ++p) {
        changed |= ParamMirror(p).Store(PlainValue(p));
    }
    return changed;
}

bool Ostrel::CaptureRows(int module, ParameterTable::Part part, ParameterTable::Rule rule)
{
    bool changed = false;
    for (const Row& row : ParameterTable::Rows()) {
        if (row.module == module && row.part == part && row.rule == rule) {
            changed |= ParamMirror(row.index).Store(PlainValue(row.index));
        }
    }
    return changed;
}

void Ostrel::ParamChanged(int index)
{
    RecMutex::Guard lock(PluginLock());
    // Writing through and hosts that echo a sent value straight back land here again; the engine
    // copy written before the nested call is what must take effect.
    if (mParamChangeBusy) {
        return;
    }
    mParamChangeBusy = true;
    // The mouse state changes on the main thread; one reading keeps the whole call consistent.
    mGesture = ReadGesture();
    const Gesture g = mGesture;

    if (const Row* row = ParameterTable::Find(index)) {
        ApplyRule(*row, g);
    } else if (index >= 0 && index <= kGuiCommandLast) {
        RunGuiCommand(index, g);
    }
    ApplyLatencyTail();

    mParamChangeBusy = false;
}

void Ostrel::ApplyRule(const Row& row, const Gesture& g)
{
    using enum ParameterTable::Rule;
    const int index = row.index;
    const double value = PlainValue(index);
    switch (row.rule) {
    case Store:
    case EqPartOn:
        ParamMirror(index).Store(value);
        break;
    case Visibility:
        ParamMirror(index).Store(value);
        UpdateControlVisibility();
        break;
    case Display:
        if (ParamMirror(index).Store(value)) {
            UpdateControlVisibility();
        }
        break;
    case Oversampling:
        OversamplingChanged(int(value));
        break;
    case GuiScale:
        GuiScaleChanged(int(value));
        break;
    case Loudness:
        ParamMirror(index).Store(value);
        mEngine.SetupLoudnessMatcher();
        break;
    case Tooltips:
        TooltipsChanged(int(value));
        break;
    case Phase:
        PhaseChanged(index, g);
        break;
    case Volume:
        VolumeChanged(index, g);
        break;
    case ClipCeiling:
        ClipCeilingChanged(value, g);
        break;
    case MeterMode:
        MeterModeChanged(int(value));
        break;
    case Tolerances:
        mEngine.SetEqTolerances(int(value));
        break;
    case Routing:
        RoutingParamChanged(index, g);
        break;
    case ModuleOn:
    case ModuleSolo:
    case Placement:
        ModuleSwitchChanged(row, g);
        break;
    case EqSetup:
        EqSetupChanged(row, g);
        break;
    case EqSolo:
        EqBandSoloChanged(row, g);
        break;
    case SideChain:
    case SideChainMonitor:
        SideChainParamChanged(row, g);
        break;
    case PairLink:
        PairLinkChanged(row);
        break;
    case PairSetting:
        PairSettingChanged(row, g);
        break;
    case Saturation:
        SaturationParamChanged(index, g);
        break;
    }
}
