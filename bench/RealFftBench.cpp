// Cost of one forward plus one inverse real FFT at the sizes the oversampling stages use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/resampler/FftWorkspace.h"
#include "dsp/resampler/RealFft.h"

namespace {

void RealFftRoundTrip(benchmark::State& state)
{
    const int log2Size = static_cast<int>(state.range(0));
    const int n = 1 << log2Size;
    FftWorkspace workspace(log2Size);
    std::vector<double> data(n);
    for (int i = 0; i < n; ++i)
        data[i] = std::sin(0.1 * i);
    for (auto _ : state) {
        RealFft(n, +1, data.data(), workspace);
        RealFft(n, -1, data.data(), workspace);
        for (double& v : data)
            v *= workspace.scale;
        benchmark::DoNotOptimize(data.data());
    }
}

} // namespace

BENCHMARK(RealFftRoundTrip)->Arg(6)->Arg(9);
