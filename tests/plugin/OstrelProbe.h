// Test access to the plug-in object's state that no parameter or handler call shows.
#pragma once

#include <type_traits>

#include "plugin/Ostrel.h"

// Each accessor takes a plug-in object (or a test's subclass of it), const or not, and hands back its part
// with the same constness.
struct OstrelProbe {
    template <class P> static auto& Settings(P& plug) { return Check(plug).mSettings; }
    template <class P> static auto& Dsp(P& plug) { return Check(plug).mDsp; }
    template <class P> static auto& PlugSettings(P& plug) { return Check(plug).mPlugSettings; }
    template <class P> static auto& Modules(P& plug) { return Check(plug).mModules; }
    template <class P> static auto& BypassRings(P& plug) { return Check(plug).mBypassRings; }
    template <class P> static auto& Meters(P& plug) { return Check(plug).mMeters; }
    template <class P> static auto& Oversampling(P& plug) { return Check(plug).mOs; }
    template <class P> static auto& LatencySamples(P& plug) { return Check(plug).mLatencySamples; }
    template <class P> static auto& EngineSampleRate(P& plug) { return Check(plug).mEngineSampleRate; }
    template <class P> static auto& ParamChangeBusy(P& plug) { return Check(plug).mParamChangeBusy; }
    template <class P> static auto& GuiScaleIndex(P& plug) { return Check(plug).mGUIScaleIndex; }
    template <class P> static auto& MeterNeedleShape(P& plug) { return Check(plug).MeterNeedleShape; }
    template <class P> static auto& Links(P& plug) { return Check(plug).mLinks; }
    template <class P> static auto& ControlMap(P& plug) { return Check(plug).mEditor.mControlMap; }

private:
    template <class P> static std::conditional_t<std::is_const_v<P>, const Ostrel&, Ostrel&> Check(P& plug)
    {
        static_assert(std::is_base_of_v<Ostrel, std::remove_const_t<P>>);
        return plug;
    }
};
