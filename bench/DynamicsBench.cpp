// Per stereo sample cost of the compressor cores and the look-ahead limiter.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BlockRunner.h"
#include "dsp/CompressorType.h"
#include "dsp/FetCompressor.h"
#include "dsp/Limiter.h"
#include "dsp/VcaCompressor.h"

namespace {

constexpr double kRate = 48000.0;

// The argument "auto" is the automatic release switch: off is the parameters' default; on puts a
// logarithm and an exponential on every releasing sample's path.
void VcaCore(benchmark::State& state, CompressorType type)
{
    const int autoRelease = static_cast<int>(state.range(0));
    VcaCompressor vca;
    vca.Setup(-24.0, 4.0, 10.0, 0.0, 200.0, autoRelease, CompressorWindowMs(type), 0, 0, 3.0, kRate);
    benchsupport::RunBlocks(state, [&](double x) {
        vca.ProcessSample(x, -x, x, 0.5 * x, 80.0);
        return vca.OutputLeft() + vca.OutputRight();
    });
}

void BM_VcaCompressor(benchmark::State& state)
{
    VcaCore(state, CompressorType::Vca);
}

void BM_OptoCompressor(benchmark::State& state)
{
    VcaCore(state, CompressorType::Opto);
}

void BM_FetCompressor(benchmark::State& state)
{
    const int autoRelease = static_cast<int>(state.range(0));
    FetCompressor fet;
    fet.Setup(-24.0, 4.0, 3.0, 10.0, 200.0, 0, autoRelease, kRate);
    benchsupport::RunBlocks(state, [&](double x) {
        fet.ProcessSample(x, -x, x, 0.5 * x, 80.0);
        return fet.OutputLeft() + fet.OutputRight();
    });
}

// Defaults of the limiter parameters (release 50 ms, automatic release on, ceiling -0.1 dBFS),
// 12 dB of gain so that full-scale noise is limited all the time.
void PrepareLimiter(Limiter& limiter, int factor, int autoRelease)
{
    limiter.Prepare(kRate * factor, 128, factor, factor);
    limiter.Setup(12.0, -0.1, -0.1, 0.0, 50.0, autoRelease, 0, 4, 64, 0.0, 0, factor);
}

void BM_Limiter(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    Limiter limiter;
    PrepareLimiter(limiter, factor, static_cast<int>(state.range(1)));
    benchsupport::RunBlocks(state, [&](double x) {
        limiter.ProcessSample(x, 0.7 * x, 0.0, 0.0, 1.0, 0, 0, 1);
        return limiter.OutputLeft() + limiter.OutputRight();
    });
}

// A slowly falling level leaves the window maximum every sample, so every sample rescans the window.
void BM_LimiterFallingSignal(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    Limiter limiter;
    PrepareLimiter(limiter, factor, static_cast<int>(state.range(1)));
    constexpr int kPeriod = 1 << 20;
    int n = 0;
    double sum = 0.0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < benchsupport::kBlock; ++i) {
            const double x = 1.0 - static_cast<double>(n) / kPeriod;
            n = (n + 1) & (kPeriod - 1);
            limiter.ProcessSample(x, -x, 0.0, 0.0, 1.0, 0, 0, 1);
            sum += limiter.OutputLeft();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * benchsupport::kBlock));
}

} // namespace

BENCHMARK(BM_VcaCompressor)->ArgName("auto")->Arg(0)->Arg(1);
BENCHMARK(BM_OptoCompressor)->ArgName("auto")->Arg(0)->Arg(1);
BENCHMARK(BM_FetCompressor)->ArgName("auto")->Arg(0)->Arg(1);
BENCHMARK(BM_Limiter)->ArgNames({"factor", "auto"})->Args({1, 1})->Args({4, 1})->Args({1, 0})->Args({4, 0});
BENCHMARK(BM_LimiterFallingSignal)->ArgNames({"factor", "auto"})->Args({1, 1})->Args({4, 1})->Args({1, 0});
