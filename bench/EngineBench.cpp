// The whole channel strip per stereo host frame at 48 kHz, at each oversampling factor, and each
// module's share on its own (items/s in the output count stereo host frames).
//
// The fixed setting: both equalisers with every band on and 48 dB/oct high- and low-pass slopes,
// both compressors (VCA), both gates, both de-essers, both limiters, saturation "warm" with 5
// stages, loudness matching (mode 1) and the clipper, on noise at -6 dBFS in blocks of 256.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <numeric>

#include "bench/BlockRunner.h"
#include "engine/EqualiserFilters.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

namespace {

constexpr double kRate = 48000.0;
constexpr int kSlope48dB = 5;
constexpr int kWarm = 1;
constexpr int kAllModules = -1;
constexpr int kNoModule = -2;

const int kModules[] = {kModEQ1,      kModEQ2,      kModComp1,  kModComp2,  kModGate1, kModGate2,
                        kModDeesser1, kModDeesser2, kModLimit1, kModLimit2, kModSat};

std::unique_ptr<Ostrel> MakeStrip(int factor, int only)
{
    auto plug = std::make_unique<Ostrel>();
    Ostrel& p = *plug;
    p.StoreSampleRate(kRate);
    StripEngine& engine = OstrelProbe::Engine(p);
    engine.SetOversamplingFactor(factor);
    int order[StripEngine::kNumRoutingSlots];
    std::iota(std::begin(order), std::end(order), 0);
    engine.SetProcessingOrder(order);
    for (int module = kModGate1; module < kNumModuleIds; ++module) {
        StripModule& m = engine.GetModules().Strip(module);
        m.offon = 0;
        m.Solo = 0;
        m.ProcMode = 0;
        m.SCMode = 0;
        m.SCMonitor = 0;
    }
    for (int module : kModules) {
        engine.GetModules().Strip(module).offon = (only == kAllModules || only == module) ? 1 : 0;
    }
    for (EqualiserModule& module : engine.GetModules().eq) {
        EqualiserSettings& eq = module.settings;
        eq.HPoffon = eq.LPoffon = 1;
        eq.HPslope = eq.LPslope = kSlope48dB;
        for (EqBandSettings& band : eq.bands) {
            band.offon = 1;
            band.gain = 3.0;
            band.solo = 0;
        }
    }
    engine.GetModules().sat.settings.mode = kWarm;
    engine.GetModules().sat.settings.stages = 5;
    const bool all = only == kAllModules;
    engine.GetSettings().loudnessMatchMode = all ? 1 : 0;
    engine.GetSettings().clipOn = all ? 1 : 0;
    p.ResetProcessing();
    p.MarkInputsConnected(0, 2, true);
    p.MarkOutputsConnected(0, 2, true);
    return plug;
}

void BM_Strip(benchmark::State& state)
{
    const int factor = int(state.range(0));
    auto plug = MakeStrip(factor, int(state.range(1)));
    const auto noise = benchsupport::NoiseBlock(0.5);
    std::array<double, benchsupport::kBlock> left = noise, right = noise, side{}, outL{}, outR{};
    double* inputs[3] = {left.data(), right.data(), side.data()};
    double* outputs[2] = {outL.data(), outR.data()};
    // Past the chains' start-up and the limiters' look-ahead glide.
    for (int i = 0; i < 200; ++i) {
        plug->ProcessBlock(inputs, outputs, int(benchsupport::kBlock));
    }
    for (auto _ : state) {
        plug->ProcessBlock(inputs, outputs, int(benchsupport::kBlock));
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(benchsupport::kBlock));
}

} // namespace

// Arguments: oversampling factor; -1 every module, -2 none, else the one module switched on.
BENCHMARK(BM_Strip)->ArgsProduct({{1, 2, 4}, {kAllModules, kNoModule}});
BENCHMARK(BM_Strip)->ArgsProduct({{1}, {kModEQ1, kModComp1, kModGate1, kModDeesser1, kModLimit1, kModSat}});
