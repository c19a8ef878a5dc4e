// Test access to the plug-in object's state that no parameter or handler call shows.
#pragma once

#include <type_traits>

#include "plugin/Ostrel.h"
#include "tests/engine/StripEngineProbe.h"

// Each accessor takes a plug-in object (or a test's subclass of it), const or not, and hands back its part
// with the same constness. The engine's parts are reached through the plug-in's engine: what its owner
// interface answers through Engine, the rest through the engine's probe.
struct OstrelProbe {
    template <class P> static auto& Engine(P& plug) { return Check(plug).mEngine; }
    template <class P> static auto& Dsp(P& plug) { return StripEngineProbe::Dsp(Engine(plug)); }
    template <class P> static auto& BypassRings(P& plug)
    {
        return StripEngineProbe::BypassRings(Engine(plug));
    }
    template <class P> static auto& Meters(P& plug) { return StripEngineProbe::Meters(Engine(plug)); }
    template <class P> static auto& Oversampling(P& plug)
    {
        return StripEngineProbe::Oversampling(Engine(plug));
    }
    template <class P> static auto& LatencySamples(P& plug)
    {
        return StripEngineProbe::LatencySamples(Engine(plug));
    }
    template <class P> static auto& MeterNeedleShape(P& plug)
    {
        return StripEngineProbe::MeterNeedleShape(Engine(plug));
    }
    template <class P> static auto& PlugSettings(P& plug) { return Check(plug).mPlugSettings; }
    template <class P> static auto& ParamChangeBusy(P& plug) { return Check(plug).mParamChangeBusy; }
    template <class P> static auto& GuiScaleIndex(P& plug) { return Check(plug).mGUIScaleIndex; }
    template <class P> static auto& Links(P& plug) { return Check(plug).mLinks; }

private:
    template <class P> static std::conditional_t<std::is_const_v<P>, const Ostrel&, Ostrel&> Check(P& plug)
    {
        static_assert(std::is_base_of_v<Ostrel, std::remove_const_t<P>>);
        return plug;
    }
};
