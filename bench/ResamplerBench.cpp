// Cost of oversampling one channel: up chain plus down chain, per host sample, host block 512.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/resampler/Resampler.h"

namespace {

void UpAndDown(benchmark::State& state)
{
    const int factor = static_cast<int>(state.range(0));
    constexpr int kBlock = 512;
    constexpr int kCapacity = 8192;
    constexpr double kRate = 44100.0;
    Resampler up(kRate, factor * kRate, kCapacity, 4.0, 63.5, 0, true);
    // The down chain's input runs at the high rate, so its capacity grows by the factor: 16384
    // samples at 2x for the same 8192 host samples.
    Resampler down(factor * kRate, kRate, kCapacity * factor, 4.0, 63.5, 0, true);
    std::vector<double> input(kCapacity), oversampled(kCapacity * factor), signal(kBlock);
    for (int i = 0; i < kBlock; ++i)
        signal[i] = std::sin(0.05 * i);
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), input.begin());
        double* upResult = nullptr;
        const int upCount = up.Process(input.data(), kBlock, &upResult);
        // The up chain answers through a pointer it sets and a count, and that count, not an
        // assumed 512 * factor, sizes this copy and the down chain's input. The copy is timed too.
        std::copy(upResult, upResult + upCount, oversampled.begin());
        double* downResult = nullptr;
        const int count = down.Process(oversampled.data(), upCount, &downResult);
        benchmark::DoNotOptimize(downResult);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // kIsRate divides by the elapsed time and kInvert takes the reciprocal, giving seconds per
    // host sample: 10.24 us per block is 2e-8, printed as 20n.
    state.counters["ns_per_host_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(UpAndDown)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
