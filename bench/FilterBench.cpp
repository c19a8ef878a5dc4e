// Per-sample cost of the filter records, each fed a block of noise so that the figure is the
// cost inside a render loop rather than the cost of one isolated call.
#include <benchmark/benchmark.h>

#include "bench/BlockRunner.h"
#include "dsp/BiquadSection.h"
#include "dsp/FilterBand.h"

using benchsupport::RunBlocks;

static void BM_BiquadSectionTick(benchmark::State& state)
{
    BiquadSection s;
    s.Design(BiquadType::MatchedPeak, 1000.0, 6.0, 0.7, 48000.0);
    RunBlocks(state, [&](double x) { return s.Tick(x); });
}
BENCHMARK(BM_BiquadSectionTick);

// The render loop runs many independent sections per sample (two channels, several bands and
// modules), so the processor overlaps their recursions; this is the cost of one tick among them.
static void BM_BiquadSectionTickAmongEight(benchmark::State& state)
{
    std::array<BiquadSection, 8> sections;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        sections[i].Design(BiquadType::MatchedPeak, 200.0 * (i + 1), 6.0, 0.7, 48000.0);
    }
    RunBlocks(state, [&](double x) {
        double sum = 0.0;
        for (BiquadSection& s : sections) {
            sum += s.Tick(x);
        }
        return sum;
    });
    state.SetItemsProcessed(state.items_processed() * static_cast<int64_t>(sections.size()));
}
BENCHMARK(BM_BiquadSectionTickAmongEight);

static void BM_FilterBandCorrectedBell(benchmark::State& state)
{
    FilterBand band;
    band.SetParams(FilterBandType::Bell, 12000.0, 6.0, 1.0, 0, 44100.0, false);
    RunBlocks(state, [&](double x) { return band.ProcessSample(x); });
}
BENCHMARK(BM_FilterBandCorrectedBell);

static void BM_FilterBandEightSectionCascade(benchmark::State& state)
{
    FilterBand band;
    band.SetParams(FilterBandType::HighPass, 80.0, 0.0, 0.7, 7, 48000.0, false);
    RunBlocks(state, [&](double x) { return band.ProcessSample(x); });
}
BENCHMARK(BM_FilterBandEightSectionCascade);
