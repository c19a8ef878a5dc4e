// One GUI tick of an editor open on a private Xvfb, through the shipped bundle, as the host's loop
// runs it: the plug-in's idle hook, the dirty collection, the redraw and what is shown in the window,
// up to the server having drawn it. Arguments: the GUI scale in percent, and 1 when the meters follow
// pink noise (the audio of one tick period is rendered before each tick, not timed) or 0 when nothing
// changes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "support/XvfbServer.h"

namespace {

using namespace bench_host;

constexpr long kTickUs = 1000000 / 60;
// Audio frames per tick period.
constexpr int kFramesPerTick = kRate / 60;
// Ticks before timing, so that the opening's full redraw and the first meter values are done.
constexpr int kWarmTicks = 30;

// Stereo pink noise of about -18 dBFS from a fixed seed: white noise through a three-pole filter.
class PinkNoise {
public:
    float Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        const double white = double(mState) / 2147483648.0 - 1.0;
        mB0 = 0.99765 * mB0 + white * 0.0990460;
        mB1 = 0.96300 * mB1 + white * 0.2965164;
        mB2 = 0.57000 * mB2 + white * 1.0526913;
        return float((mB0 + mB1 + mB2 + white * 0.1848) * 0.05);
    }

private:
    std::uint32_t mState = 2463534242u;
    double mB0 = 0, mB1 = 0, mB2 = 0;
};

struct Audio {
    std::vector<float> left = std::vector<float>(kFramesPerTick), right = left, outLeft = left,
                       outRight = left;
    PinkNoise noise;

    bool RenderTick(HostInstance& instance)
    {
        for (int i = 0; i < kFramesPerTick; ++i) {
            left[std::size_t(i)] = noise.Next();
            right[std::size_t(i)] = noise.Next();
        }
        float* in[] = {left.data(), right.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        return instance.Render(in, out, kFramesPerTick);
    }
};

void BM_EditorTick(benchmark::State& state)
{
    LoadedBundle loaded;
    if (!ServerAndBundleReady(state, loaded))
        return;
    EventLoop loop(EventLoop::Clock::Manual);
    OstrelEditorPort port = EditorPort(ostrel::test::SharedXvfb().Display().c_str(), 0, &loop);
    HostInstance instance(loaded.bundle);
    bool resizeAsked = false;
    instance.onMessage = [&resizeAsked](const void*, int) { resizeAsked = true; };
    std::string error;
    if (!instance.Create(kStereoType, kRate, kBlock, &error) || !SetGuiScale(instance, int(state.range(0))) ||
        !MakeView(loaded.bundle, instance) || !Attach(loaded.bundle, instance, &port)) {
        state.SkipWithError(error.empty() ? "the editor could not be opened" : error.c_str());
        return;
    }
    const bool meters = state.range(1) != 0;
    Audio audio;
    for (int i = 0; i < kWarmTicks; ++i) {
        if (resizeAsked) {
            resizeAsked = false;
            Attach(loaded.bundle, instance, &port);
        }
        if (meters)
            audio.RenderTick(instance);
        loop.Settle();
        loop.Advance(kTickUs);
    }
    loop.Settle();
    for (auto _ : state) {
        if (meters) {
            state.PauseTiming();
            audio.RenderTick(instance);
            state.ResumeTiming();
        }
        loop.Advance(kTickUs);
    }
    Attach(loaded.bundle, instance, nullptr);
    loop.Settle();
}
BENCHMARK(BM_EditorTick)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

} // namespace
