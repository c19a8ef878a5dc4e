// Feeds a per-sample process a block of noise, so that a figure is the cost inside a render loop.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace benchsupport {

inline constexpr std::size_t kBlock = 256;

inline std::array<double, kBlock> NoiseBlock(double amplitude = 1.0)
{
    std::array<double, kBlock> block{};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    for (double& x : block) {
        x = dist(rng);
    }
    return block;
}

// Runs `process(x)` over the block each iteration; `channels` channel-samples are counted per call.
template <class Process>
void RunBlocks(benchmark::State& state, Process&& process, int channels = 1, double amplitude = 1.0)
{
    const std::array<double, kBlock> input = NoiseBlock(amplitude);
    std::array<double, kBlock> output{};
    for (auto _ : state) {
        for (std::size_t n = 0; n < kBlock; ++n) {
            output[n] = process(input[n]);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock * channels));
}

} // namespace benchsupport
