// Per channel and sample cost of the level meter in each mode, the de-esser, saturation and the
// loudness matcher (items/s in the output count channel-samples).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "bench/BlockRunner.h"
#include "dsp/DeEsser.h"
#include "dsp/LevelMeter.h"
#include "dsp/LoudnessMatcher.h"
#include "dsp/SaturationStage.h"

namespace {
constexpr double kRate = 48000.0;
} // namespace

static void BM_LevelMeter(benchmark::State& state)
{
    LevelMeter meter;
    meter.SetMode(static_cast<MeterMode>(state.range(0)), kRate);
    benchsupport::RunBlocks(
        state,
        [&](double x) {
            meter.ProcessSample(x, x, 1);
            meter.Follower().Update(std::fabs(meter.Level() * meter.CalibrationGain()));
            return meter.Level();
        },
        1, 0.5);
}
// 0 PEAK, 1 RMS, 2 EBU ML, 3 EBU SL, 4 VU.
BENCHMARK(BM_LevelMeter)->DenseRange(0, 4);

// Stereo, band detection on, signal above the threshold: the band is redesigned every sample and the
// gain computer takes its logarithm and exponential.
static void BM_DeEsser(benchmark::State& state)
{
    DeEsser d;
    d.Prepare(kRate);
    d.Setup(-40.0, 4.0, 1.0, 50.0, -12.0, static_cast<int>(state.range(0)), 6000.0, 0.7, 0.0, 0.0);
    const int listen = static_cast<int>(state.range(1));
    benchsupport::RunBlocks(
        state,
        [&](double x) {
            d.ProcessSample(x, -x, x, -x, 0, listen, true);
            return d.OutputLeft() + d.OutputRight();
        },
        2);
}
BENCHMARK(BM_DeEsser)->ArgsProduct({{0, 1, 2}, {0, 2}});

static void BM_SaturationStage(benchmark::State& state)
{
    const double pi = std::numbers::pi;
    std::srand(1);
    SaturationStage st;
    st.p0 = 0.999;
    st.p1 = 1.0 - st.p0;
    st.classicDivisor = 200.0;
    st.classicDrive = 70.0;
    st.classicAngle = pi * st.classicDrive / st.classicDivisor;
    st.classicNormaliser = std::sin(st.classicAngle);
    st.oddSmootherA = st.evenSmootherA = std::exp(-2.0 * pi / (0.4 * kRate));
    st.oddSmootherB = st.evenSmootherB = 1.0 - st.oddSmootherA;
    st.fluctuationInterval = static_cast<int32_t>(0.2 * kRate);
    st.rate = kRate;
    st.fluctuation = 30.0;
    st.evenAmount = 100.0 * std::pow(0.6, 3.0);
    st.oddAmount = 100.0 * std::pow(0.7, 3.0);
    st.mode = static_cast<int32_t>(state.range(0));
    st.stages = static_cast<int32_t>(state.range(1));
    benchsupport::RunBlocks(state, [&](double x) { return st.ProcessSample(x); });
}
// Modes 0 clean, 1 warm, 2 crisp, 3 classic at 1 and 5 stages.
BENCHMARK(BM_SaturationStage)->ArgsProduct({{0, 1, 2, 3}, {1, 5}});

static void BM_LoudnessMatcher(benchmark::State& state)
{
    LoudnessMatcher matcher;
    matcher.Setup(1, static_cast<int>(state.range(0)), kRate);
    benchsupport::RunBlocks(
        state, [&](double x) { return matcher.ComputeGain(x, -x, 0.5 * x, 0.4 * x); }, 2);
}
BENCHMARK(BM_LoudnessMatcher)->Arg(0)->Arg(382);
