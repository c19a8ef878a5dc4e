// The frame of the parameter-change handler: lock, re-entry guard, gesture flags and dispatch.
#include <atomic>

#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "plugin/GuiCommand.h"
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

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

    if (index >= 0 && index <= kGuiCommandLast) {
        if (index <= kMonitor_mode1 || index == kEQ_DisplayMode || index == kModule_DisplayMode ||
            index == kTheme || index == kEQ_Tolerances) {
            GlobalParamChanged(index, g);
        } else if (index >= kRoutingPos0 && index <= kRoutingPos12) {
            RoutingParamChanged(index, g);
        } else if (index < kNumParams) {
            if (!EqParamChanged(index, g) && !SideChainParamChanged(index, g) &&
                !DynamicsParamChanged(index, g) && !SaturationParamChanged(index, g)) {
                ModuleSwitchChanged(index, g);
            }
        } else {
            RunGuiCommand(index, g);
        }
    }
    ApplyLatencyTail();

    mParamChangeBusy = false;
}
