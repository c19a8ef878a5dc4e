// One host render call of 512 stereo frames at 48 kHz through the shipped bundle, loaded and driven
// through its entry points as ostrel-host drives it, with the demo preset and settings (the "Lead Vocal"
// factory preset, then 2x oversampling and the first limiter on, as scripts/demo renders). items/s count
// stereo frames; "realtime" is seconds of audio per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/HostBundle.h"
#include "tools/host/HostInstance.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 512;
constexpr const char* kDemoPreset = "Lead Vocal";
// The signal repeats after this many blocks (about 2.7 s), so that the limiter works on music-like
// levels rather than on one block over and over.
constexpr int kSignalBlocks = 256;

// A slow sweep on the left and a decaying pluck train on the right, as ostrel-host's built-in signal.
std::vector<float> Signal(int channel)
{
    std::vector<float> samples(std::size_t(kFrames) * kSignalBlocks);
    double phase = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const double t = double(s) / kRate;
        phase += 2.0 * M_PI * 60.0 * std::pow(200.0, t / 4.0) / kRate;
        const double pluck = std::exp(-std::fmod(t, 0.25) * 18.0) * std::sin(2.0 * M_PI * 220.0 * t);
        samples[s] = float(channel == 0 ? 0.5 * std::sin(phase) : 0.7 * pluck);
    }
    return samples;
}

void BM_HostRenderBlockDemoPreset(benchmark::State& state)
{
    HostBundle bundle;
    if (bundle.Load(OSTREL_BENCH_BUNDLE) != HostBundle::LoadResult::kLoaded) {
        state.SkipWithError(bundle.Error().c_str());
        return;
    }
    std::string error;
    HostInstance instance(bundle);
    // Effect type 1 is the stereo one.
    if (!instance.Create(1, kRate, kFrames, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::string> presets = instance.PresetNames();
    const auto preset = std::find(presets.begin(), presets.end(), kDemoPreset);
    if (preset == presets.end() || instance.SelectPreset(int(preset - presets.begin())) != 0) {
        state.SkipWithError("the demo preset cannot be selected");
        return;
    }
    const HostControl* oversampling = instance.FindControl("OS Off/2x/4x");
    const HostControl* limiter = instance.FindControl("Limit0 Off/On");
    if (!oversampling || !limiter || !instance.SetPlain(oversampling->index, 1.0) ||
        !instance.SetPlain(limiter->index, 1.0)) {
        state.SkipWithError("the demo settings cannot be made");
        return;
    }
    const std::vector<float> left = Signal(0), right = Signal(1);
    std::vector<float> inputs(std::size_t(kFrames) * 3), outputs(std::size_t(kFrames) * 2);
    float* in[3] = {inputs.data(), inputs.data() + kFrames, inputs.data() + 2 * kFrames};
    float* out[2] = {outputs.data(), outputs.data() + kFrames};
    // One render first, so that the set-up the settings cause is not timed.
    instance.Render(in, out, kFrames);
    // The host's copy of each block into its buffers (about 1k floats) is timed with the call.
    std::size_t block = 0;
    for (auto _ : state) {
        const std::size_t at = (block++ % kSignalBlocks) * kFrames;
        std::copy(left.begin() + std::ptrdiff_t(at), left.begin() + std::ptrdiff_t(at + kFrames), in[0]);
        std::copy(right.begin() + std::ptrdiff_t(at), right.begin() + std::ptrdiff_t(at + kFrames), in[1]);
        if (!instance.Render(in, out, kFrames)) {
            state.SkipWithError("the plug-in refused to render");
            break;
        }
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kFrames);
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * kFrames / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HostRenderBlockDemoPreset)->Unit(benchmark::kMicrosecond);

} // namespace
