// Test access to the strip engine's state that no call of its owner's interface shows.
#pragma once

#include <type_traits>

#include "engine/StripEngine.h"

// Each accessor takes an engine, const or not, and hands back its part with the same constness.
struct StripEngineProbe {
    template <class E> static auto& Dsp(E& engine) { return Check(engine).mDsp; }
    template <class E> static auto& BypassRings(E& engine) { return Check(engine).mBypassRings; }
    template <class E> static auto& Meters(E& engine) { return Check(engine).mMeters; }
    template <class E> static auto& Oversampling(E& engine) { return Check(engine).mOs; }
    template <class E> static auto& LatencySamples(E& engine) { return Check(engine).mLatencySamples; }
    template <class E> static auto& MeterNeedleShape(E& engine) { return Check(engine).MeterNeedleShape; }

private:
    template <class E> static E& Check(E& engine)
    {
        static_assert(std::is_same_v<std::remove_const_t<E>, StripEngine>);
        return engine;
    }
};
